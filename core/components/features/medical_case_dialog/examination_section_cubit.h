#pragma once

#include "core/components/form_sections/movra_section_cubit.h"
#include "core/components/form_sections/movra_section_state.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/user/domain/movra_user.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// Owner and animal fixed by whoever opened the dialog.
struct PreselectedPatient
{
    PatientOwnerId patientOwnerId;
    TypedAnimalId typedAnimalId;

    bool operator==(const PreselectedPatient&) const = default;
};

// The chosen animal with its owner; equal when both are equal by value.
struct PatientAndOwner
{
    PatientPtr patient;
    PatientOwnerPtr patientOwner;

    bool operator==(const PatientAndOwner& other) const;
};

// Equal when both are none or both name equal users.
bool sameUser(const std::shared_ptr<const MovraUserHuman>& lhs, const std::shared_ptr<const MovraUserHuman>& rhs);

// The case details of the medical case dialog: patient, reason for visit, responsible person.
struct ExaminationSectionState : MovraSectionState
{
    // The case to read; takes no part in equality.
    std::optional<MedicalCaseId> medicalCaseId;
    std::optional<PreselectedPatient> preselectedPatient;
    std::optional<PatientAndOwner> patientAndOwner;
    std::shared_ptr<const MovraUserHuman> veterinarian; // null: none
    std::optional<QString> reason;                      // never empty: an empty text is none
    bool isInitialized = false;

    ExaminationSectionState() { isLoading = true; }

    bool operator==(const ExaminationSectionState& other) const;
};

// Reads the case (or the preselected owner and animal), keeps what the user changes and tells
// whether it differs from what was read last.
class ExaminationSectionCubit final : public MovraSectionCubit<ExaminationSectionState>
{
public:
    ExaminationSectionCubit(std::optional<MedicalCaseId> medicalCaseId, std::shared_ptr<MedicalCaseUseCase> useCase,
                            std::shared_ptr<PatientOwnerRepository> patientOwners,
                            std::shared_ptr<PatientRepository> patients,
                            std::optional<PreselectedPatient> preselectedPatient, QObject* parent = nullptr);

    // Starts from `restoreFrom` (the state the dialog kept) when given, then reads.
    QCoro::Task<> init(std::optional<ExaminationSectionState> restoreFrom, std::optional<MedicalCaseId> medicalCaseId);
    QCoro::Task<> fetch();
    void setPatientAndOwner(std::optional<PatientAndOwner> value);
    void setReason(const QString& text);
    void setVeterinarian(std::shared_ptr<const MovraUserHuman> user);
    void updateHasDataChanged();
    void emitIsComplete(bool isComplete) override;

    // The form validates (its fields then show their messages).
    bool isValid() const { return isFormValid(); }
    const std::optional<ExaminationSectionState>& recordedState() const { return m_recorded; }

private:
    QCoro::Task<> fetchIn(LoadRun run);
    std::shared_ptr<MedicalCaseUseCase> m_useCase;
    std::shared_ptr<PatientOwnerRepository> m_patientOwners;
    std::shared_ptr<PatientRepository> m_patients;
    std::optional<ExaminationSectionState> m_recorded;
};

} // namespace movra
