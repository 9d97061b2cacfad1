#pragma once

// Test guides, each call scriptable and recorded.

#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeTestGuideRepository : public TestGuideRepository
{
public:
    FakeCall<TestGuide, TestGuideId> onReadTestGuide{QStringLiteral("TestGuideRepository::readTestGuide")};
    FakeCall<QList<TestGuide>> onReadAll{QStringLiteral("TestGuideRepository::readAll")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onReadTestGuide.after(delay);
        onReadAll.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const { return onReadTestGuide.answered() + onReadAll.answered(); }

    QCoro::Task<Result<TestGuide>> readTestGuide(TestGuideId id) const override
    {
        return onReadTestGuide(std::move(id));
    }
    QCoro::Task<Result<QList<TestGuide>>> readAll() const override { return onReadAll(); }
    // The conversion from the wire is not the repository's behaviour under test: an empty guide.
    TestGuide toEntity(const ::TestGuide_ReferenceDataServiceDto&) const override { return {}; }
};

} // namespace movra::testing
