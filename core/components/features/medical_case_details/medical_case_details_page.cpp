/*
 * Builds the page of one medical case. The page owns the two cubits, wraps the view in a failure
 * listener for each and starts the first read. The view swaps its whole content when the state
 * changes: a progress indicator, an alert or the loaded case. Change events and reconnections lead
 * back to the cubit's refresh(), whose new state rebuilds the content. The treatment record and
 * its scroll controller belong to the view and not to the swapped content, so a rebuild for the
 * same patient and owner reuses them.
 */
#include "core/components/features/medical_case_details/medical_case_details_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/medical_case_details/medical_case_sidebar.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"
#include "core/components/glyphs/domain_glyphs.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kCaseGlyph = 0xE09E;

// Gives the bar back without a parent, so the caller has to place it in a layout; null means there
// is no factory or it made nothing. The expanded and the collapsed header each call this, since
// one widget cannot stand in two layouts.
QWidget* processDisplay(const MedicalCaseDetailsActions& actions, const MedicalCase& medicalCase,
                        TreatmentsScrollController* scrollController, std::function<void()> onCheckOut)
{
    if (!actions.processBar) {
        return nullptr;
    }
    // Captures the raw pointer, so a controller that is passed in must outlive the bar.
    std::function<void(const MedicalTreatmentId&)> scrollTo = [scrollController](const MedicalTreatmentId& id) {
        if (scrollController) {
            scrollController->scrollTo(id);
        }
    };
    QWidget* bar = actions.processBar(medicalCase, scrollTo, std::move(onCheckOut), nullptr);
    if (bar) {
        bar->setObjectName(QStringLiteral("caseProcess"));
    }
    return bar;
}

} // namespace

MedicalCaseDetailsLoading::MedicalCaseDetailsLoading(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseDetailsLoading"));
    auto* layout = new QVBoxLayout(this);
    // The stretches on both sides of the indicator keep it in the vertical middle.
    layout->addStretch();
    layout->addWidget(new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label(), this), 0,
                      Qt::AlignCenter);
    layout->addStretch();
}

QList<MovraBottomButtonBarAction> MedicalCaseDetailsLoaded::pageActions(const MedicalCase& medicalCase,
                                                                        const PushDialog& pushDialog)
{
    // The empty list goes to the layout and to the details dialog alike, so neither gets a page
    // action for a checked-out case.
    if (medicalCase.state == MedicalCaseStatus::checkedOut) {
        return {};
    }
    // Copied, because the button can be pressed after the state that medicalCase refers to has
    // been replaced.
    const MedicalCaseId id = medicalCase.id;
    return {MovraBottomButtonBarAction(L10n::current().medical_case_details_action_create_lab_order(),
                                       ActionCallback([pushDialog, id] {
                                           // The task is not awaited and its result is dropped:
                                           // the page refreshes on change events, not on what the
                                           // dialog returns.
                                           QCoro::Task<std::optional<MedicalCaseEditDialogResult>> opened =
                                               MedicalCaseEditDialog::push(pushDialog, false, id);
                                           Q_UNUSED(opened);
                                       }))};
}

