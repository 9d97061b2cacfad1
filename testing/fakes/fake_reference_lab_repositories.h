#pragma once

// The practice's reference-lab accounts and what the reference labs accept, each call scriptable
// and recorded.

#include "core/repositories/reference_lab/domain/reference_lab_repositories.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeReferenceLabRepository : public ReferenceLabRepository
{
public:
    FakeCall<QList<ReferenceLabClient>> onReadReferenceLabClientsByCurrentTenant{
        QStringLiteral("ReferenceLabRepository::readReferenceLabClientsByCurrentTenant")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay) { onReadReferenceLabClientsByCurrentTenant.after(delay); }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const { return onReadReferenceLabClientsByCurrentTenant.answered(); }

    QCoro::Task<Result<QList<ReferenceLabClient>>> readReferenceLabClientsByCurrentTenant() override
    {
        return onReadReferenceLabClientsByCurrentTenant();
    }
};

class FakeExternalLabDataRepository : public ExternalLabDataRepository
{
public:
    FakeCall<QList<ReferenceLabSpecies>, PatientId> onReadReferenceLabSpecies{
        QStringLiteral("ExternalLabDataRepository::readReferenceLabSpecies")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay) { onReadReferenceLabSpecies.after(delay); }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const { return onReadReferenceLabSpecies.answered(); }

    QCoro::Task<Result<QList<ReferenceLabSpecies>>> readReferenceLabSpecies(PatientId patientId) override
    {
        return onReadReferenceLabSpecies(std::move(patientId));
    }
};

} // namespace movra::testing
