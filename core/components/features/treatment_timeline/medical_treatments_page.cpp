/*
 * Builds the treatment timeline of one patient as a widget and keeps it in step with a cubit. The
 * page creates the cubit, provides it to the widgets below, builds the view on it, hooks up the
 * change stream and only then starts the first load. The view reduces the cubit's state to three
 * flags, derives one display from them and swaps its single child widget when that display
 * changes. The events followed here call the cubit, not the view, so their results reach the
 * screen through its state.
 */
#include "core/components/features/treatment_timeline/medical_treatments_page.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/treatment_timeline_source.h"
#include "core/design/alerts/movra_alert.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// The parts of the state that decide the display. Another active treatment or pinned header leaves
// all three flags as they were, so the selection compares equal.
struct Selection
{
    bool hasFailure;
    bool isEmpty;
    bool isLoading;

    bool operator==(const Selection&) const = default;
};

// The order of the checks is the priority. An empty list means nothing until loading has ended, so
// isLoading comes first; with hasFailure and isEmpty both true the result is error, so a failed
// read does not pass for an empty timeline.
MedicalTreatmentsView::Display displayFor(const Selection& s)
{
    if (s.isLoading) {
        return MedicalTreatmentsView::Display::loading;
    }
    if (s.hasFailure) {
        return MedicalTreatmentsView::Display::error;
    }
    if (s.isEmpty) {
        return MedicalTreatmentsView::Display::empty;
    }
    return MedicalTreatmentsView::Display::list;
}

} // namespace

MedicalTreatmentsView::MedicalTreatmentsView(MedicalTreatmentsCubit& cubit, MedicalTreatmentListOptions listOptions,
                                             std::optional<MedicalCaseId> medicalCaseId, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_listOptions(std::move(listOptions))
    , m_medicalCaseId(std::move(medicalCaseId))
{
    setObjectName(QStringLiteral("medicalTreatmentsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    selectFrom<MedicalTreatmentsState>(
        m_cubit, this,
        [](const MedicalTreatmentsState& state) {
            return Selection{static_cast<bool>(state.failure), state.dailyCases.isEmpty(), state.isLoading};
        },
        [this](const Selection& selection) { show(displayFor(selection)); });
}

MedicalTreatmentListView* MedicalTreatmentsView::listView() const
{
    // The cast holds because show() sets m_display to list only together with a
    // MedicalTreatmentListView; while that list is being built m_current is still null, and so is
    // the result.
    return m_display == Display::list ? static_cast<MedicalTreatmentListView*>(m_current) : nullptr;
}

void MedicalTreatmentsView::show(Display display)
{
    // The list keeps its scroll position and controllers while it stays the display.
    if (m_current && display == m_display) {
        // Needs an existing widget as well: m_display starts as loading, so comparing displays
        // alone would make a first call for loading return and leave the view blank.
        return;
    }
    m_display = display;
    if (m_current) {
        // deleteLater() leaves the old widget alive until the event loop runs, so it is hidden
        // now; a layout gives no room to hidden widgets.
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    const auto& texts = L10n::current();
    switch (display) {
    case Display::loading:
        m_current = new TimelineProgress(this);
        m_current->setObjectName(QStringLiteral("medicalTreatmentsLoadingView"));
        break;
    case Display::error: {
        const FailurePtr& failure = m_cubit.state().failure;
        MovraAlertOptions options;
        options.text = L10n::message(failure ? failure->errorCode() : QStringLiteral("error_common_error_description"));
        options.size = AlertSize::large;
        options.style = AlertStyle::error;
        m_current = new MovraAlert(std::move(options), this);
        m_current->setObjectName(QStringLiteral("medicalTreatmentsErrorView"));
        break;
    }
    case Display::empty: {
        MovraAlertOptions options;
        options.text = texts.medical_treatments_empty_state_message();
        options.size = AlertSize::large;
        options.style = AlertStyle::info;
        if (m_medicalCaseId) {
            options.actionLabel = texts.medical_treatments_empty_state_action();
            const MedicalCaseId caseId = *m_medicalCaseId;
            // The handler holds copies and does not depend on this view; with an empty callback a
            // press does nothing.
            const auto open = m_listOptions.actions.openLabProfileDialog;
            options.onPressed = [open, caseId] {
                if (open) {
                    open(caseId, std::nullopt);
                }
            };
        }
        auto* holder = new QWidget(this);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        auto* alert = new MovraAlert(std::move(options), holder);
        alert->setObjectName(QStringLiteral("medicalTreatmentsEmptyAlert"));
        box->addWidget(alert, 0, Qt::AlignLeft | Qt::AlignTop);
        box->addStretch();
        m_current = holder;
        m_current->setObjectName(QStringLiteral("medicalTreatmentsEmptyView"));
        break;
    }
    // The options are not moved out: going from list to loading and back builds a second list from
    // the same member.
    case Display::list: m_current = new MedicalTreatmentListView(m_cubit, m_listOptions, this); break;
    }
    layout()->addWidget(m_current);
}

MedicalTreatmentsPage::MedicalTreatmentsPage(MedicalTreatmentsPageOptions options, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalTreatmentsPage"));
    auto source = options.source ? options.source : UseCaseTreatmentTimelineSource::of(parent);
    const PatientId patientId = options.patient ? options.patient->id() : PatientId();
    m_cubit = new MedicalTreatmentsCubit(source, patientId, options.medicalCaseId, this, options.dayText);
    // Provided before the view is built, so that widgets created under this page can already find
    // the cubit.
    ProviderScope::of(this)->provide<MedicalTreatmentsCubit>(m_cubit);

    MedicalTreatmentListOptions listOptions;
    listOptions.medicalTreatmentId = options.medicalTreatmentId;
    listOptions.scrollController = options.scrollController;
    listOptions.actions = options.actions;
    listOptions.itemSource = source;
    listOptions.ombrix = options.ombrix;
    StateHolder<ChangeStreamState>* changeStream = options.changeStream;
    // A stream given in the options wins over one provided above; with neither, the timeline still
    // loads but this page follows no changes.
    if (!changeStream) {
        changeStream = findProvided<ChangeStreamBloc>(parent);
    }
    listOptions.changeStream = changeStream;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new MedicalTreatmentsView(*m_cubit, std::move(listOptions), options.medicalCaseId, this);
    layout->addWidget(m_view);

    if (StateHolder<ChangeStreamState>* changes = changeStream) {
        const QPointer<MedicalTreatmentsCubit> cubit = m_cubit;
        followChangeEvents(changes, this, ChangeEventFilter::ofType<MedicalTreatmentId>(),
                           [cubit](const ChangeEvent& event) {
                               if (!cubit) {
                                   return;
                               }
                               // A treatment just created is not among the identifiers read so
                               // far, so everything is loaded again; an updated one is read alone.
                               // An event that passes neither test leaves the timeline as it is.
                               if (ChangeEventFilter::createdHere<MedicalTreatmentId>().matches(event)) {
                                   cubit->start(cubit->init());
                               } else if (event.changeType() == ChangeType::updated) {
                                   cubit->refreshTreatment(*event.idAs<MedicalTreatmentId>());
                               }
                           });
        // Treatments added, changed or removed while the stream was down were never announced.
        followReconnections(changes, this, [cubit] {
            if (cubit) {
                cubit->reload();
            }
        });
    }
    m_cubit->start(m_cubit->init());
}

MedicalTreatmentsPage::~MedicalTreatmentsPage()
{
    // Runs while the children still exist: the cubit is a child of this page and is deleted only
    // afterwards, by the base destructor.
    m_cubit->close();
}

} // namespace movra
