/*
 * Shows the form that creates or edits lab treatments of a medical case, and opens it as a dialog
 * route. The page gathers repositories and use cases, owns the cubit, offers it to the widgets
 * below and starts loading once the view is subscribed. The view then follows the cubit's state: a
 * loading indicator, a freshly built dialog, or an update of the existing fields. Edits flow back
 * through callbacks into the cubit and return as new states. Create closes the dialog from the
 * result of its task, while update and delete close it through the state's completion flag.
 */
#include "core/components/features/lab_orders/lab_profile_edit_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/components/features/lab_orders/lab_order_dialog_parts.h"
#include "core/components/features/lab_orders/lab_profile_combo_box.h"
#include "core/components/person_display/person_display.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/layout/bare_column.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/movra_form_validator.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

QString requiredText()
{
    return L10n::current().common_field_validation_error_message();
}

// Used both when the dialog is built and when its fields are refreshed, so the two paths can't
// drift apart in what they pass to the combo box.
ResponsibleUserComboBoxParams responsibleParams(const LabProfileEditFormState& state,
                                                QPointer<LabProfileEditFormCubit> holder)
{
    return lab_order_parts::orderedByParams(state.users, state.orderedByUser, std::move(holder));
}

LabProfileComboBoxParams profileParams(const LabProfileEditFormState& state, QPointer<LabProfileEditFormCubit> holder)
{
    LabProfileComboBoxParams params;
    params.selectedLabProfiles = state.selectedLabProfiles;
    // Without available profiles the picker is still shown but can't be used; showDialog adds the
    // alert that says why.
    params.isEnabled = state.labProfilesAvailable;
    // The callback holds a QPointer, not a reference, because the widget that stores it may call
    // it after the cubit is gone.
    params.onChanged = [holder](const QList<LabProfile>& profiles) {
        if (holder) {
            holder->selectedProfileChanged(profiles);
        }
    };
    return params;
}

// The fields whose change asks for a new dialog rather than an update of its fields.
bool sameFrame(const LabProfileEditFormState& a, const LabProfileEditFormState& b)
{
    return a.labProfilesAvailable == b.labProfilesAvailable && a.patient == b.patient &&
           a.patientOwner == b.patientOwner && a.labOrder == b.labOrder;
}

} // namespace

// --- view ---------------------------------------------------------------------------------------

LabProfileEditView::LabProfileEditView(LabProfileEditFormCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setObjectName(QStringLiteral("labProfileEditView"));
    QVBoxLayout* layout = bareColumn(this);
    m_content = new QWidget;
    // Installs the layout that showDialog later fetches with m_content->layout() and uses without
    // a null check.
    bareColumn(m_content);
    const QPointer<LabProfileEditView> self(this);
    // The listener's callback goes through the ordinary close path, so unsaved changes still lead
    // to the data loss question.
    layout->addWidget(
        new BlocFailureListener<LabProfileEditFormCubit>(m_content, this, [self](const LabProfileEditFormState&) {
            if (self) {
                self->onClose();
            }
        }));
    // The state held at construction is drawn directly; the subscription below then handles the
    // changes that follow it.
    if (cubit.state().isLoading) {
        showLoading();
    } else {
        showDialog(cubit.state());
    }
    cubit.subscribe(this, [this](const LabProfileEditFormState& previous, const LabProfileEditFormState& current) {
        onState(previous, current);
    });
}

// Checks run from strongest to weakest: completion, loading, rebuild, field update. Completion
// comes first so that a finished form is never redrawn, and it closes the view only on the change
// from false to true, so later complete states don't pop again.
void LabProfileEditView::onState(const LabProfileEditFormState& previous, const LabProfileEditFormState& current)
{
    if (current.isComplete) {
        if (!previous.isComplete) {
            onClose(true);
        }
        return;
    }
    if (current.isLoading) {
        // Consecutive loading states keep the indicator already on screen instead of replacing it.
        if (!previous.isLoading || !m_current) {
            showLoading();
        }
        return;
    }
    // Leaving the loading state always needs a new dialog, since showLoading cleared the old one.
    // Otherwise a rebuild happens only for frame changes: a new reason alone goes to updateFields,
    // while a changed labOrder comes here.
    if (previous.isLoading || !m_dialog || !sameFrame(previous, current)) {
        showDialog(current);
        return;
    }
    updateFields(previous, current);
}

