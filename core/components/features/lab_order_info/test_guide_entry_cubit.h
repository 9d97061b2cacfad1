#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class TestGuideRepository;

struct TestGuideEntryState : KivoCubitBaseState
{
    TestGuideId id;
    std::optional<TestGuide> testGuideEntry;

    bool operator==(const TestGuideEntryState&) const = default;
};

// Reads one test-guide entry, for the lab-order information dialog and a row of the test-guide
// page; init again retries, superseding a read still under way.
class TestGuideEntryCubit : public KivoCubitBase<TestGuideEntryState>
{
public:
    TestGuideEntryCubit(TestGuideId id, std::shared_ptr<const TestGuideRepository> repository,
                        QObject* parent = nullptr);

    QCoro::Task<> init();

private:
    std::shared_ptr<const TestGuideRepository> m_repository;
};

} // namespace movra
