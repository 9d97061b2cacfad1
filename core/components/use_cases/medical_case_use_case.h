#pragma once

#include "core/repositories/cache/microsecond_clock.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

namespace movra {

// A medical case with the people around it. For an unassigned case only `medicalCase` is
// filled. `medicalTreatments` is always empty: the treatments are inside the case.
struct MedicalCaseRecord
{
    MedicalCase medicalCase;
    QList<MedicalTreatment> medicalTreatments;
    PatientPtr patient;                                 // null: absent
    PatientOwnerPtr patientOwner;                       // null: absent
    std::shared_ptr<const MovraUserHuman> veterinarian; // null: absent
};

// Reads, checks out and deletes medical cases and creates treatments in them. Holds no state
// beyond its repositories; every operation completes with a Result and throws nothing.
class MedicalCaseUseCase
{
public:
    MedicalCaseUseCase(std::shared_ptr<MedicalCareRepository> medicalCare, std::shared_ptr<PatientRepository> patients,
                       std::shared_ptr<PatientOwnerRepository> patientOwners,
                       std::shared_ptr<MovraUserRepository> users,
                       std::shared_ptr<const MicrosecondClock> clock = std::make_shared<SystemMicrosecondClock>());

    // From the repositories provided at or above `from`; null when one of them is missing.
    static std::shared_ptr<MedicalCaseUseCase> of(const QWidget* from);

    // The case with its treatments newest first, its patient, the patient's owner (read
    // through the patient, not the case) and the veterinarian (a blank user when the case names
    // none). The first failing read is the result.
    QCoro::Task<Result<MedicalCaseRecord>> readMedicalCase(MedicalCaseId id) const;
    // Re-reads the case and sends it checked out now (UTC); a failed read sends nothing.
    QCoro::Task<Result<MedicalCaseId>> checkOut(MedicalCaseId id) const;
    QCoro::Task<Result<MedicalCaseId>> remove(MedicalCaseId id) const;
    QCoro::Task<Result<MedicalTreatmentId>> createMedicalTreatment(MedicalTreatment treatment) const;

private:
    std::shared_ptr<MedicalCareRepository> m_medicalCare;
    std::shared_ptr<PatientRepository> m_patients;
    std::shared_ptr<PatientOwnerRepository> m_patientOwners;
    std::shared_ptr<MovraUserRepository> m_users;
    std::shared_ptr<const MicrosecondClock> m_clock;
};

// The treatments newest first (descending by the treatments' own ordering).
QList<MedicalTreatment> sortedNewestFirst(QList<MedicalTreatment> treatments);

} // namespace movra