void LabProfileEditView::showLoading()
{
    lab_order_parts::showLoading(m_current, m_content, QStringLiteral("labProfileEditLoading"));
    // A null m_dialog means no form is on screen. onState then builds one, and saveOrUpdate
    // refuses to run.
    m_dialog = nullptr;
}

void LabProfileEditView::showDialog(const LabProfileEditFormState& state)
{
    // m_current is whatever is on screen, indicator or dialog, and has to be retired before its
    // replacement joins the same layout.
    lab_order_parts::retire(m_current);
    const L10nInternal& texts = L10n::current();
    const bool editing = m_cubit.isEditMode();
    const QPointer<LabProfileEditView> self(this);
    const QPointer<LabProfileEditFormCubit> holder(&m_cubit);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("labProfileEditForm"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    MovraTextFormFieldConfig reason;
    reason.label = texts.lab_profile_edit_dialog_description_label();
    reason.value = state.reason;
    reason.validator = MovraFormValidator::required(requiredText());
    // Typed text is stored in the cubit as it changes, so a rebuilt dialog can be filled from the
    // state again.
    reason.onChanged = [holder](const QString& text) {
        if (holder) {
            holder->setReason(text);
        }
    };
    m_reason = new MovraTextFormField(std::move(reason), body);
    m_reason->setObjectName(QStringLiteral("labProfileReason"));
    column->addWidget(m_reason);

    m_responsible = new ResponsibleUserComboBox(responsibleParams(state, holder), body);
    m_responsible->setObjectName(QStringLiteral("labProfileResponsible"));
    column->addWidget(m_responsible);

    // Stays null in edit mode, which is how updateFields knows that there is no picker to refresh.
    m_profiles = nullptr;
    if (editing) {
        // The profile of an existing treatment is displayed, not chosen, and only when the state
        // carries its lab order.
        if (state.labOrder) {
            auto* ordered = MovraLabProfileComboBoxContent::internal(LabProfile::fromLabOrder(*state.labOrder), true,
                                                                     std::nullopt, body);
            ordered->setObjectName(QStringLiteral("labProfileOrdered"));
            column->addWidget(ordered);
        }
    } else {
        if (!state.labProfilesAvailable) {
            MovraAlertOptions alert;
            alert.text = texts.internal_lab_profile_edit_view_no_box_or_device();
            alert.style = AlertStyle::error;
            alert.size = AlertSize::small;
            auto* noDevices = new MovraAlert(std::move(alert), body);
            noDevices->setObjectName(QStringLiteral("labProfileNoDevices"));
            column->addWidget(noDevices);
        }
        // Made under the view so it finds the box repository above it, then moved into the form.
        m_profiles = new LabProfileComboBox(profileParams(state, holder), this);
        m_profiles->setParent(body);
        m_profiles->setObjectName(QStringLiteral("labProfileProfiles"));
        column->addWidget(m_profiles);
    }
    column->addStretch();

    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The body gets its layout and fields before this call, as QScrollArea expects, and the area
    // then owns it.
    area->setWidget(body);

    MovraSimpleDialogOptions options;
    options.title = editing ? texts.lab_profile_edit_dialog_title_edit_mode() : texts.lab_profile_edit_dialog_title();
    if (state.patientOwner) {
        options.header = new PatientOwnerAndPatientItem(state.patientOwner, state.patient);
    }
    options.content = area;
    // Once the cubit is gone the answer is false, as there are no edits left to ask about.
    options.hasDataChanged = [holder] { return holder && holder->hasDataChanged(); };
    // Editing doesn't depend on available profiles, creating does. In create mode with
    // labProfilesAvailable false, canSave is false and the action receives an empty callback.
    const bool canSave = editing || state.labProfilesAvailable;
    options.primaryAction = MovraBottomButtonBarAction(editing
                                                           ? texts.internal_lab_profile_edit_view_primary_action_edit()
                                                           : texts.external_pms_primary_button_label(),
                                                       canSave ? ActionCallback([self] {
                                                           if (self) {
                                                               self->saveOrUpdate();
                                                           }
                                                       })
                                                               : ActionCallback());
    // Delete is offered only in edit mode, where a treatment already exists.
    if (editing) {
        options.secondaryAction = MovraBottomButtonBarAction(texts.treatment_edit_dialog_delete_button(), [self] {
            if (self) {
                self->confirmDelete();
            }
        });
    }
    auto* dialog = new MovraSimpleDialog(std::move(options), m_content);
    dialog->setObjectName(QStringLiteral("labProfileEditDialog"));
    m_content->layout()->addWidget(dialog);
    m_current = dialog;
    m_dialog = dialog;
}

void LabProfileEditView::updateFields(const LabProfileEditFormState& previous, const LabProfileEditFormState& current)
{
    const QPointer<LabProfileEditFormCubit> holder(&m_cubit);
    // Typing "Blood" sends that text to the cubit and comes back as a changed reason. The field
    // already shows it, so it is left alone; writing it again could disturb the cursor while the
    // user types. Only a reason that differs from the field is written.
    if (m_reason && previous.reason != current.reason && m_reason->textField()->text() != current.reason) {
        m_reason->setTextValue(current.reason);
    }
    // Users are compared by value, so reading the same people again doesn't refresh the combo box.
    if (m_responsible &&
        (!sameHumans(previous.users, current.users) || !sameHuman(previous.orderedByUser, current.orderedByUser))) {
        m_responsible->update(responsibleParams(current, holder));
    }
    // Rebuilt only when the chosen profiles change.
    if (m_profiles && previous.selectedLabProfiles != current.selectedLabProfiles) {
        m_profiles->update(profileParams(current, holder));
    }
}

void LabProfileEditView::saveOrUpdate()
{
    // Needs a form on screen and passing validators, such as the required reason; otherwise
    // nothing reaches the cubit.
    if (!m_dialog || !validateForm(m_dialog)) {
        return;
    }
    if (m_cubit.isEditMode()) {
        // The task's outcome isn't read here. Success arrives as a state with isComplete set, and
        // onState closes the view.
        m_cubit.updateMedicalTreatment();
        return;
    }
    const QPointer<LabProfileEditView> self(this);
    // Only a fully successful save pops, carrying a result value for whoever opened the dialog. On
    // false the form stays open with its entries, so the user can try again. The view may be gone
    // when the task ends, hence the QPointer.
    m_cubit.save().then([self](bool created) {
        if (self && created) {
            self->pop(QVariant::fromValue(LabProfileEditDialogResult{true}));
        }
    });
}

void LabProfileEditView::confirmDelete()
{
    const L10nInternal& texts = L10n::current();
    const QPointer<LabProfileEditFormCubit> holder(&m_cubit);
    // The deletion runs only from the confirming action. As with an update, the view closes when
    // the state becomes complete, not when the message box does.
    showMessageBox(this,
                   popAction(texts.treatment_edit_dialog_delete_button(), true,
                             [holder] {
                                 if (holder) {
                                     holder->deleteMedicalTreatment();
                                 }
                             }),
                   texts.remove_medical_treatment_dialog_text(), texts.remove_medical_treatment_dialog_title(),
                   popAction(texts.lab_device_delete_dialog_abort_button(), false));
}

void LabProfileEditView::onClose(bool isComplete)
{
    // After a completed write the question is skipped, because the form may still differ from its
    // initial state although nothing would be lost.
    if (isComplete || !m_cubit.hasDataChanged()) {
        pop();
        return;
    }
    const QPointer<LabProfileEditView> self(this);
    showDataLossConfirmationMessageBox(this, [self] {
        if (self) {
            self->pop();
        }
    });
}

void LabProfileEditView::pop(const QVariant& result)
{
    // Outside a dialog route there is nothing to pop, and the call does nothing.
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop(result);
    }
}

