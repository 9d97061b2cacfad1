#pragma once

#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace movra {

// A treatment with what was asked for around it; everything but the treatment is optional.
struct MedicalTreatmentRecord
{
    std::optional<MedicalCase> medicalCase;
    MedicalTreatment medicalTreatment;
    PatientPtr patient;           // null: not read
    PatientOwnerPtr patientOwner; // null: not read
    // Only for a reference-lab treatment: its order's entries in the order's sequence.
    std::optional<QList<TestGuide>> testGuides;
    std::shared_ptr<const MovraUserHuman> veterinarian; // the ordering user; null: not read
};

// Equal by value: what the shared pointers point to is compared, not where.
bool sameRecord(const MedicalTreatmentRecord& lhs, const MedicalTreatmentRecord& rhs);

struct ReadMedicalTreatmentOptions
{
    bool shouldLoadMedicalCase = false;
    bool shouldLoadOrderedBy = true;
    bool shouldLoadPatientAndPatientOwner = true;
};

// Reads a treatment with its surroundings, changes, deletes and marks treatments as read.
// Every operation completes with a Result; the first failing read is the operation's result.
class MedicalTreatmentUseCase
{
public:
    MedicalTreatmentUseCase(std::shared_ptr<MedicalCareRepository> medicalCare,
                            std::shared_ptr<PatientRepository> patients,
                            std::shared_ptr<PatientOwnerRepository> patientOwners,
                            std::shared_ptr<MovraUserRepository> users,
                            std::shared_ptr<TestGuideRepository> testGuides);

    // From the repositories provided at or above `from`; null when one of them is missing.
    static std::shared_ptr<MedicalTreatmentUseCase> of(const QWidget* from);

    using ReadTreatment = std::function<QCoro::Task<Result<MedicalTreatmentRecord>>(MedicalTreatmentId)>;
    // Reads a treatment with its case, without ordering user, patient and owner: what the dialogs
    // about one lab result show. Empty without a use case.
    static ReadTreatment treatmentWithCaseReader(std::shared_ptr<MedicalTreatmentUseCase> useCase);

    // Reads one after the other: treatment, patient and owner, ordering user, case, then all
    // test guides of a reference-lab order at once (the failure that arrives first wins).
    QCoro::Task<Result<MedicalTreatmentRecord>> readMedicalTreatment(MedicalTreatmentId id,
                                                                     ReadMedicalTreatmentOptions options = {}) const;
    QCoro::Task<Result<MedicalTreatmentId>> updateMedicalTreatment(MedicalTreatmentId id, QString reason,
                                                                   UserId responsibleUser) const;
    QCoro::Task<Result<bool>> deleteMedicalTreatment(MedicalTreatmentId id) const;
    QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) const;

private:
    std::shared_ptr<MedicalCareRepository> m_medicalCare;
    std::shared_ptr<PatientRepository> m_patients;
    std::shared_ptr<PatientOwnerRepository> m_patientOwners;
    std::shared_ptr<MovraUserRepository> m_users;
    std::shared_ptr<TestGuideRepository> m_testGuides;
};

// Reads every entry at the same time and waits for all of them. The entries keep the order of
// `ids`; when reads fail, the failure that arrived first is the result.
QCoro::Task<Result<QList<TestGuide>>> readTestGuidesConcurrently(std::shared_ptr<TestGuideRepository> repository,
                                                                 QList<TestGuideId> ids);

} // namespace movra
