/*
 * Shows one medical case in an anchor dialog and lets the user create, edit or remove it. The page
 * creates the cubit and puts the view inside a failure listener; the view answers cubit states
 * with a loading overlay, a full rebuild of the sections or a mere change of the bottom buttons.
 * Sections report to the cubit, whose next state comes back through onState, which closes the
 * route once the state is complete. Sections have to be closed before they are replaced, and the
 * cubit is started only after the view has subscribed.
 */
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/safe_post_frame_callback.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_dialog.h"
#include "core/components/features/medical_case_dialog/examination_section_item.h"
#include "core/components/features/medical_case_dialog/treatment_section.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kNewCaseGlyph = 0xE085;
constexpr IconGlyph kExistingCaseGlyph = 0xE07B;
constexpr IconGlyph kPatientCaseGlyph = 0xE09E;

// What the anchor dialog is built from; everything else only changes its bottom actions.
bool sameBuild(const MedicalCaseEditFormState& a, const MedicalCaseEditFormState& b)
{
    // These values feed the title, icon, editability and section parameters, so a difference in
    // one of them needs new widgets. Section states are not compared: sections report them through
    // the cubit while the user types, and counting them would replace the form under the user's
    // hands.
    return a.preselectedPatient == b.preselectedPatient && a.medicalCaseId == b.medicalCaseId &&
           a.medicalCase == b.medicalCase && a.users.size() == b.users.size() && a.isReadOnly == b.isReadOnly;
}

// Saves the case first (a new one is created), then opens the lab-order dialog for it.
QCoro::Task<> addLabOrder(QPointer<MedicalCaseEditView> view, QPointer<MedicalCaseEditFormCubit> cubit, bool external,
                          PushDialog pushDialog)
{
    // QCoro starts a coroutine at once and lets it finish even when the returned task is dropped,
    // as the order buttons do. The parameters are values because they have to live in the
    // coroutine frame across the awaits; references to a button's captures could dangle after a
    // rebuild.
    if (!cubit) {
        co_return;
    }
    QCoro::Task<std::optional<MedicalCaseId>> saving = cubit->createOrUpdateMedicalCase(false);
    const std::optional<MedicalCaseId> id = co_await std::move(saving);
    // The dialog may have been closed while the save was running, so the view is tested only now.
    // Without an id there is no case the order could belong to, and nothing opens.
    if (!id || !view || !pushDialog) {
        co_return;
    }
    if (external) {
        // A new reference-lab order with tests is followed by its next steps, as everywhere
        // such an order is made; the order itself comes back through the change stream.
        QCoro::Task<std::optional<ExternalLabProfileEditDialogResult>> ordering =
            ExternalLabProfileEditDialog::open(pushDialog, QPointer<QObject>(view.data()), *id);
        co_await std::move(ordering);
        co_return;
    }
    const QString route = QString::fromLatin1(lab_order_routes::kInternal);
    const DialogQuery query = lab_order_routes::query(*id);
    // Its result is not needed: new orders come back through the change stream.
    QCoro::Task<QVariant> opened = pushDialog(route, query);
    co_await std::move(opened);
}

} // namespace

