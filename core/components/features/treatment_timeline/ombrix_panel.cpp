/*
 * Shows the critical lab history of a treatment, either beside the timeline or in a dialog.
 * OmbrixWrapper follows the timeline's active treatment and OmbrixPage takes a fixed one; both put
 * an OmbrixHost on screen, which owns the cubit for that treatment, starts its load and repeats it
 * after a reconnection. OmbrixView rebuilds its content from the cubit's state: progress, a
 * CriticalHistoryList of graphs, or an alert. Repositories are passed down this chain, and gaps
 * are filled from the providers above whichever widget does the lookup.
 */
#include "core/components/features/treatment_timeline/ombrix_panel.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/patient_history/presentation/parameter_history_graph.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/ombrix_cubit.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "kivo_localization/l10n.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kOmbrixGlyph = 0xE044;

// The product name, the same in every language.
QString ombrixName()
{
    return QStringLiteral("Ombrix");
}

MovraAlert* infoAlert(const QString& text, AlertSize size, QWidget* parent)
{
    MovraAlertOptions options;
    options.text = text;
    options.size = size;
    options.style = AlertStyle::info;
    return new MovraAlert(std::move(options), parent);
}

// takeAt(0) hands over the item and returns null once the layout is empty, which ends the loop.
// Deleting an item does not delete its widget, so the widget is hidden at once and left to the
// event loop; that way a rebuild set off from inside the widget does not destroy it while its code
// still runs.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// Works on a copy and looks up only the empty fields: with labData given and the other two empty,
// labData is kept and two lookups are made. Calling it again on a filled result changes nothing,
// so each level may call it. What is not found stays empty.
OmbrixRepositories OmbrixRepositories::orProvidedAbove(const QWidget* from) const
{
    OmbrixRepositories found = *this;
    if (!found.labData) {
        found.labData = borrowProvided<LabDataRepository>(from);
    }
    if (!found.medicalCare) {
        found.medicalCare = borrowProvided<MedicalCareRepository>(from);
    }
    if (!found.changeStream) {
        found.changeStream = findProvided<ChangeStreamBloc>(from);
    }
    return found;
}

CriticalHistoryList::CriticalHistoryList(const PatientHistory& history, bool showTitle, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("criticalHistoryList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (showTitle) {
        layout->addSpacing(8);
        auto* titleRow = new QWidget(this);
        titleRow->setObjectName(QStringLiteral("ombrixTitleRow"));
        auto* row = new QHBoxLayout(titleRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new MovraIcon(kOmbrixGlyph, IconColor::textPrimary, IconSize::m, titleRow));
        row->addWidget(new MovraText(ombrixName(), TextLevel::headlineSmall, titleRow), 1);
        layout->addWidget(titleRow);
    }
    layout->addSpacing(16);

    // Without parameters there is nothing to scroll, so the alert takes the place of the whole
    // scroll area and the stretch keeps it at the top.
    if (history.parameterHistories.isEmpty()) {
        auto* alert = infoAlert(L10n::current().ombrix_no_items_alert(), AlertSize::small, this);
        alert->setObjectName(QStringLiteral("ombrixNoItemsAlert"));
        layout->addWidget(alert);
        layout->addStretch();
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ombrixGraphs"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    for (const ParameterHistory& parameter : history.parameterHistories) {
        auto* box = new QFrame(column);
        box->setObjectName(QStringLiteral("ombrixParameterBox"));
        box->setFrameShape(QFrame::StyledPanel);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(new ParameterHistoryGraph(parameter, box));
        columnLayout->addWidget(box);
    }
    columnLayout->addStretch();
    // Set once the column has its layout and boxes, since the scroll area sizes its widget by that
    // layout; it also takes ownership of the column.
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);
}

