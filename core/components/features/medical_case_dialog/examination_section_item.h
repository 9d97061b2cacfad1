#pragma once

#include "core/components/features/medical_case_dialog/examination_section_cubit.h"
#include "core/components/features/medical_case_dialog/medical_case_dialog_dependencies.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraTextFormField;
class PatientComboBox;
class ResponsibleUserComboBox;
struct ResponsibleUserComboBoxParams;

struct ExaminationSectionItemParams
{
    QList<std::shared_ptr<const MovraUserHuman>> users;
    // Receives every state of the section.
    std::function<void(const ExaminationSectionState&)> onChanged;
    std::optional<PreselectedPatient> preselectedPatient;
    std::optional<MedicalCaseId> medicalCaseId;
    // The state the dialog kept from the section's previous element.
    std::optional<ExaminationSectionState> restoreFrom;
    bool isPatientEditable = true;
    bool isReasonEditable = true;
    bool isResponsibleEditable = true;
    std::function<QCoro::Task<std::optional<PatientOwnerId>>()> addOwner;
    std::function<QCoro::Task<QList<TypedAnimalId>>(PatientOwnerId)> addAnimal;
};

// "Case details": the patient, the reason for visit and the responsible team member in one
// form. Owns its state holder; values typed or chosen go to it, and every state it emits goes
// to the dialog.
class ExaminationSectionItem : public QWidget
{
    Q_OBJECT
public:
    ExaminationSectionItem(ExaminationSectionItemParams params, MedicalCaseDialogDependencies dependencies,
                           QWidget* parent = nullptr);
    ~ExaminationSectionItem() override;

    ExaminationSectionCubit* cubit() const { return m_cubit; }
    // Stops the state holder: nothing more reaches the dialog.
    void closeSection();

    QWidget* form() const { return m_form; }
    PatientComboBox* patientComboBox() const { return m_patient; }
    MovraTextFormField* reasonField() const { return m_reason; }
    ResponsibleUserComboBox* responsibleComboBox() const { return m_responsible; }

private:
    void onState(const ExaminationSectionState& previous, const ExaminationSectionState& current);
    void showFailure(const FailurePtr& failure);
    void rebuild(const ExaminationSectionState& state);
    void buildForm(const ExaminationSectionState& state);
    void updateValues(const ExaminationSectionState& state);
    ResponsibleUserComboBoxParams responsibleParams(const ExaminationSectionState& state);

    ExaminationSectionItemParams m_params;
    MedicalCaseDialogDependencies m_dependencies;
    ExaminationSectionCubit* m_cubit = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_failure = nullptr;
    QWidget* m_form = nullptr;
    PatientComboBox* m_patient = nullptr;
    MovraTextFormField* m_reason = nullptr;
    ResponsibleUserComboBox* m_responsible = nullptr;
    std::optional<PatientAndOwner> m_shownPatient;
    std::shared_ptr<const MovraUserHuman> m_shownVeterinarian;
};

} // namespace movra