// --- page and route -----------------------------------------------------------------------------

LabProfileEditPage::LabProfileEditPage(MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId,
                                       LabProfileEditDependencies dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labProfileEditPage"));
    // Dependencies passed in take precedence; missing ones are looked up from the parent, above
    // the scope this page fills further down.
    if (!dependencies.users) {
        dependencies.users = borrowProvided<MovraUserRepository>(parent);
    }
    if (!dependencies.boxes) {
        dependencies.boxes = borrowProvided<BoxRepository>(parent);
    }
    if (!dependencies.medicalCases) {
        dependencies.medicalCases = MedicalCaseUseCase::of(parent);
    }
    if (!dependencies.medicalTreatments) {
        dependencies.medicalTreatments = MedicalTreatmentUseCase::of(parent);
    }
    auto userUseCase = dependencies.users ? std::make_shared<UserUseCase>(dependencies.users) : nullptr;
    m_cubit = new LabProfileEditFormCubit(dependencies.users, dependencies.boxes, std::move(medicalCaseId),
                                          dependencies.medicalCases, dependencies.medicalTreatments,
                                          std::move(userUseCase), std::move(treatmentId), dependencies.now, this);
    // Provided before the view exists, because building the dialog creates widgets that search
    // upwards for what they need.
    ProviderScope::of(this)->provide<LabProfileEditFormCubit>(m_cubit);
    if (dependencies.boxes) {
        // The profile combo box reads the offered profiles through it.
        ProviderScope::of(this)->provide<BoxRepository>(dependencies.boxes);
    }
    QVBoxLayout* layout = bareColumn(this);
    m_view = new LabProfileEditView(*m_cubit, this);
    layout->addWidget(m_view);
    // Comes last so that the view is already subscribed and sees the state changes that loading
    // causes.
    m_cubit->load();
}

