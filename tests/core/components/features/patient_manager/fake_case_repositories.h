/*
 * Builders for treatments and cases, together with repository fakes that answer from memory, for
 * the tests of this folder. A case made here names patient p-1 and owner o-1, and the patient and
 * owner fakes answer whatever identifier they are asked for, so a test usually fills just the
 * store in FakeCare. Replacing an entry of that store changes what later reads answer.
 */
#pragma once

#include "core/bloc/paginated_data_use_case.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/test_change_stream.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QHash>

#include <memory>

namespace movra::testing_cases {

// The default date is the same for all treatments; a test in which age matters has to pass its own
// dates.
inline MedicalTreatment treatment(const QString& id, MedicalTreatmentProgressState progress, bool unread = false,
                                  DateTime date = DateTime::utc(2026, 1, 1))
{
    MedicalTreatment t;
    t.id = MedicalTreatmentId(id);
    t.progressState = progress;
    t.unread = unread;
    t.treatmentDateUtc = date;
    return t;
}

// With the defaults this is a checked-in case without treatments, the one whose actions are
// creating a lab order and deletion.
inline MedicalCase assignedCase(const QString& id, QList<MedicalTreatment> treatments = {},
                                MedicalCaseStatus status = MedicalCaseStatus::checkedIn)
{
    MedicalCase c;
    c.id = MedicalCaseId(id);
    c.state = status;
    c.reason = QStringLiteral("Limping");
    c.patientId = TypedAnimalId(QStringLiteral("p-1"), false);
    c.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
    c.medicalCaseDateUtc = DateTime::utc(2026, 2, 3);
    c.medicalTreatmentsWithoutChilds = std::move(treatments);
    return c;
}

// A store of cases by identifier; a read answers what the store held when it was made, and an
// unknown case is not found. `onReadMedicalCase.holds()` keeps reads waiting until released.
class FakeCare final : public testing::FakeMedicalCareRepository
{
public:
    QHash<QString, Result<MedicalCase>> cases;

    FakeCare()
    {
        onReadMedicalCase.answersWith([this](const MedicalCaseId& id) {
            // The key is the bare string of the identifier. The lambda holds this object's
            // address, so the fake has to stay alive while reads can still be made.
            return cases.value(id.value(), Result<MedicalCase>::failure(
                                               makeFailure<GrpcEntityNotFoundFailure>(5, QStringLiteral("not found"))));
        });
    }
    int reads() const { return onReadMedicalCase.count(); }
};

// Bello, of owner o-1, whatever the identifier.
class FakePatients final : public testing::FakePatientRepository
{
public:
    FakePatients()
    {
        onRead.answersWith([](const TypedAnimalId& id) {
            PatientBuildArguments p;
            p.id = PatientId(id.value());
            // The same owner as in assignedCase(), so case and patient agree about whom they
            // belong to.
            p.patientOwnerId = PatientOwnerId(QStringLiteral("o-1"));
            p.name = QStringLiteral("Bello");
            return Result<PatientPtr>::success(Patient::build(p));
        });
    }
};

// Jana Novak, whatever the identifier.
class FakeOwners final : public testing::FakePatientOwnerRepository
{
public:
    FakeOwners()
    {
        onRead.answersWith([](const PatientOwnerId& id) {
            PatientOwnerBuildArguments o;
            o.id = id;
            o.firstName = QStringLiteral("Jana");
            o.lastName = QStringLiteral("Novak");
            return Result<PatientOwnerPtr>::success(PatientOwner::build(o));
        });
    }
};

using FakeUsers = testing::FakeMovraUserRepository;

} // namespace movra::testing_cases
