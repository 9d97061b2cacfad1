/*
 * Shows one treatment of the timeline and keeps it current. A cubit holds the treatment's state;
 * change events that concern the treatment refresh it, and a change in the displayed part of the
 * state replaces the whole child widget with either a loaded view or a deleted notice. Button
 * presses flow the other way, into the cubit, the dialogs or the timeline. Callbacks that refer to
 * the item or the cubit hold guarded pointers, since they may fire after either is gone.
 */
#include "core/components/features/treatment_timeline/medical_treatment_list_item.h"

#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/lab_order_info/lab_order_info_dialog.h"
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_dialog.h"
#include "core/components/features/lab_results/medical_treatment_expander.h"
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/ombrix_panel.h"
#include "core/components/features/treatment_timeline/treatment_cubit.h"
#include "core/components/features/treatment_timeline/treatment_timeline_source.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kSendGlyph = 0xE010;
constexpr IconGlyph kOmbrixGlyph = 0xE044;
constexpr IconGlyph kEditGlyph = 0xE012;
constexpr IconGlyph kPdfGlyph = 0xE041;
constexpr IconGlyph kHistoryTableGlyph = 0xE098;
constexpr IconGlyph kHistoryGraphGlyph = 0xE01C;

MovraButton* linkButton(const char* name, IconGlyph glyph, const QString& tooltip, std::function<void()> onPressed)
{
    auto* button = MovraButton::link(
        MovraButtonOptions().withIcon(glyph).withTooltip(tooltip).withOnPressed(std::move(onPressed)));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// What the item shows; loading and failures are kept in the state only.
struct Shown
{
    bool isDeleted;
    MedicalTreatment treatment;
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    std::shared_ptr<const MovraUserHuman> veterinarian;
    QList<TestGuide> testGuides;
    bool isMedicalCaseOpen;

    // This comparison decides whether the item is rebuilt. The veterinarian is a shared pointer
    // and compares by address, so a newly loaded object counts as a change even with equal
    // content.
    bool operator==(const Shown&) const = default;
};

// The values are positional and follow the fields of Shown. A state field that should trigger a
// rebuild has to be added in both places.
Shown shownOf(const TreatmentState& state)
{
    return Shown{state.isDeleted,    state.treatment,  state.patient,          state.patientOwner,
                 state.veterinarian, state.testGuides, state.isMedicalCaseOpen};
}

} // namespace

MedicalTreatmentListItemDeleted::MedicalTreatmentListItemDeleted(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalTreatmentListItemDeleted"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ListTileDeleted(L10n::current().medical_treatment_list_item_deleted_title(),
                                          L10n::current().medical_treatment_deleted_subtitle(), this));
}

