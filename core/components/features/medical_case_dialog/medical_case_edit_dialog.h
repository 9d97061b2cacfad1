#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/components/features/medical_case_dialog/medical_case_dialog_dependencies.h"
#include "core/components/features/medical_case_dialog/examination_section_item.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_form_cubit.h"
#include "core/components/features/medical_case_dialog/treatment_section.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/icons/icon_font.h"

#include <QMetaType>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace movra {

// What the medical case dialog hands back: the case that was saved or removed; none when the
// dialog closed without saving.
struct MedicalCaseEditDialogResult
{
    std::optional<MedicalCaseId> medicalCaseId;

    bool operator==(const MedicalCaseEditDialogResult&) const = default;
};

struct MedicalCaseEditPageArguments
{
    bool isReadOnly = false;
    ExternalPmsMode externalPmsMode = ExternalPmsMode::none;
    std::optional<PreselectedPatient> preselectedPatient;
    std::optional<MedicalCaseId> medicalCaseId;
};

// Rebuilds the dialog from the state: the progress overlay while loading, else the anchor
// dialog with the case details and the two lab-order sections. Closes the route when the
// state completes, and after a failure (asking first when data would be lost).
class MedicalCaseEditView : public QWidget
{
    Q_OBJECT
public:
    MedicalCaseEditView(MedicalCaseEditFormCubit& cubit, MedicalCaseDialogDependencies dependencies,
                        MedicalCaseDialogActions actions, QWidget* parent = nullptr);
    ~MedicalCaseEditView() override;

    MovraAnchorDialog* anchorDialog() const { return m_anchor; }
    ExaminationSectionItem* examinationSection() const { return m_examination; }
    TreatmentSection* internalSection() const { return m_internal; }
    TreatmentSection* externalSection() const { return m_external; }

    static QString titleFor(const MedicalCaseEditFormState& state);
    static IconGlyph iconFor(const MedicalCaseEditFormState& state);
    static QString primaryLabelFor(const MedicalCaseEditFormState& state);
    static bool offersRemoval(const MedicalCaseEditFormState& state);

    // After the error box of a failure has closed: leave, or ask first when data would be lost.
    void closeAfterFailure();

private:
    void onState(const MedicalCaseEditFormState& previous, const MedicalCaseEditFormState& current);
    void rebuild(const MedicalCaseEditFormState& state);
    void teardown();
    void showLoading();
    void hideLoading();
    void reload();
    void updateActions(const MedicalCaseEditFormState& state);
    void confirmRemoval();
    void onChangeEvent(const ChangeEvent& event);

    MedicalCaseEditFormCubit& m_cubit;
    MedicalCaseDialogDependencies m_dependencies;
    MedicalCaseDialogActions m_actions;
    QWidget* m_current = nullptr;
    QPointer<QWidget> m_overlay;
    QPointer<MovraAnchorDialog> m_anchor;
    // The state the anchor dialog was last built from.
    std::optional<MedicalCaseEditFormState> m_built;
    bool m_reloadRequested = false;
    QPointer<ExaminationSectionItem> m_examination;
    QPointer<TreatmentSection> m_internal;
    QPointer<TreatmentSection> m_external;
    bool m_showsRemoval = false;
};

// The dialog route's screen: owns the dialog's state holder and starts loading.
class MedicalCaseEditPage : public QWidget
{
    Q_OBJECT
public:
    // Members missing from `dependencies` are taken from what is provided above `parent`.
    MedicalCaseEditPage(MedicalCaseEditPageArguments arguments, MedicalCaseDialogDependencies dependencies,
                        MedicalCaseDialogActions actions, QWidget* parent = nullptr);
    ~MedicalCaseEditPage() override;

    MedicalCaseEditFormCubit* cubit() const { return m_cubit; }
    MedicalCaseEditView* view() const { return m_view; }

private:
    MedicalCaseEditFormCubit* m_cubit = nullptr;
    MedicalCaseEditView* m_view = nullptr;
};

class MedicalCaseEditDialog
{
public:
    static constexpr const char* kRouteName = routes::CreateEditMedicalCaseArguments::kRouteName;

    // The route's query: each identifier's text, the animal's livestock flag beside it, the
    // read-only flag and the external mode.
    static DialogQuery query(bool isReadOnly, const std::optional<MedicalCaseId>& medicalCaseId,
                             const std::optional<TypedAnimalId>& patientId,
                             const std::optional<PatientOwnerId>& patientOwnerId);
    // Opens the dialog; completes when it closes.
    static QCoro::Task<std::optional<MedicalCaseEditDialogResult>> push(
        PushDialog pushDialog, bool isReadOnly = false, std::optional<MedicalCaseId> medicalCaseId = std::nullopt,
        std::optional<TypedAnimalId> patientId = std::nullopt,
        std::optional<PatientOwnerId> patientOwnerId = std::nullopt);
    static std::optional<MedicalCaseEditDialogResult> resultFrom(const QVariant& value);
    // The route's builder; the owner and the animal preselect the patient only together.
    static QWidget* build(QWidget* parent, MedicalCaseEditPageArguments arguments, MedicalCaseDialogActions actions);
};

} // namespace movra

Q_DECLARE_METATYPE(movra::MedicalCaseEditDialogResult)