// Needs a complete state: case, patient and owner are dereferenced without a check, and rebuild()
// comes here only after isComplete() held. treatmentRecord may be null, in which case the tab
// stays empty.
MedicalCaseDetailsLoaded::MedicalCaseDetailsLoaded(const MedicalCaseDetailsState& state, QWidget* treatmentRecord,
                                                   TreatmentsScrollController* scrollController,
                                                   MedicalCaseDetailsActions actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseDetailsLoaded"));
    const L10nInternal& texts = L10n::current();
    const MedicalCase& medicalCase = *state.medicalCase;
    const MedicalCaseSideBarData data{state.patientOwner, state.patient, state.veterinarian, medicalCase};
    const QList<MovraBottomButtonBarAction> caseActions = pageActions(medicalCase, actions.pushDialog);

    // The check-out asks through the actions state holder provided above this view.
    const QPointer<QWidget> self(this);
    const MedicalCaseId caseId = medicalCase.id;
    // The process bars and the details dialog keep copies of this callback; once the view is gone,
    // the guarded pointer makes it do nothing.
    std::function<void()> onCheckOut = [self, caseId] {
        if (self) {
            MedicalCareActions::showMedicalCaseDialogCheckOut(self, caseId);
        }
    };

    MovraCircularAvatarOptions headerAvatar;
    headerAvatar.style = AvatarStyle::primary;
    headerAvatar.size = AvatarSize::large;
    auto* header = new MovraAvatarTitle(MovraCircularAvatar::icon(kCaseGlyph, headerAvatar),
                                        texts.medical_case_list_page_anchor_dialog_title_read_only());
    auto* sidebar = new MedicalCaseSideBarContent(data, header, scrollController, actions, onCheckOut);

    auto* expanded = new QWidget;
    expanded->setObjectName(QStringLiteral("expandedHeader"));
    auto* expandedLayout = new QVBoxLayout(expanded);
    expandedLayout->addWidget(new MovraSidebarSubtitle(texts.medical_case_combo_box_mobile_dialog_title()));
    expandedLayout->addWidget(
        new PatientOwnerAndPatientSideBarItem(data, caseActions, scrollController, actions, onCheckOut, true));
    expandedLayout->addWidget(new MovraSidebarSubtitle(texts.medical_case_details_process_title()));
    if (QWidget* process = processDisplay(actions, medicalCase, scrollController, onCheckOut)) {
        expandedLayout->addWidget(process);
    }

    auto* collapsed = new QWidget;
    collapsed->setObjectName(QStringLiteral("collapsedHeader"));
    auto* collapsedLayout = new QHBoxLayout(collapsed);
    collapsedLayout->addWidget(new MovraDoubleAvatar(
        MovraCircularAvatar::initials(state.patientOwner->firstName(), state.patientOwner->lastName()),
        MovraCircularAvatar::icon(icon(state.patient->speciesReference())), MovraDoubleAvatarType::standard));
    MovraDividerOptions divider;
    divider.horizontal = false;
    collapsedLayout->addWidget(new MovraDivider(divider));
    if (QWidget* process = processDisplay(actions, medicalCase, scrollController, onCheckOut)) {
        // The stretch of 1 gives the bar the width left over by the avatars and the divider.
        collapsedLayout->addWidget(process, 1);
    }

    QPointer<QWidget> record(treatmentRecord);
    // The record is moved into the tab, not created there, because the view reuses it after this
    // page is gone. It arrives explicitly hidden, and Qt does not show such a child along with its
    // parent, hence the show(). If the record was deleted before the tab asks for it, an empty
    // widget takes its place.
    auto* tabs = new MovraTabPageView(
        {MovraTabPageEntry{texts.medical_treatments_tab_bar_title(), [record](QWidget* holder) -> QWidget* {
                               if (!record) {
                                   return new QWidget(holder);
                               }
                               record->setParent(holder);
                               record->show();
                               return record;
                           }}});

    // The layout gets the same case in three forms: full sidebar, expanded header and collapsed
    // header. All three share one check-out callback and one scroll controller, so a treatment
    // chosen in any of them scrolls the same record.
    MovraMasterDetailLayoutOptions options;
    options.title = texts.medical_case_list_page_title();
    options.onBack = actions.leavePage;
    options.sidebar = sidebar;
    options.expandedHeader = expanded;
    options.collapsedHeader = collapsed;
    options.tabs = tabs;
    options.actions = caseActions;
    m_layout = new MovraMasterDetailLayout(std::move(options), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layout);
}

