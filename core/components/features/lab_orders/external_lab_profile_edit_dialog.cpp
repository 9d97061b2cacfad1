/*
 * Drives the dialog for creating or changing a reference-lab order, from opening its route to
 * handing back the result. The page looks up the services it was not given, owns the cubit and
 * starts loading. The view subscribes to the cubit and swaps one widget inside a fixed container:
 * the loading overlay or the dialog with the form. State changes arrive in onState(), which also
 * closes the route once the order is complete. push() and open() reach the route in different ways
 * but share the follow-up that may show the next steps.
 */
#include "core/components/features/lab_orders/external_lab_profile_edit_dialog.h"

#include "core/common/wall_clock.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/lab_orders/external_lab_next_steps_dialog.h"
#include "core/components/features/lab_orders/lab_order_dialog_parts.h"
#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"
#include "core/components/person_display/person_display.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/layout/bare_column.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

// --- view ---------------------------------------------------------------------------------------

ExternalLabProfileEditView::ExternalLabProfileEditView(ExternalLabProfileEditFormCubit& cubit, bool isCreateMode,
                                                       ExternalLabTestGuideServices services, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_isCreateMode(isCreateMode)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("externalLabProfileEditView"));
    QVBoxLayout* layout = bareColumn(this);
    // Fixed container for whichever widget is shown. The failure listener wraps it and so stays in
    // place while the overlay and the dialog replace each other inside.
    m_content = new QWidget;
    bareColumn(m_content);
    const QPointer<ExternalLabProfileEditView> self(this);
    layout->addWidget(new BlocFailureListener<ExternalLabProfileEditFormCubit>(
        m_content, this, [self](const ExternalLabProfileEditFormState& state) {
            // Without case, people or users there is no form to return to: leave.
            if (self && !self->m_dialog && !state.isLoading) {
                self->pop();
            }
        }));
    // Draws the state the cubit already has. With the same state as previous and current, no
    // change from loading to idle can be seen, so a cubit that has not started loading gets the
    // overlay instead of closing the route at once.
    onState(cubit.state(), cubit.state());
    cubit.subscribe(this, [this](const ExternalLabProfileEditFormState& previous,
                                 const ExternalLabProfileEditFormState& current) { onState(previous, current); });
}

// Handles the cases in a fixed order: a complete order leaves, a state without enough data leaves
// or shows the overlay, and only then is the dialog built or updated. Each earlier case returns,
// so the code at the end can rely on patient, owner and users being present.
void ExternalLabProfileEditView::onState(const ExternalLabProfileEditFormState& previous,
                                         const ExternalLabProfileEditFormState& current)
{
    if (current.isComplete) {
        // Closes on the change to complete. The m_current test covers a cubit that was complete
        // before this view had drawn anything, when previous and current are the same state.
        if (!previous.isComplete || !m_current) {
            ExternalLabProfileEditDialogResult result;
            result.hasSelectedTestGuides = !current.selectedTestGuides.isEmpty();
            result.treatmentId = current.treatmentId;
            // Creating with two tests gives true; creating without tests, or changing an order
            // that has two, gives false.
            result.showNextSteps = m_isCreateMode && result.hasSelectedTestGuides;
            pop(QVariant::fromValue(result));
        }
        return;
    }
    // Loading counts as well, so saving hides the form although patient, owner and users are still
    // in the state.
    const bool showsDialog = current.patient && current.patientOwner && current.users && !current.isLoading;
    if (!showsDialog && previous.isLoading && !current.isLoading && !current.failure) {
        // Loading ended without what the form needs and its failure was already shown.
        pop();
        return;
    }
    if (!showsDialog) {
        // An overlay already on screen is kept: m_dialog is then null and m_current set, so
        // further loading states change nothing.
        if (m_dialog || !m_current) {
            showLoading();
        }
        return;
    }
    if (!m_dialog) {
        // The new form reads all its values from this state, so no update() has to follow.
        showDialog(current);
        return;
    }
    // The buttons depend on the state only through this flag, so typing in a field does not set
    // them again.
    if (previous.hasActiveLabSelected() != current.hasActiveLabSelected()) {
        applyActions(current);
    }
    if (m_form) {
        m_form->update(previous, current);
    }
}

void ExternalLabProfileEditView::showLoading()
{
    lab_order_parts::showLoading(m_current, m_content, QStringLiteral("externalLabLoading"));
    // Cleared here instead of waiting for the old widgets to be destroyed: onState() takes a null
    // m_dialog as the sign to build a new dialog, and save() does nothing without one.
    m_dialog = nullptr;
    m_form = nullptr;
}