OmbrixView::OmbrixView(OmbrixCubit& cubit, QWidget* parent) : QWidget(parent), m_cubit(cubit)
{
    setObjectName(QStringLiteral("ombrixView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildFrom<OmbrixState>(m_cubit, this, [this](const OmbrixState&) { rebuild(); });
}

// Builds the content anew for each state it is called with, so nothing kept inside the old widgets
// survives. Loading is tested before the history, so a history from an earlier read is hidden
// while isLoading is set; reload() does not show the loading state, and the graphs stay.
void OmbrixView::rebuild()
{
    clearLayout(layout());
    const OmbrixState& state = m_cubit.state();
    if (state.isLoading) {
        // A history read at once replaces it before it is ever shown.
        m_current = new TimelineProgress(this);
        m_current->setObjectName(QStringLiteral("ombrixLoading"));
    } else if (state.criticalHistory) {
        // The title row appears only at the large display size.
        m_current = new CriticalHistoryList(*state.criticalHistory, displaySizeOf(this) == DisplaySize::large, this);
    } else {
        // A failure looks like missing data: Ombrix is a side view and shows no error box.
        m_current = infoAlert(L10n::current().ombrix_no_data_alert(), AlertSize::large, this);
        m_current->setObjectName(QStringLiteral("ombrixNoDataAlert"));
    }
    layout()->addWidget(m_current);
}

OmbrixHost::OmbrixHost(MedicalTreatmentId treatmentId, OmbrixRepositories repositories, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ombrixHost"));
    const OmbrixRepositories found = repositories.orProvidedAbove(parent);
    m_cubit = new OmbrixCubit(found.labData, found.medicalCare, std::move(treatmentId), this);
    ProviderScope::of(this)->provide<OmbrixCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is handed to the failure listener, and the listener, not the view, goes into the
    // layout.
    m_view = new OmbrixView(*m_cubit, this);
    // A failed read still looks like missing data, but the user is told why in the error box.
    layout->addWidget(new BlocFailureListener<OmbrixCubit>(m_view, this));
    // Started after the view and the listener are in place, so both are there for whatever the
    // load emits, even a failure that comes at once.
    m_cubit->start(m_cubit->init());
    // Results that came or changed while the stream was down were never announced; the graphs
    // stay on screen while they are read again, as every other page does after an outage.
    const QPointer<OmbrixCubit> cubit(m_cubit);
    followReconnections(found.changeStream, this, [cubit] {
        if (cubit) {
            cubit->start(cubit->reload());
        }
    });
}

OmbrixHost::~OmbrixHost()
{
    // Closes the cubit before the base destructor deletes it along with the other children.
    m_cubit->close();
}

// Keeps the repositories as given; gaps are filled in show(), each time a host is made, from the
// place this widget has by then.
OmbrixWrapper::OmbrixWrapper(MedicalTreatmentsCubit& timeline, OmbrixRepositories repositories, QWidget* parent)
    : QWidget(parent)
    , m_repositories(std::move(repositories))
{
    setObjectName(QStringLiteral("ombrixWrapper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    selectFrom<MedicalTreatmentsState>(
        timeline, this, [](const MedicalTreatmentsState& state) { return state.activeTreatmentId; },
        [this](const std::optional<MedicalTreatmentId>& active) { show(active); });
}

void OmbrixWrapper::show(const std::optional<MedicalTreatmentId>& active)
{
    // Both values are empty at the start, so comparing them alone would skip the first call and
    // the alert for no active treatment would not appear.
    if (m_current && m_shown == active) {
        return;
    }
    m_shown = active;
    clearLayout(layout());
    // clearLayout() has scheduled the old host for deletion, so the pointer must not outlive this
    // call when no new host follows.
    m_host = nullptr;
    if (!active) {
        m_current = infoAlert(L10n::current().ombrix_not_active_alert(), AlertSize::large, this);
        m_current->setObjectName(QStringLiteral("ombrixNotActiveAlert"));
    } else {
        // A cubit is bound to one treatment id for life, so going from one treatment to another
        // takes a new host with its own load; the old host closes its cubit when it is deleted.
        m_host = new OmbrixHost(*active, m_repositories.orProvidedAbove(this), this);
        m_current = m_host;
    }
    layout()->addWidget(m_current);
}

OmbrixPage::OmbrixPage(MedicalTreatmentId treatmentId, OmbrixRepositories repositories, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ombrixPage"));
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_host = new OmbrixHost(std::move(treatmentId), repositories.orProvidedAbove(parent), content);
    contentLayout->addWidget(m_host);

    // Serves both the button and the dialog's own close. The route is looked up at the time of the
    // press, and without one the press does nothing.
    const auto close = [this] {
        if (DialogRoute* route = DialogRoute::of(this)) {
            route->pop();
        }
    };
    MovraSimpleDialogOptions options;
    options.title = ombrixName();
    options.content = content;
    options.contentStyle = MovraDialogContentStyle::expanded;
    options.primaryAction = MovraBottomButtonBarAction(L10n::current().ombrix_close_button(), close);
    options.onClose = close;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraSimpleDialog(std::move(options), this));
}

DialogRoute* OmbrixPage::show(QWidget* context, MedicalTreatmentId treatmentId, OmbrixRepositories repositories)
{
    DialogNavigator* navigator = DialogNavigator::of(context);
    // Without a navigator above the context no dialog opens, and the caller gets null instead of a
    // route.
    if (!navigator) {
        return nullptr;
    }
    // Found here: the dialog's layer hangs below the window, maybe not below the providers.
    const OmbrixRepositories found = repositories.orProvidedAbove(context);
    // The builder owns its copies of the id and the repositories, because it must not refer to
    // this function's locals if it is called after the return. OmbrixPage looks up only what is
    // still missing in them, from the dialog's own parent.
    return navigator->push([treatmentId = std::move(treatmentId), found](QWidget* parent) -> QWidget* {
        return new OmbrixPage(treatmentId, found, parent);
    });
}

} // namespace movra