MedicalTreatmentListItem::MedicalTreatmentListItem(const MedicalTreatmentRecord& record,
                                                   TreatmentTimelineActions actions,
                                                   std::shared_ptr<TreatmentTimelineSource> source, QWidget* parent,
                                                   StateHolder<ChangeStreamState>* changeStream)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_treatmentId(record.medicalTreatment.id)
{
    setObjectName(QStringLiteral("medicalTreatmentListItem"));
    // A source passed in wins; otherwise one is obtained through the parent. This must happen
    // before the cubit takes the pointer over.
    if (!source) {
        source = UseCaseTreatmentTimelineSource::of(parent);
    }
    m_cubit = new TreatmentCubit(std::move(source), record, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const QPointer<MedicalTreatmentListItem> self(this);
    m_cubit->setOnDocumentFailure([self](const FailurePtr& failure) {
        if (!self) {
            return;
        }
        // The presenter is looked up when a failure occurs, starting from the item's place in the
        // widget tree at that time. If none is provided, no message box appears.
        if (auto* presenter = findProvided<ErrorMessageBoxPresenter>(self)) {
            presenter->showMovraErrorMessageBox(self, failure);
        }
    });
    // The sole trigger of rebuild, so the layout has to be set before it. Shown serves just to
    // detect a change; the view is built from the cubit's full state.
    selectFrom<TreatmentState>(*m_cubit, this, &shownOf, [this](const Shown&) { rebuild(m_cubit->state()); });

    if (!changeStream) {
        // An explicitly passed stream takes precedence over the provided one. With neither, the
        // item works but does not follow change events.
        changeStream = findProvided<ChangeStreamBloc>(parent);
    }
    if (StateHolder<ChangeStreamState>* changes = changeStream) {
        const QPointer<TreatmentCubit> cubit = m_cubit;
        followChangeEvents(changes, this, [cubit](const ChangeEvent& event) {
            // The stream carries events for other records too, so each is checked against this
            // treatment before a refresh.
            if (cubit && cubit->concerns(event)) {
                cubit->refresh(event);
            }
        });
    }
}

MedicalTreatmentListItem::~MedicalTreatmentListItem()
{
    // Closed while the item is still whole; as a child object, the cubit is deleted only after
    // this body.
    m_cubit->close();
}

// The old widget is hidden at once but deleted later, because the state change may come from one
// of its own buttons, whose handler is then still running. Hiding it keeps the old and the new
// view from showing together until the event loop deletes the old one.
void MedicalTreatmentListItem::rebuild(const TreatmentState& state)
{
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    if (state.isDeleted) {
        m_current = new MedicalTreatmentListItemDeleted(this);
    } else {
        m_current = buildLoaded(state);
    }
    layout()->addWidget(m_current);
}

// Collects the data and callbacks for the expander. Ids and the presenter are captured by value,
// so the callbacks do not depend on the state reference, which may be outdated by the time of a
// press.
QWidget* MedicalTreatmentListItem::buildLoaded(const TreatmentState& state)
{
    const auto& texts = L10n::current();
    const QPointer<MedicalTreatmentListItem> self(this);
    const QPointer<TreatmentCubit> cubit = m_cubit;
    const MedicalTreatment& treatment = state.treatment;
    const MedicalTreatmentId id = treatment.id;
    const auto presenter = m_actions.presenter();

    MedicalTreatmentExpanderOptions options;
    options.treatment = treatment;
    options.patient = state.patient;
    options.user = state.veterinarian;
    options.testGuides = state.testGuides;
    options.showResults = true;
    options.onRead = [cubit] {
        if (cubit) {
            cubit->markAsRead();
        }
    };
    // Shared by the print action and the table's PDF action. Both pointers are checked: the item
    // supplies the language, the cubit opens the document.
    const auto openPdf = [self, cubit] {
        if (self && cubit) {
            cubit->openPdf(self->languageCode());
        }
    };
    options.onPrint = openPdf;
    options.onTestGuideInfo = [presenter](const TestGuideId& guide) {
        if (presenter) {
            LabOrderInfoDialog::push(presenter, guide);
        }
    };

    if (treatment.isResultPresent()) {
        const TypedAnimalId patientId = treatment.patientId;
        // The loaded owner is preferred; until it is present, the id stored in the treatment
        // stands in, so sending does not have to wait for the owner.
        const PatientOwnerId ownerId = state.patientOwner ? state.patientOwner->id() : treatment.patientOwnerId;
        options.actions.append(linkButton("sendLabResultButton", kSendGlyph,
                                          texts.external_lab_send_lab_results_dialog_title(),
                                          [presenter, id, patientId, ownerId] {
                                              if (presenter) {
                                                  LabResultEmailDispatchDialog::push(presenter, id, patientId, ownerId);
                                              }
                                          }));
    }
    // Appended without a condition, unlike its neighbours. A treatment with a result in a closed
    // case therefore gets send and this one; one without a result in an open case gets this one
    // and edit.
    options.actions.append(linkButton("ombrixButton", kOmbrixGlyph, texts.tooltip_action_active_treatment(), [self] {
        if (self) {
            self->pressOmbrix();
        }
    }));
    if (state.isMedicalCaseOpen) {
        options.actions.append(
            linkButton("editTreatmentButton", kEditGlyph, texts.tooltip_edit_medical_treatment(), [self] {
                if (self) {
                    self->pressEdit();
                }
            }));
    }

    options.tableActions = {
        kivo_table::TableAction{texts.tooltip_open_pdf(), kPdfGlyph, openPdf},
        kivo_table::TableAction{texts.tooltip_open_history_table(), kHistoryTableGlyph,
                                [presenter, id] {
                                    if (presenter) {
                                        // The flag chooses the view: true opens the history as a
                                        // table, false in the action below opens it as a graph.
                                        PatientHistoryDialog::push(presenter, true, id);
                                    }
                                }},
        kivo_table::TableAction{texts.tooltip_open_history_graph(), kHistoryGraphGlyph,
                                [presenter, id] {
                                    if (presenter) {
                                        PatientHistoryDialog::push(presenter, false, id);
                                    }
                                }},
    };
    return new MedicalTreatmentExpander(std::move(options), this);
}

// Tries three sources in order: the function supplied with the actions, the provided settings, and
// finally the English default, so a code is available even where no settings are provided.
QString MedicalTreatmentListItem::languageCode() const
{
    if (m_actions.languageCode) {
        return m_actions.languageCode();
    }
    // Read when the button is pressed, so a language changed meanwhile is the one sent.
    if (SettingsCubit* settings = findProvided<SettingsCubit>(this)) {
        return settings->state().appSystemLanguage.languageCode;
    }
    return SettingsState::english().languageCode;
}

void MedicalTreatmentListItem::pressOmbrix()
{
    // On a large display the timeline's side panel follows the active treatment; elsewhere
    // Ombrix opens as a dialog for this treatment.
    MedicalTreatmentsCubit* timeline = findProvided<MedicalTreatmentsCubit>(this);
    // Both conditions are needed: a large display without a provided timeline has no active
    // treatment to set, so it falls through to the dialog as well.
    if (timeline && displaySizeOf(this) == DisplaySize::large) {
        timeline->setActiveTreatmentId(m_treatmentId);
        return;
    }
    OmbrixPage::show(this, m_treatmentId, {});
}

void MedicalTreatmentListItem::pressEdit()
{
    // Read from the cubit at the press, so the type and the ids are those of the latest state and
    // not of the one the button was built from.
    const MedicalTreatment& treatment = m_cubit->state().treatment;
    // Reference-lab treatments open the external dialog, all other types the internal one. Passing
    // the treatment's id along with the case's tells the dialog which order is meant; without a
    // matching function, the press does nothing.
    const auto& open = treatment.type == MedicalTreatmentType::referenceLab ? m_actions.openExternalLabProfileDialog
                                                                            : m_actions.openLabProfileDialog;
    if (open) {
        open(treatment.medicalCaseId, treatment.id);
    }
}

} // namespace movra