// Runs after the first load and again when a save ends without completing the order. Entries
// reappear then because the new form is filled from the cubit's state, not from the old fields.
void ExternalLabProfileEditView::showDialog(const ExternalLabProfileEditFormState& state)
{
    lab_order_parts::retire(m_current);
    const L10nInternal& texts = L10n::current();
    const QPointer<ExternalLabProfileEditFormCubit> holder(&m_cubit);

    // An existing order opens the form in read-only mode; the form itself decides which fields
    // that locks.
    m_form = new ExternalLabProfileEditForm(m_cubit, !m_isCreateMode, m_services);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(m_form);

    MovraSimpleDialogOptions options;
    options.title = m_isCreateMode ? texts.external_lab_profile_edit_view_title()
                                   : texts.external_lab_profile_edit_view_title_edit();
    options.header = new PatientOwnerAndPatientItem(state.patientOwner, state.patient);
    options.content = area;
    options.contentStyle = MovraDialogContentStyle::expanded;
    // Asked later, when the dialog needs to know; if the cubit is gone by then, the answer is that
    // nothing changed.
    options.hasDataChanged = [holder] { return holder && holder->hasDataChanged(); };
    auto* dialog = new MovraSimpleDialog(std::move(options), m_content);
    dialog->setObjectName(QStringLiteral("externalLabProfileEditDialog"));
    m_content->layout()->addWidget(dialog);
    m_current = dialog;
    // Has to be set before applyActions(), which returns without setting buttons while m_dialog is
    // null.
    m_dialog = dialog;
    applyActions(state);
}

void ExternalLabProfileEditView::applyActions(const ExternalLabProfileEditFormState& state)
{
    if (!m_dialog) {
        return;
    }
    const L10nInternal& texts = L10n::current();
    const QPointer<ExternalLabProfileEditView> self(this);
    const bool active = state.hasActiveLabSelected();
    // Without an active lab the button gets an empty callback, so save() cannot be reached through
    // it.
    MovraBottomButtonBarAction primary(m_isCreateMode ? texts.external_pms_primary_button_label()
                                                      : texts.internal_lab_profile_edit_view_primary_action_edit(),
                                       active ? ActionCallback([self] {
                                           if (self) {
                                               self->save();
                                           }
                                       })
                                              : ActionCallback());
    // Stays unset when an order is being changed or an active lab is chosen.
    std::optional<MovraBottomButtonBarAction> secondary;
    if (m_isCreateMode && !active) {
        // Nothing can be ordered: leaving asks nothing.
        secondary = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), [self] {
            if (self) {
                self->pop();
            }
        });
    }
    m_dialog->setActions(std::move(primary), std::move(secondary));
}

void ExternalLabProfileEditView::save()
{
    // m_dialog is null while the overlay is up, so a second call during saving stops here.
    if (!m_dialog || !validateForm(m_dialog)) {
        return;
    }
    // The returned task is not awaited: a QCoro task starts at once and runs on without its
    // handle. The outcome comes back as state changes through onState().
    m_cubit.createOrUpdateLabOrder();
}

void ExternalLabProfileEditView::pop(const QVariant& result)
{
    // Outside a dialog route there is nothing to close, and the result is dropped.
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop(result);
    }
}

// --- page and route -----------------------------------------------------------------------------

ExternalLabProfileEditPage::ExternalLabProfileEditPage(MedicalCaseId medicalCaseId,
                                                       std::optional<MedicalTreatmentId> treatmentId,
                                                       ExternalLabProfileEditDependencies dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("externalLabProfileEditPage"));
    // A reference into dependencies, so gaps are filled in place. This must happen before the
    // parts are moved into the cubit and the view below.
    ExternalLabProfileEditFormCubit::Dependencies& r = dependencies.repositories;
    if (!r.medicalCare) {
        r.medicalCare = borrowProvided<MedicalCareRepository>(parent);
    }
    if (!r.users) {
        r.users = borrowProvided<MovraUserRepository>(parent);
    }
    if (!r.externalLabData) {
        r.externalLabData = borrowProvided<ExternalLabDataRepository>(parent);
    }
    if (!r.referenceLabs) {
        r.referenceLabs = borrowProvided<ReferenceLabRepository>(parent);
    }
    if (!r.medicalCases) {
        r.medicalCases = MedicalCaseUseCase::of(parent);
    }
    if (!r.medicalTreatments) {
        r.medicalTreatments = MedicalTreatmentUseCase::of(parent);
    }
    ExternalLabTestGuideServices& guides = dependencies.testGuides;
    if (!guides.search) {
        guides.search = borrowProvided<ElasticSearchRepository>(parent);
    }
    if (!guides.testGuides) {
        guides.testGuides = borrowProvided<TestGuideRepository>(parent);
    }
    // Read before treatmentId is moved into init() at the end.
    const bool isCreateMode = !treatmentId.has_value();
    m_cubit = new ExternalLabProfileEditFormCubit(std::move(dependencies.repositories), std::move(medicalCaseId),
                                                  std::move(dependencies.now), this);
    ProviderScope::of(this)->provide<ExternalLabProfileEditFormCubit>(m_cubit);
    QVBoxLayout* layout = bareColumn(this);
    m_view = new ExternalLabProfileEditView(*m_cubit, isCreateMode, std::move(dependencies.testGuides), this);
    layout->addWidget(m_view);
    // Started last: the view has subscribed by now and so receives the states that loading
    // produces.
    m_cubit->init(std::move(treatmentId));
}