MedicalCaseDetailsView::MedicalCaseDetailsView(MedicalCaseDetailsCubit& cubit,
                                               std::optional<MedicalTreatmentId> initialTreatmentId,
                                               MedicalCaseDetailsActions actions,
                                               StateHolder<ChangeStreamState>* changeStream, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_initialTreatmentId(std::move(initialTreatmentId))
    , m_actions(std::move(actions))
    , m_changeStream(changeStream)
    , m_scrollController(std::make_unique<TreatmentsScrollController>())
{
    setObjectName(QStringLiteral("medicalCaseDetailsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The last function decides whether two states differ enough for a rebuild.
    buildFrom<MedicalCaseDetailsState>(
        m_cubit, this, [this](const MedicalCaseDetailsState& state) { rebuild(state); },
        [](const MedicalCaseDetailsState& previous, const MedicalCaseDetailsState& current) {
            // A reset failure alone changes nothing on screen.
            MedicalCaseDetailsState a = previous;
            MedicalCaseDetailsState b = current;
            // Cleared on the copies only. A failed refresh still causes a rebuild, because its
            // state has also lost the case: "case A, no failure" against "no case, failure" stays
            // unequal without the failure field.
            a.failure = nullptr;
            b.failure = nullptr;
            return !(a == b);
        });
    followChangeEvents(m_changeStream, this, [this](const ChangeEvent& event) { onChangeEvent(event); });
    // The case, its patient or its owner may have changed unannounced while the stream was down.
    const QPointer<MedicalCaseDetailsView> self(this);
    followReconnections(m_changeStream, this, [self] {
        if (!self || self->m_cubit.isClosed()) {
            return;
        }
        const MedicalCaseDetailsState& state = self->m_cubit.state();
        // The first read runs with isLoading set, so a reconnection during it starts no second
        // read. An incomplete page is not read again here either.
        if (state.isComplete() && !state.isLoading) {
            self->m_cubit.start(self->m_cubit.refresh());
        }
    });
}

// Members are destroyed after this body but before the QWidget base deletes its children. Without
// the loop the controller would therefore go first, and the record would unregister from a
// destroyed object.
MedicalCaseDetailsView::~MedicalCaseDetailsView()
{
    // The treatment record's list unregisters from the scroll controller when it goes, so the
    // widgets go before the controller does.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Returns the record for the state's patient and owner, hidden and parented to this view until the
// loaded page's tab takes it, or null if none can be made. The pair of ids decides on reuse: after
// an edit of the patient's name the key is unchanged and the same widget returns, while a
// different owner id leads to a new record. A reused record keeps the arguments it was built with.
// The state must be complete.
QWidget* MedicalCaseDetailsView::treatmentRecordFor(const MedicalCaseDetailsState& state)
{
    const std::pair<QString, QString> key{state.patient->id().value(), state.patientOwner->id().value()};
    // m_record is a QPointer, so a record deleted elsewhere reads as null and is built anew even
    // under the same key.
    if (m_record && m_recordFor == key) {
        // Taken out of the layout that is about to go.
        m_record->setParent(this);
        m_record->hide();
        return m_record;
    }
    if (m_record) {
        // Deferred, since the old record may still sit in the page on screen, which rebuild()
        // removes only later.
        m_record->deleteLater();
    }
    m_record = nullptr;
    m_recordFor = key;
    if (!m_actions.treatmentRecord) {
        return nullptr;
    }
    TreatmentRecordArguments arguments;
    arguments.patient = state.patient;
    arguments.patientOwner = state.patientOwner;
    arguments.medicalCaseId = state.medicalCase->id;
    arguments.initialTreatmentId = m_initialTreatmentId;
    arguments.scrollController = m_scrollController.get();
    m_record = m_actions.treatmentRecord(arguments, this);
    if (m_record) {
        m_record->setObjectName(QStringLiteral("treatmentRecord"));
        // Without an explicit hide, showing this view would also show the record, which is a child
        // of it but not yet in a layout.
        m_record->hide();
    }
    return m_record;
}

// Builds the new content first and swaps it in afterwards. Two things are carried over: the
// treatment record, which must leave the old page before that is deleted, and open details, which
// are noted before the swap and reopened at the end.
void MedicalCaseDetailsView::rebuild(const MedicalCaseDetailsState& state)
{
    QWidget* next = nullptr;
    // A failed read shows the progress indicator too; the page's listener puts the error box over
    // it and then leaves the page.
    if (state.isLoading || state.failure) {
        next = new MedicalCaseDetailsLoading;
    } else if (!state.isComplete()) {
        // A case without patient, owner or veterinarian (an unassigned case) cannot be shown here.
        MovraAlertOptions alert;
        alert.text = L10n::message(u"error_common_error_description");
        alert.size = AlertSize::large;
        alert.style = AlertStyle::error;
        next = new MovraAlert(alert);
        next->setObjectName(QStringLiteral("medicalCaseDetailsIncomplete"));
    } else {
        // For an unchanged patient and owner this takes the record out of the old page, so it is
        // free when the new page is built around it.
        QWidget* record = treatmentRecordFor(state);
        next = new MedicalCaseDetailsLoaded(state, record, m_scrollController.get(), m_actions);
    }
    // Details open over the page when it is built anew (the case changed) show the new state:
    // the old ones close and the new page opens its own, unless a dialog lies over them.
    QList<QPointer<PatientOwnerAndPatientSideBarItem>> withDetails;
    bool reopenDetails = false;
    if (m_current) {
        for (auto* item : m_current->findChildren<PatientOwnerAndPatientSideBarItem*>()) {
            if (DialogRoute* details = item->overlay(); details != nullptr && details->isActive()) {
                reopenDetails = details->navigator() != nullptr && details->navigator()->top() == details;
                withDetails.append(item);
            }
        }
    }
    if (m_current) {
        // When the new content is an indicator or an alert, treatmentRecordFor() was not called
        // and the record still sits in the old page's tab. It would be deleted with that page, and
        // its list and position would be lost.
        if (m_record && m_record->parentWidget() != this && m_current->isAncestorOf(m_record)) {
            // Keep the record out of the view that goes unless the new view took it already.
            m_record->setParent(this);
            m_record->hide();
        }
        layout()->removeWidget(m_current);
        m_current->hide();
        // Deferred, because a handler of a widget inside the old page may still be running.
        m_current->deleteLater();
    }
    m_current = next;
    layout()->addWidget(m_current);
    if (isVisible()) {
        // The layout would show it only after this turn: the frame painted next would show the
        // page without its case and its treatment record.
        layout()->activate();
        m_current->show();
    }
    // Closed once the new page stands, so the keyboard goes back to its "Show details".
    for (const auto& item : withDetails) {
        // The old page lives until its deferred deletion, so its items can still close their
        // dialogs here; the guard covers one that went earlier.
        if (item) {
            item->hideOverlay();
        }
    }
    // Larger displays have the sidebar, which shows the same sections, so the details are not
    // reopened there. The search below finds nothing if the new content is an indicator or an
    // alert.
    if (reopenDetails && displaySizeOf(this) == DisplaySize::small) {
        if (auto* item = m_current->findChild<PatientOwnerAndPatientSideBarItem*>()) {
            item->showOverlay();
        }
    }
}

// Reacts to events about the case, its patient or its owner. A deletion by this client leaves the
// page, which is also how the page closes after its own "Remove case". A deletion by someone else
// only shows a message and leaves the page open behind it. Other changes start a refresh.
void MedicalCaseDetailsView::onChangeEvent(const ChangeEvent& event)
{
    const MedicalCaseDetailsState& state = m_cubit.state();
    // The filters below read ids through the state's pointers, so the state has to be complete
    // first.
    if (m_cubit.isClosed() || !state.isComplete() || state.isLoading) {
        return;
    }
    const bool concernsPage = ChangeEventFilter::forId(state.medicalCase->id).matches(event) ||
                              ChangeEventFilter::forId(state.patient->id()).matches(event) ||
                              ChangeEventFilter::forId(state.patientOwner->id()).matches(event);
    if (!concernsPage) {
        return;
    }
    // Holds for the patient and the owner as well as for the case. The return in both branches
    // keeps a deletion from starting a refresh.
    if (event.changeType() == ChangeType::deleted) {
        if (event.changedBy() == ChangedBy::thisClient) {
            if (m_actions.leavePage) {
                m_actions.leavePage();
            }
            return;
        }
        const L10nInternal& texts = L10n::current();
        showMessageBox(this, popAction(dialog_texts::close()),
                       texts.medical_case_details_view_case_already_deleted_description(),
                       texts.medical_case_details_view_case_already_deleted_title());
        return;
    }
    m_cubit.start(m_cubit.refresh());
}

// A missing use case or change stream is looked up from `parent`, so without either the page needs
// a parent below the providers.
MedicalCaseDetailsPage::MedicalCaseDetailsPage(MedicalCaseId medicalCaseId,
                                               std::optional<MedicalTreatmentId> initialTreatmentId,
                                               MedicalCaseDetailsActions actions,
                                               std::shared_ptr<MedicalCaseUseCase> useCase,
                                               StateHolder<ChangeStreamState>* changeStream, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseDetailsPage"));
    if (!useCase) {
        useCase = MedicalCaseUseCase::of(parent);
    }
    if (!changeStream) {
        changeStream = findProvided<ChangeStreamBloc>(parent);
    }
    // If the lookup gave no use case, the cubit is still created, and its init() reports the lack
    // as a failure.
    m_cubit = new MedicalCaseDetailsCubit(useCase, std::move(medicalCaseId), this);
    m_actionsCubit = new MedicalCareActionsCubit(useCase, this);
    // Provided before the view exists, so that widgets inside it can find both cubits; the
    // check-out confirmation depends on this for its MedicalCareActionsCubit.
    ProviderScope::of(this)->provide<MedicalCaseDetailsCubit>(m_cubit);
    ProviderScope::of(this)->provide<MedicalCareActionsCubit>(m_actionsCubit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Copied now, because the next statement moves `actions` into the view and the failure
    // listener below still needs the callback.
    std::function<void()> leave = actions.leavePage;
    m_view = new MedicalCaseDetailsView(*m_cubit, std::move(initialTreatmentId), std::move(actions), changeStream);
    // The nesting is content, details listener, actions listener, view. A failed check-out or
    // removal is reported by the inner listener and the page stays, while a failed read reaches
    // the outer one, which leaves the page.
    auto* actionsListener = new MedicalCareActionsFailureListener(m_view, content);
    // A failed read: the error box, then the page is left.
    contentLayout->addWidget(new BlocFailureListener<MedicalCaseDetailsCubit>(actionsListener, content,
                                                                              [leave](const MedicalCaseDetailsState&) {
                                                                                  if (leave) {
                                                                                      leave();
                                                                                  }
                                                                              }));
    layout->addWidget(content);
    // Started last, so the view and both listeners are in place for the first state, even when
    // init() fails at once for want of a use case.
    m_cubit->start(m_cubit->init());
}

// Closes both cubits before the QWidget base deletes the children. The view's handlers start no
// read on a closed cubit.
MedicalCaseDetailsPage::~MedicalCaseDetailsPage()
{
    m_cubit->close();
    m_actionsCubit->close();
}

} // namespace movra