MedicalCaseEditView::MedicalCaseEditView(MedicalCaseEditFormCubit& cubit, MedicalCaseDialogDependencies dependencies,
                                         MedicalCaseDialogActions actions, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_dependencies(std::move(dependencies))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("medicalCaseEditView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // onState works on the difference between two states, so the first picture has to be drawn
    // here from the state the cubit holds now.
    if (m_cubit.state().isLoading) {
        showLoading();
    } else {
        rebuild(m_cubit.state());
    }
    m_cubit.subscribe(this, [this](const MedicalCaseEditFormState& previous, const MedicalCaseEditFormState& current) {
        onState(previous, current);
    });
    followChangeEvents(m_dependencies.changeStream, this, [this](const ChangeEvent& event) { onChangeEvent(event); });
}

MedicalCaseEditView::~MedicalCaseEditView()
{
    // Closes the sections while the layout and the child widgets still exist; QWidget deletes them
    // only after this body.
    teardown();
}

// The first match wins: a preselected patient outranks read-only mode, which outranks an existing
// case id. A read-only state that also has an id therefore gets the read-only title.
// primaryLabelFor tests in the same order, so title and button agree.
QString MedicalCaseEditView::titleFor(const MedicalCaseEditFormState& state)
{
    const L10nInternal& texts = L10n::current();
    if (state.preselectedPatient) {
        return texts.medical_case_list_page_anchor_dialog_title_connect_patient();
    }
    if (state.isReadOnly) {
        return texts.medical_case_list_page_anchor_dialog_title_read_only();
    }
    if (state.medicalCaseId) {
        return texts.medical_case_details_action_create_lab_order();
    }
    return texts.medical_case_list_page_anchor_dialog_title();
}

// Preselected patients and read-only cases share one glyph; the case id decides only between the
// two that remain.
IconGlyph MedicalCaseEditView::iconFor(const MedicalCaseEditFormState& state)
{
    if (state.preselectedPatient || state.isReadOnly) {
        return kPatientCaseGlyph;
    }
    return state.medicalCaseId ? kExistingCaseGlyph : kNewCaseGlyph;
}

// Only the label depends on the state. The button runs createOrUpdateMedicalCase(true) under each
// of these labels, the closing one of read-only mode included.
QString MedicalCaseEditView::primaryLabelFor(const MedicalCaseEditFormState& state)
{
    const L10nInternal& texts = L10n::current();
    if (state.preselectedPatient) {
        return texts.medical_case_list_page_anchor_dialog_title_connect_patient_primary_label();
    }
    if (state.isReadOnly) {
        return dialog_texts::close();
    }
    if (state.medicalCaseId) {
        return texts.internal_lab_profile_edit_view_primary_action_edit();
    }
    return texts.medical_case_list_page_button_title();
}

// Besides a deletable, editable case this needs a report from both the examination and the
// external laboratory section that is no longer loading. While one of them is missing or loading
// the answer is false; the report that ends the last loading can turn it true, and onState then
// lets updateActions add the button.
bool MedicalCaseEditView::offersRemoval(const MedicalCaseEditFormState& state)
{
    return state.isDeletable() && !state.isReadOnly && state.examinationSectionState &&
           !state.examinationSectionState->isLoading && state.externalLabTreatmentSectionState &&
           !state.externalLabTreatmentSectionState->isLoading;
}

// The order of the tests matters: completion comes before everything else, then a change of the
// loading flag, then ordinary changes. Only the step from incomplete to complete pops the route,
// so a further complete state does not pop again.
void MedicalCaseEditView::onState(const MedicalCaseEditFormState& previous, const MedicalCaseEditFormState& current)
{
    if (!previous.isComplete && current.isComplete) {
        // Saved or removed: the dialog closes with the case it saved or removed.
        if (DialogRoute* route = DialogRoute::of(this)) {
            route->pop(QVariant::fromValue(MedicalCaseEditDialogResult{current.medicalCaseId}));
        }
        return;
    }
    if (previous.isLoading != current.isLoading) {
        if (current.isLoading) {
            showLoading();
            return;
        }
        // A save keeps the sections with what was typed (a failed save loses nothing); a reload
        // and a changed case build them anew from what was read.
        if (!m_anchor || m_reloadRequested || !m_built || !sameBuild(*m_built, current)) {
            // The first load also ends here, because no anchor exists yet. The flag is for a
            // reload that reads an equal case: sameBuild would hold and the old sections would
            // stay. It is cleared so that the end of the next save is judged by sameBuild again.
            m_reloadRequested = false;
            rebuild(current);
        } else {
            hideLoading();
            updateActions(current);
        }
        return;
    }
    // States emitted during loading build nothing behind the overlay. No difference is lost,
    // because sameBuild compares with m_built, the state of the last rebuild, and not with the
    // previous emission.
    if (current.isLoading) {
        return;
    }
    if (!m_built || !sameBuild(*m_built, current)) {
        rebuild(current);
    } else {
        updateActions(current);
    }
}

void MedicalCaseEditView::showLoading()
{
    if (m_anchor) {
        m_anchor->hide();
    }
    // A second call while loading keeps the overlay that is already there. The anchor above is
    // only hidden, so hideLoading can bring the same widgets back.
    if (!m_overlay) {
        auto* overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), this);
        overlay->setObjectName(QStringLiteral("medicalCaseEditLoading"));
        m_overlay = overlay;
        layout()->addWidget(overlay);
    }
}

