#pragma once

// Patients, each call scriptable and recorded.

#include "core/repositories/patient/domain/patient_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakePatientRepository : public PatientRepository
{
public:
    FakeCall<PatientPtr, TypedAnimalId> onRead{QStringLiteral("PatientRepository::read")};
    FakeCall<PatientId, PatientPtr> onCreate{QStringLiteral("PatientRepository::create")};
    FakeCall<PatientId, PatientPtr> onUpdate{QStringLiteral("PatientRepository::update")};
    FakeCall<void, PatientId> onRemove{QStringLiteral("PatientRepository::remove")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onRead.after(delay);
        onCreate.after(delay);
        onUpdate.after(delay);
        onRemove.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const { return onRead.answered() + onCreate.answered() + onUpdate.answered() + onRemove.answered(); }

    QCoro::Task<Result<PatientPtr>> read(TypedAnimalId id) const override { return onRead(std::move(id)); }
    QCoro::Task<Result<PatientId>> create(PatientPtr patient) const override { return onCreate(std::move(patient)); }
    QCoro::Task<Result<PatientId>> update(PatientPtr patient) const override { return onUpdate(std::move(patient)); }
    QCoro::Task<Result<void>> remove(PatientId id) const override { return onRemove(std::move(id)); }
};

} // namespace movra::testing