LabProfileEditPage::~LabProfileEditPage()
{
    // Runs before the QWidget base destructor deletes the child objects, so the cubit is closed
    // while it and the view still exist.
    m_cubit->close();
}

LabProfileEditDialog::Query LabProfileEditDialog::query(const MedicalCaseId& medicalCaseId,
                                                        const std::optional<MedicalTreatmentId>& treatmentId)
{
    return lab_order_parts::routeQuery(medicalCaseId, treatmentId);
}

// Differs from open only in how the route is shown, by a presenter or a pusher. Both use the same
// route name and query, and a missing treatmentId means create mode.
QCoro::Task<std::optional<LabProfileEditDialogResult>> LabProfileEditDialog::push(
    Presenter presenter, MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId)
{
    return lab_order_parts::presentRoute<LabProfileEditDialogResult>(
        std::move(presenter), QString::fromLatin1(kRouteName), query(medicalCaseId, treatmentId));
}

QCoro::Task<std::optional<LabProfileEditDialogResult>> LabProfileEditDialog::open(
    RoutePusher pusher, MedicalCaseId medicalCaseId, std::optional<MedicalTreatmentId> treatmentId)
{
    return lab_order_parts::pushRoute<LabProfileEditDialogResult>(std::move(pusher), QString::fromLatin1(kRouteName),
                                                                  query(medicalCaseId, treatmentId));
}

QWidget* LabProfileEditDialog::build(QWidget* parent, MedicalCaseId medicalCaseId,
                                     std::optional<MedicalTreatmentId> treatmentId)
{
    // The empty dependencies make the page take everything from the providers above parent, so
    // parent must sit below them.
    return new LabProfileEditPage(std::move(medicalCaseId), std::move(treatmentId), {}, parent);
}

} // namespace movra
