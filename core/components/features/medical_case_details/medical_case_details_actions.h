#pragma once

#include "core/components/features/medical_case_dialog/medical_case_dialog_dependencies.h"
#include "core/components/features/treatment_timeline/treatments_scroll_controller.h"
#include "core/repositories/medical_care/domain/medical_case.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

// The process display of a case: choosing a treatment calls `onTreatmentPressed`, its
// check-out entry `onCheckOut`.
using ProcessBarFactory = std::function<QWidget*(const MedicalCase& medicalCase,
                                                 std::function<void(const MedicalTreatmentId&)> onTreatmentPressed,
                                                 std::function<void()> onCheckOut, QWidget* parent)>;

struct TreatmentRecordArguments
{
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    // The record starts at this case.
    MedicalCaseId medicalCaseId;
    std::optional<MedicalTreatmentId> initialTreatmentId;
    // Lives as long as the loaded page; the record's list registers on it.
    TreatmentsScrollController* scrollController = nullptr;
};
// The patient's treatment record (all treatments of the patient).
using TreatmentRecordFactory = std::function<QWidget*(const TreatmentRecordArguments& arguments, QWidget* parent)>;

// What the medical-case details page needs from the application around it.
struct MedicalCaseDetailsActions
{
    // Opens the customer, animal and medical case dialogs.
    PushDialog pushDialog;
    // Leaves the page (back to where it was opened from).
    std::function<void()> leavePage;
    ProcessBarFactory processBar;
    TreatmentRecordFactory treatmentRecord;
};

} // namespace movra
