#pragma once

#include "core/components/combo_box_domain/medical_case_combo_box_use_case.h"
#include "core/components/form_sections/movra_section_cubit.h"
#include "core/components/use_cases/medical_treatment_use_case.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace movra {

// The chosen target patient with its owner.
struct LabResultConnectPatient
{
    PatientPtr patient;
    PatientOwnerPtr owner;

    bool operator==(const LabResultConnectPatient& other) const
    {
        return patient == other.patient && owner == other.owner;
    }
};

struct LabResultConnectState : MovraSectionState
{
    // The case the treatment lies under now.
    std::optional<MedicalCase> uncategorizedMedicalCase;
    std::optional<MedicalTreatment> treatment;
    std::optional<MedicalCaseWithResponsibleUser> selectedMedicalCase;
    std::optional<LabResultConnectPatient> patientAndOwner;

    bool operator==(const LabResultConnectState&) const = default;
};

// Assigns an unmatched treatment to a patient's medical case: reads the treatment with its
// current case, keeps the chosen patient and case, and moves the treatment on saving.
class LabResultConnectCubit : public MovraSectionCubit<LabResultConnectState>
{
public:
    using ReadTreatment = MedicalTreatmentUseCase::ReadTreatment;
    using Reassign = std::function<QCoro::Task<Result<MedicalTreatmentId>>(
        MedicalTreatmentId id, PatientId patientId, PatientOwnerId patientOwnerId, QString reason,
        MedicalCaseId targetCaseId, UserId userId)>;

    LabResultConnectCubit(ReadTreatment read, Reassign reassign, MedicalTreatmentId id, QObject* parent = nullptr);
    // Reads the treatment and its case through the use case; moves it through the repository.
    static ReadTreatment readThrough(std::shared_ptr<MedicalTreatmentUseCase> useCase);
    static Reassign reassignThrough(std::shared_ptr<MedicalCareRepository> medicalCare);

    const MedicalTreatmentId& medicalTreatmentId() const { return m_id; }

    QCoro::Task<> init();
    void setPatientAndOwner(LabResultConnectPatient patientAndOwner);
    void resetPatientAndOwner();
    void setMedicalCase(MedicalCaseWithResponsibleUser medicalCase);
    void resetMedicalCase();
    // Validates the form, then moves the treatment to the chosen case; does nothing while a
    // read or a save runs or while the form is not shown.
    QCoro::Task<> connectTreatment();
    void emitIsComplete(bool isComplete) override;
    // The failure stays in the state: the view's error alert reads it after a failed read.
    QCoro::Task<> resetFailure() override;

private:
    ReadTreatment m_read;
    Reassign m_reassign;
    MedicalTreatmentId m_id;
};

} // namespace movra