void MedicalCaseEditView::hideLoading()
{
    // deleteLater takes effect only back in the event loop, so the overlay leaves the layout and
    // is hidden first; otherwise it would share the space with the anchor until then. The null
    // pointer lets the next showLoading create a new one.
    if (m_overlay) {
        layout()->removeWidget(m_overlay);
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    if (m_anchor) {
        m_anchor->show();
    }
}

void MedicalCaseEditView::teardown()
{
    // Cleared ahead of hideLoading, which would otherwise show the outgoing anchor once more. The
    // widget itself stays reachable through m_current and is removed below.
    m_anchor = nullptr;
    hideLoading();
    // The sections stop reporting at once; their widgets go after the current event.
    if (m_examination) {
        m_examination->closeSection();
    }
    if (m_internal) {
        m_internal->closeSection();
    }
    if (m_external) {
        m_external->closeSection();
    }
    // Both rebuild and the destructor come through here, so each pointer is reset; a further call
    // then skips what is already closed or scheduled for deletion.
    m_examination = nullptr;
    m_internal = nullptr;
    m_external = nullptr;
    m_anchor = nullptr;
    if (m_current) {
        layout()->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
}

void MedicalCaseEditView::rebuild(const MedicalCaseEditFormState& state)
{
    teardown();
    // The yardstick for sameBuild until the next rebuild. updateActions leaves it alone, since the
    // fields sameBuild compares have not changed there.
    m_built = state;
    const L10nInternal& texts = L10n::current();
    // The lambdas below are stored in widgets that are deleted later and in coroutines that may
    // outlast the dialog, so they hold weak pointers and test them before use.
    const QPointer<MedicalCaseEditFormCubit> holder(&m_cubit);
    const QPointer<MedicalCaseEditView> self(this);
    const bool checkedOut = state.isCheckedOut();

    ExaminationSectionItemParams examination;
    examination.users = state.users;
    examination.onChanged = [holder](const ExaminationSectionState& section) {
        if (holder) {
            holder->updateExaminationSectionState(section);
        }
    };
    examination.preselectedPatient = state.preselectedPatient;
    examination.medicalCaseId = state.medicalCaseId;
    examination.restoreFrom = state.examinationSectionState;
    // With a case id the patient is locked without asking the state; only a case not yet created
    // consults isPatientOwnerEditable().
    examination.isPatientEditable = state.medicalCaseId ? false : state.isPatientOwnerEditable();
    examination.isReasonEditable = !state.isReadOnly && !checkedOut;
    examination.isResponsibleEditable = !state.isReadOnly && !checkedOut;
    examination.addOwner = m_actions.addOwner;
    examination.addAnimal = m_actions.addAnimal;

    // The outer call fixes the kind of laboratory, the inner lambda has the argument-free form the
    // section expects: addOrder(true) yields a callback that saves the case and then opens the
    // external order dialog.
    auto addOrder = [self, holder, push = m_actions.pushDialog](bool external) {
        return [self, holder, push, external] { addLabOrder(self, holder, external, push); };
    };
    TreatmentSectionParams internal;
    internal.isExternal = false;
    internal.medicalCaseId = state.medicalCaseId;
    internal.onChanged = [holder](const TreatmentSectionState& section) {
        if (holder) {
            holder->updateTreatmentSectionState(section);
        }
    };
    // For a read-only or checked-out case addOrder stays empty, so the internal section gets no
    // order callback at all.
    if (!state.isReadOnly && !checkedOut) {
        internal.addOrder = addOrder(false);
    }
    internal.pushDialog = m_actions.pushDialog;
    internal.treatmentExpander = m_actions.treatmentExpander;

    // Copied once the shared fields are set, so both sections get the same case id, pushDialog and
    // expander. The kind, the report callback and the order callback are then replaced; with the
    // copied onChanged, external reports would overwrite the internal section's state in the
    // cubit. A shared field set on internal after this line would not reach the external section.
    TreatmentSectionParams external = internal;
    external.isExternal = true;
    external.onChanged = [holder](const TreatmentSectionState& section) {
        if (holder) {
            holder->updateExternalLabTreatmentSectionState(section);
        }
    };
    // A checked-out case still takes orders at reference laboratories.
    external.addOrder = state.isReadOnly ? std::function<void()>() : addOrder(true);

    MedicalCaseDialogDependencies dependencies = m_dependencies;
    MovraAnchorDialogOptions options;
    options.title = titleFor(state);
    options.icon = iconFor(state);
    options.hasDataChanged = [holder] { return holder && holder->hasDataChanged(); };
    // Each factory stores the section it creates in a member of the view, which is how teardown
    // finds it. A section added here needs the same bookkeeping, or it could go on reporting to
    // the cubit after a rebuild has replaced it.
    options.groups = {
        MovraDialogOptionGroup<MovraDialogOption>{
            texts.medical_case_dialog_patient_view_section_tilte_hospitalize(),
            {MovraDialogOption{texts.medical_case_dialog_patient_view_section_item_patient_examination(),
                               [self, examination, dependencies](QWidget* parent) -> QWidget* {
                                   auto* item = new ExaminationSectionItem(examination, dependencies, parent);
                                   if (self) {
                                       self->m_examination = item;
                                   }
                                   return item;
                               },
                               {}}}},
        MovraDialogOptionGroup<MovraDialogOption>{
            texts.medical_case_dialog_patient_view_section_tilte_treatment(),
            {MovraDialogOption{texts.medical_case_dialog_patient_view_section_item_lab_order(),
                               [self, internal, dependencies](QWidget* parent) -> QWidget* {
                                   auto* section = new TreatmentSection(internal, dependencies, parent);
                                   if (self) {
                                       self->m_internal = section;
                                   }
                                   return section;
                               },
                               {}},
             MovraDialogOption{texts.edit_medical_case_view_treatment_section_title_external_lab(),
                               [self, external, dependencies](QWidget* parent) -> QWidget* {
                                   auto* section = new TreatmentSection(external, dependencies, parent);
                                   if (self) {
                                       self->m_external = section;
                                   }
                                   return section;
                               },
                               {}}}},
    };
    options.primaryAction = MovraBottomButtonBarAction(primaryLabelFor(state), ActionCallback([holder] {
                                                           if (holder) {
                                                               holder->createOrUpdateMedicalCase(true);
                                                           }
                                                       }));
    // Remembers which buttons the bar is built with; updateActions compares against it.
    m_showsRemoval = offersRemoval(state);
    if (m_showsRemoval) {
        options.secondaryAction =
            MovraBottomButtonBarAction(texts.medical_case_list_item_action_delete_patient(), ActionCallback([self] {
                                           if (self) {
                                               self->confirmRemoval();
                                           }
                                       }));
    }
    m_anchor = new MovraAnchorDialog(std::move(options), this);
    m_anchor->setObjectName(QStringLiteral("medicalCaseAnchorDialog"));
    // teardown clears m_anchor early to keep hideLoading from showing it, so it needs this second
    // pointer to remove the widget.
    m_current = m_anchor;
    layout()->addWidget(m_current);
}

// Touches the bar only when the removal button has to appear or vanish. Say m_showsRemoval is
// false and the last section finishes loading: offersRemoval gives true, both actions are set, and
// the next report finds true equal to true and returns. The primary label cannot go stale through
// this shortcut, because the patient, the read-only flag and the case id that choose it are all
// compared by sameBuild.
void MedicalCaseEditView::updateActions(const MedicalCaseEditFormState& state)
{
    const bool showsRemoval = offersRemoval(state);
    if (!m_anchor || !m_anchor->basicDialog() || showsRemoval == m_showsRemoval) {
        return;
    }
    m_showsRemoval = showsRemoval;
    const QPointer<MedicalCaseEditFormCubit> holder(&m_cubit);
    const QPointer<MedicalCaseEditView> self(this);
    MovraBottomButtonBarAction primary(primaryLabelFor(state), ActionCallback([holder] {
                                           if (holder) {
                                               holder->createOrUpdateMedicalCase(true);
                                           }
                                       }));
    std::optional<MovraBottomButtonBarAction> removal;
    if (showsRemoval) {
        removal = MovraBottomButtonBarAction(L10n::current().medical_case_list_item_action_delete_patient(),
                                             ActionCallback([self] {
                                                 if (self) {
                                                     self->confirmRemoval();
                                                 }
                                             }));
    }
    // The call takes both buttons, so the primary one is made again although only the removal
    // changed; an empty optional stands for no secondary button.
    m_anchor->basicDialog()->setActions(primary, removal);
}

// Only the confirming button carries a callback; the abort button has none. The view does not
// close itself here: once the cubit reports a complete state, onState pops the route.
void MedicalCaseEditView::confirmRemoval()
{
    const L10nInternal& texts = L10n::current();
    const QPointer<MedicalCaseEditFormCubit> holder(&m_cubit);
    showMessageBox(this,
                   popAction(texts.medical_case_list_item_action_delete_patient(), {},
                             [holder] {
                                 if (holder) {
                                     // Not awaited: the box closes at once, the dialog when it is done.
                                     holder->deleteMedicalCase();
                                 }
                             }),
                   texts.edit_medical_case_view_confirmation_dialog_text(),
                   texts.medical_case_list_item_delete_patient_dialog_title(),
                   popAction(texts.lab_device_delete_dialog_abort_button()));
}

// Called by the page's failure listener. With unsaved changes the user is asked first, and the
// route is popped without a value; otherwise it is popped at once with a default-constructed
// result. The view is tested again inside the callback because it may be gone by the time the
// message box is answered.
void MedicalCaseEditView::closeAfterFailure()
{
    const QPointer<MedicalCaseEditView> self(this);
    if (m_cubit.hasDataChanged()) {
        showDataLossConfirmationMessageBox(this, [self] {
            if (!self) {
                return;
            }
            // Only this dialog goes: it may have been opened from another dialog (a combo box
            // inside a lab-order dialog), whose entries must survive this dialog's failure.
            if (DialogRoute* route = DialogRoute::of(self)) {
                route->pop();
            }
        });
        return;
    }
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop(QVariant::fromValue(MedicalCaseEditDialogResult{}));
    }
}

void MedicalCaseEditView::onChangeEvent(const ChangeEvent& event)
{
    // The page closes the cubit before its child widgets are deleted, so an event can still find
    // the view with a closed cubit.
    if (m_cubit.isClosed()) {
        return;
    }
    const MedicalCaseEditFormState& state = m_cubit.state();
    if (const TypedAnimalId* animal = event.idAs<TypedAnimalId>()) {
        // An animal created or updated by this client, for example through addAnimal, is handed to
        // the cubit as the preselected patient instead of reading the case again. Its deletion, or
        // a change made elsewhere, leaves madeHere false and reloads.
        const bool madeHere = event.changedBy() == ChangedBy::thisClient &&
                              (event.changeType() == ChangeType::created || event.changeType() == ChangeType::updated);
        if (madeHere) {
            m_cubit.updatePreselectedPatient(*animal);
        } else {
            reload();
        }
        return;
    }
    // A case not yet created has no id to match, so the test on the id also guards the
    // dereference.
    if (state.medicalCaseId && ChangeEventFilter::forId(*state.medicalCaseId).matches(event)) {
        reload();
        return;
    }
    // Only treatments listed in the current state lead to a reload; other treatment ids are
    // ignored here.
    if (const MedicalTreatmentId* treatment = event.idAs<MedicalTreatmentId>()) {
        if (state.treatmentIds().contains(*treatment)) {
            reload();
        }
    }
}

void MedicalCaseEditView::reload()
{
    // Set before the cubit starts, because QCoro runs initialize() at once up to its first
    // suspension and states may arrive during the call. onState has to find the flag when loading
    // ends.
    m_reloadRequested = true;
    m_cubit.start(m_cubit.initialize());
}

MedicalCaseEditPage::MedicalCaseEditPage(MedicalCaseEditPageArguments arguments,
                                         MedicalCaseDialogDependencies dependencies, MedicalCaseDialogActions actions,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseEditPage"));
    // Has to come first: the cubit is built from the completed set, and the set is moved into the
    // view afterwards. The lookup starts at the parent, since the page itself provides nothing
    // yet.
    dependencies.completeFrom(parent);
    // Without a user repository the cubit gets a null use case, not one wrapped around a null
    // repository. With the page as its parent, the cubit is deleted along with it.
    m_cubit = new MedicalCaseEditFormCubit(
        arguments.isReadOnly, dependencies.medicalCare, arguments.medicalCaseId, dependencies.patients,
        arguments.preselectedPatient, dependencies.users ? std::make_shared<UserUseCase>(dependencies.users) : nullptr,
        this);
    // Provided before the content is created, so that widgets below the page can find the cubit by
    // its type; the failure listener is given nothing but that type.
    ProviderScope::of(this)->provide<MedicalCaseEditFormCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new MedicalCaseEditView(*m_cubit, std::move(dependencies), std::move(actions));
    const QPointer<MedicalCaseEditView> view(m_view);
    contentLayout->addWidget(
        new BlocFailureListener<MedicalCaseEditFormCubit>(m_view, content, [view](const MedicalCaseEditFormState&) {
            if (view) {
                view->closeAfterFailure();
            }
        }));
    layout->addWidget(content);
    // Started once the page stands in its route, so a quick answer finds the dialog to close.
    const QPointer<MedicalCaseEditFormCubit> holder(m_cubit);
    safePostFrameCallback(this, [holder] {
        if (holder) {
            holder->start(holder->initialize());
        }
    });
}

MedicalCaseEditPage::~MedicalCaseEditPage()
{
    // Closed while the child widgets still exist, so the cubit has stopped before the view's
    // destructor closes the sections.
    m_cubit->close();
}

DialogQuery MedicalCaseEditDialog::query(bool isReadOnly, const std::optional<MedicalCaseId>& medicalCaseId,
                                         const std::optional<TypedAnimalId>& patientId,
                                         const std::optional<PatientOwnerId>& patientOwnerId)
{
    routes::CreateEditMedicalCaseArguments arguments;
    arguments.medicalCaseId = medicalCaseId;
    arguments.readOnlyMode = isReadOnly;
    // The route reads a patient only with its owner.
    if (patientId && patientOwnerId) {
        arguments.patient = std::make_pair(*patientOwnerId, *patientId);
    }
    return arguments.query();
}

QCoro::Task<std::optional<MedicalCaseEditDialogResult>> MedicalCaseEditDialog::push(
    PushDialog pushDialog, bool isReadOnly, std::optional<MedicalCaseId> medicalCaseId,
    std::optional<TypedAnimalId> patientId, std::optional<PatientOwnerId> patientOwnerId)
{
    // An empty function gives the same answer as a dialog that closed without a result, so the
    // caller needs only one check.
    if (!pushDialog) {
        co_return std::nullopt;
    }
    const QString route = QString::fromLatin1(kRouteName);
    const DialogQuery items = query(isReadOnly, medicalCaseId, patientId, patientOwnerId);
    QCoro::Task<QVariant> opened = pushDialog(route, items);
    const QVariant result = co_await std::move(opened);
    co_return resultFrom(result);
}

std::optional<MedicalCaseEditDialogResult> MedicalCaseEditDialog::resultFrom(const QVariant& value)
{
    // Both tests are needed. An invalid value means the dialog closed without a result; for a
    // valid value of another type, QVariant::value would return a default-constructed result that
    // looks like a real answer.
    if (!value.isValid() || !value.canConvert<MedicalCaseEditDialogResult>()) {
        return std::nullopt;
    }
    return value.value<MedicalCaseEditDialogResult>();
}

QWidget* MedicalCaseEditDialog::build(QWidget* parent, MedicalCaseEditPageArguments arguments,
                                      MedicalCaseDialogActions actions)
{
    // The empty set makes the page fill its repositories from what is provided at or above the
    // parent, so the parent has to stand below those providers already.
    return new MedicalCaseEditPage(std::move(arguments), MedicalCaseDialogDependencies{}, std::move(actions), parent);
}

} // namespace movra