ExternalLabProfileEditPage::~ExternalLabProfileEditPage()
{
    // Runs while the cubit still exists: as a child of the page it is deleted later, by the base
    // class destructor.
    m_cubit->close();
}

ExternalLabProfileEditDialog::Query ExternalLabProfileEditDialog::query(
    const MedicalCaseId& medicalCaseId, const std::optional<MedicalTreatmentId>& treatmentId)
{
    return lab_order_parts::routeQuery(medicalCaseId, treatmentId);
}

namespace {

using DialogResult = std::optional<ExternalLabProfileEditDialogResult>;

// After a new order with tests, and while `caller` still exists, the next steps follow.
QCoro::Task<DialogResult> thenNextSteps(QCoro::Task<DialogResult> closed, QPointer<QObject> caller,
                                        std::function<QCoro::Task<>(const MedicalTreatmentId&)> nextSteps)
{
    // The parameters are taken by value and live in the coroutine's frame, so they stay valid for
    // as long as the dialog is open.
    DialogResult result = co_await std::move(closed);
    // The caller is tested after the wait, not before, because it may have been destroyed while
    // the dialog was open.
    if (result && result->treatmentId && result->showNextSteps && caller) {
        // The id is passed as a reference into result, which stays in the frame until the next
        // steps have closed.
        QCoro::Task<> shown = nextSteps(*result->treatmentId);
        co_await std::move(shown);
    }
    co_return result;
}

} // namespace

QCoro::Task<DialogResult> ExternalLabProfileEditDialog::push(Presenter presenter, QPointer<QObject> caller,
                                                             MedicalCaseId medicalCaseId,
                                                             std::optional<MedicalTreatmentId> treatmentId)
{
    // The presenter is copied into the follow-up, so the next steps open through the same one as
    // this dialog.
    return thenNextSteps(lab_order_parts::presentRoute<ExternalLabProfileEditDialogResult>(
                             presenter, QString::fromLatin1(kRouteName), query(medicalCaseId, treatmentId)),
                         std::move(caller), [presenter](const MedicalTreatmentId& id) {
                             return ExternalLabNextStepsDialog::push(presenter, id);
                         });
}

QCoro::Task<DialogResult> ExternalLabProfileEditDialog::open(RoutePusher pusher, QPointer<QObject> caller,
                                                             MedicalCaseId medicalCaseId,
                                                             std::optional<MedicalTreatmentId> treatmentId)
{
    return thenNextSteps(lab_order_parts::pushRoute<ExternalLabProfileEditDialogResult>(
                             pusher, QString::fromLatin1(kRouteName), query(medicalCaseId, treatmentId)),
                         std::move(caller), [pusher](const MedicalTreatmentId& id) {
                             return ExternalLabNextStepsDialog::open(pusher, id);
                         });
}

QWidget* ExternalLabProfileEditDialog::build(QWidget* parent, MedicalCaseId medicalCaseId,
                                             std::optional<MedicalTreatmentId> treatmentId,
                                             std::function<void(const TestGuideId&)> onTestGuideInfo)
{
    // Only the info action is filled in; the repositories stay empty, which makes the page look
    // them up above the parent.
    ExternalLabProfileEditDependencies dependencies;
    dependencies.testGuides.onInfo = std::move(onTestGuideInfo);
    return new ExternalLabProfileEditPage(std::move(medicalCaseId), std::move(treatmentId), std::move(dependencies),
                                          parent);
}

} // namespace movra
