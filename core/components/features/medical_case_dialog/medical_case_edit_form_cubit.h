#pragma once

#include "core/components/features/medical_case_dialog/examination_section_cubit.h"
#include "core/components/features/medical_case_dialog/treatment_section_cubit.h"
#include "core/components/form_sections/movra_form_sections_state.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/user/domain/user_use_case.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// Travels through the route and the state; nothing depends on it.
enum class ExternalPmsMode { none };

// The state of the whole medical case dialog: its own data and the last state of each section.
struct MedicalCaseEditFormState : MovraFormSectionsState
{
    QList<std::shared_ptr<const MovraUserHuman>> users;
    std::optional<PreselectedPatient> preselectedPatient;
    std::optional<ExaminationSectionState> examinationSectionState;
    std::optional<TreatmentSectionState> treatmentSectionState;
    std::optional<TreatmentSectionState> externalLabTreatmentSectionState;
    std::optional<MedicalCaseId> medicalCaseId;
    std::optional<MedicalCase> medicalCase;
    bool isReadOnly = false;
    ExternalPmsMode externalPmsMode = ExternalPmsMode::none;

    MedicalCaseEditFormState() { isLoading = true; }
    MedicalCaseEditFormState(const MedicalCaseEditFormState&) = default;
    MedicalCaseEditFormState& operator=(const MedicalCaseEditFormState&) = default;

    // Case details, internal lab, external lab (each null until it has reported).
    std::vector<const MovraSectionState*> steps() const override;
    // The treatments listed by the internal section, then those of the external one.
    QList<MedicalTreatmentId> treatmentIds() const;
    // Neither treatment section lists a lab order.
    bool isLabOrderListEmptyNull() const;
    // An existing case whose two lab-order lists have been read and are both empty.
    bool isDeletable() const;
    bool isPatientOwnerEditable() const;
    // The case as read is checked out.
    bool isCheckedOut() const;

    bool operator==(const MedicalCaseEditFormState& other) const;
};

// The state holder of the medical case dialog: reads the team and the case, saves or removes
// the case from what the sections reported.
class MedicalCaseEditFormCubit final : public KivoCubitBase<MedicalCaseEditFormState>
{
public:
    MedicalCaseEditFormCubit(bool isReadOnly, std::shared_ptr<MedicalCareRepository> medicalCare,
                             std::optional<MedicalCaseId> medicalCaseId, std::shared_ptr<PatientRepository> patients,
                             std::optional<PreselectedPatient> preselectedPatient,
                             std::shared_ptr<UserUseCase> userUseCase, QObject* parent = nullptr);

    QCoro::Task<> initialize();
    // Creates the case when it has no identifier yet, else updates it; the saved case's
    // identifier, or none when the form is invalid or the request failed. A read-only dialog
    // neither validates nor sends: it completes with the case it shows. Saving and deleting answer
    // the dialog with what they saved and must not drop the answer of the read under way, so they
    // are no load(): they await their calls through guard() themselves.
    QCoro::Task<std::optional<MedicalCaseId>> createOrUpdateMedicalCase(bool shouldCloseDialog = false);
    QCoro::Task<std::optional<MedicalCaseId>> deleteMedicalCase();
    QCoro::Task<> updatePreselectedPatient(TypedAnimalId typedAnimalId);
    void updateExaminationSectionState(const ExaminationSectionState& sectionState);
    void updateTreatmentSectionState(const TreatmentSectionState& sectionState);
    void updateExternalLabTreatmentSectionState(const TreatmentSectionState& sectionState);
    bool hasDataChanged() const { return state().hasDataChanged(); }

private:
    QCoro::Task<> readForm(LoadRun run);
    void emitFailure(FailurePtr failure);
    // A load or a save runs: a section's report does not end its loading state.
    bool isBusy() const { return m_initializing || m_saving; }
    QCoro::Task<Result<MedicalCaseId>> send(MedicalCaseEditFormState current, const ExaminationSectionState& section);

    std::shared_ptr<MedicalCareRepository> m_medicalCare;
    std::shared_ptr<PatientRepository> m_patients;
    std::shared_ptr<UserUseCase> m_userUseCase;
    bool m_initializing = false;
    bool m_saving = false;
    bool m_deleting = false;
};

} // namespace movra
