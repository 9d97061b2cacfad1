#pragma once

#include "core/components/features/medical_case_dialog/medical_case_dialog_dependencies.h"
#include "core/components/features/medical_case_dialog/treatment_section_cubit.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

struct TreatmentSectionParams
{
    bool isExternal = false;
    // The add-order button is shown only with this action.
    std::function<void()> addOrder;
    // Receives every state of the section.
    std::function<void(const TreatmentSectionState&)> onChanged;
    std::optional<MedicalCaseId> medicalCaseId;
    // Opens the lab-order dialog of a listed treatment.
    PushDialog pushDialog;
    TreatmentExpanderFactory treatmentExpander;
};

// "Internal lab" or "External lab": the case's lab orders of that kind by day, each with its
// edit action, and the add-order button when the dialog allows it.
class TreatmentSection : public QWidget
{
    Q_OBJECT
public:
    TreatmentSection(TreatmentSectionParams params, MedicalCaseDialogDependencies dependencies,
                     QWidget* parent = nullptr);
    ~TreatmentSection() override;

    TreatmentSectionCubit* cubit() const { return m_cubit; }
    void closeSection();

    // The treatment expander in its order mode, with the edit action; its tests open their
    // lab-order information.
    static QWidget* orderExpander(const TreatmentExpanderArguments& arguments, const PushDialog& pushDialog,
                                  QWidget* parent = nullptr);

private:
    void rebuild(const TreatmentSectionState& state);

    TreatmentSectionParams m_params;
    MedicalCaseDialogDependencies m_dependencies;
    TreatmentSectionCubit* m_cubit = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace movra
