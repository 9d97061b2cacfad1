/*
 * Shows a treatment's lab history as a dialog page with two tabs, a table with graphs beside it
 * and graphs with their side tables. The page creates the cubit, makes it available to the widgets
 * below, builds the view inside the dialog and starts the load last. The view builds everything
 * anew when the history in the state changes, but only the part below the switch when the tab
 * changes. Both tab widgets also adapt to the display size, the table by hiding its graphs and the
 * graph tab by rebuilding its cards.
 */
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/patient_history/presentation/history_tables.h"
#include "core/components/features/patient_history/presentation/parameter_history_graph.h"
#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/icons/icon_font.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "kivo_localization/l10n.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kTableGlyph = 0xE098;
constexpr IconGlyph kGraphGlyph = 0xE01C;
constexpr int kGap = 16;
constexpr int kTabGap = 20;
constexpr int kFrameMs = 16;
constexpr int kScrollAttempts = 30;

QWidget* scrolling(QWidget* content, QWidget* parent)
{
    // The parent may be null when the caller puts the area into a layout later. The content
    // belongs to the area from setWidget() on.
    auto* area = new GappedScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

// Scrolls a side table to the row of one result. The table builds its rows once it is shown
// and measured, so until then this tries again a frame later (a few times at most).
void scrollToRow(QPointer<QScrollArea> area, int rowIndex, int attempts)
{
    // The card can be deleted between two tries, for instance when the tab or the display size
    // changes. The pointer is null then and the retries end.
    if (!area) {
        return;
    }
    auto* table = area->findChild<kivo_table::KivoTable*>();
    kivo_table::KivoTableBody* body = table ? table->body() : nullptr;
    // All of this has to hold before row positions mean anything: in a hidden or unmeasured table,
    // scrolling would aim at a place the row does not keep.
    if (area->isVisible() && body != nullptr && body->height() > 0 && area->viewport()->height() > 0) {
        if (kivo_table::KivoTableRow* row = body->rowAt(rowIndex)) {
            // Carries out any pending layout first, so that the row is at its final position when
            // it is scrolled to.
            if (QLayout* layout = area->widget()->layout()) {
                layout->activate();
            }
            // The margin keeps neighbouring rows in sight: in a viewport 300 high, the row is
            // given 100 pixels above and below where the content allows it.
            area->ensureWidgetVisible(row, 0, area->viewport()->height() / 3);
            return;
        }
    }
    // With 30 attempts 16 ms apart the tries end after roughly half a second, and the table then
    // stays where it is. The area is also the timer's context, so destroying it drops a pending
    // call.
    if (attempts > 0) {
        QTimer::singleShot(kFrameMs, area, [area, rowIndex, attempts] { scrollToRow(area, rowIndex, attempts - 1); });
    }
}

// A side table in its card, scrolling inside it: it takes no height of its own, so the row it
// stands in is as tall as the graph beside it. Opened at the result of `opened` when it has one.
QWidget* sideTableCard(const ParameterHistory& parameter, QWidget* parent, const std::optional<DateTime>& opened)
{
    auto* area = new GappedScrollArea;
    area->setObjectName(QStringLiteral("graphViewHistoryTableScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* table = new GraphViewHistoryTable(parameter);
    area->setWidget(table);
    // The card's surface shows through, as under a table that does not scroll.
    area->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches this property on for the widget it receives.
    table->setAutoFillBackground(false);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* card = new MovraCard(area, false, parent);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    if (opened) {
        // The index found here serves as the row index, because the side table has one row per
        // result in the same order. A parameter without a result at that instant is not scrolled.
        for (int i = 0; i < parameter.results.size(); ++i) {
            if (parameter.results[i].dateTimeUtc.microsecondsSinceEpoch() == opened->microsecondsSinceEpoch()) {
                // The area has not been shown yet, so this first call only sets the timer for the
                // next try.
                scrollToRow(area, i, kScrollAttempts);
                break;
            }
        }
    }
    return card;
}

// How the graph cards hold their side tables: none (beside the history table), in a card of its
// own beside each graph (large displays), or stacked under the graph in the same card (small and
// medium ones, where a table beside the graph would leave both too narrow).
enum class SideTables { none, beside, below };

QWidget* graphCards(const PatientHistory& history, QWidget* parent, SideTables sideTables,
                    std::optional<int> selectedDate = std::nullopt)
{
    // The position is turned into an instant because it counts the shared dates, newest first,
    // while each parameter lists its own results, oldest first. With the dates D3, D2, D1,
    // position 1 means D2: row 1 for a parameter measured on D1 and D2, but row 0 for one measured
    // on D2 alone.
    std::optional<DateTime> opened;
    // A position outside the dates is treated like none, and the side tables then start at the
    // top.
    if (selectedDate && *selectedDate >= 0 && *selectedDate < history.dates.size()) {
        opened = history.dates[*selectedDate];
    }
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    for (const ParameterHistory& parameter : history.parameterHistories) {
        if (sideTables == SideTables::none) {
            layout->addWidget(new MovraCard(new ParameterHistoryGraph(parameter), false, column));
            continue;
        }
        // The table stands at its full height here and does not scroll by itself, so the opened
        // date plays no part in this arrangement.
        if (sideTables == SideTables::below) {
            auto* stack = new QWidget;
            auto* stackLayout = new QVBoxLayout(stack);
            stackLayout->setContentsMargins(0, 0, 0, 0);
            stackLayout->setSpacing(kGap);
            stackLayout->addWidget(new ParameterHistoryGraph(parameter, stack));
            stackLayout->addWidget(new GraphViewHistoryTable(parameter, stack));
            auto* card = new MovraCard(stack, false, column);
            card->setObjectName(QStringLiteral("historyGraphCard"));
            layout->addWidget(card);
            continue;
        }
        auto* row = new QWidget(column);
        row->setObjectName(QStringLiteral("historyGraphRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(kGap);
        // The stretch factors 8 and 4 share the width two to one between the graph and its table.
        // The table tab uses the same proportion.
        rowLayout->addWidget(new MovraCard(new ParameterHistoryGraph(parameter), false, row), 8);
        rowLayout->addWidget(sideTableCard(parameter, row, opened), 4);
        layout->addWidget(row);
    }
    // Takes up spare height, so that a few cards stay at the top and are not spread out.
    layout->addStretch(1);
    return column;
}

} // namespace

HistoryTable::HistoryTable(const PatientHistory& history, std::optional<int> selectedDate, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyTable"));
    HistoryTableContent content = HistoryTableContent::build(history);
    auto* table = new kivo_table::KivoScrollableTable(content.groups, content.header, content.configuration);
    // Position 0 is the newest date, the first of the date columns, so there is nowhere to move
    // to.
    if (selectedDate && *selectedDate > 0) {
        // Opened on the column of the result it was opened from, without paging there first.
        kivo_table::KivoScrollableTableLinkedScrollControllerGroup* linked = table->linkedController();
        linked->setAnimationsEnabled(false);
        linked->animateToIndex(*selectedDate);
        // Switched back on at once, so that only this first jump goes without animation.
        linked->setAnimationsEnabled(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraCard(table, false, this));
}

GraphViewHistoryTable::GraphViewHistoryTable(const ParameterHistory& parameter, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("graphViewHistoryTable"));
    GraphSideTableContent content = GraphSideTableContent::build(parameter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The table is placed without a scroll area of its own. sideTableCard() puts this widget into
    // one, while the stacked cards show it in full.
    layout->addWidget(
        new kivo_table::KivoTable(content.groups, content.header, content.configuration, std::nullopt, this));
}

PatientHistoryTableView::PatientHistoryTableView(const PatientHistory& history, std::optional<int> selectedDate,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryTableView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    // The table and the graphs each get a scroll area, so moving through one leaves the other in
    // place.
    layout->addWidget(scrolling(new HistoryTable(history, selectedDate), this), 8);
    QWidget* graphs = scrolling(graphCards(history, nullptr, SideTables::none), this);
    graphs->setObjectName(QStringLiteral("patientHistoryTableGraphs"));
    layout->addWidget(graphs, 4);
    // A small display shows the table alone: beside it the graphs would be too narrow to read.
    auto* watcher = new DisplaySizeWatcher(this);
    // The graphs are hidden and not deleted, so they come back as they were when the display grows
    // again.
    const auto arrange = [graphs](DisplaySize size) { graphs->setVisible(size != DisplaySize::small); };
    connect(watcher, &DisplaySizeWatcher::changed, graphs, arrange);
    // Applies the size at construction, as the connection above only covers later changes.
    arrange(watcher->current());
}

PatientHistoryGraphView::PatientHistoryGraphView(const PatientHistory& history, std::optional<int> selectedDate,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryGraphView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* watcher = new DisplaySizeWatcher(this);
    // The history is captured by value, because the lambda runs again on later size changes, when
    // the object behind the constructor's reference may be gone.
    const auto arrange = [this, history, selectedDate](DisplaySize size) {
        const SideTables sideTables = size == DisplaySize::large ? SideTables::beside : SideTables::below;
        // Small and medium displays share one arrangement, so going from one to the other keeps
        // the existing cards and their scroll position.
        if (m_cards && static_cast<int>(sideTables) == m_sideTables) {
            return;
        }
        // Kept as a plain number, since the enum is local to this source file.
        m_sideTables = static_cast<int>(sideTables);
        // Crossing the limit of the large size builds all cards anew. Side tables beside their
        // graphs are then scrolled to the opened result again.
        QWidget* cards = scrolling(graphCards(history, nullptr, sideTables, selectedDate), nullptr);
        cards->setObjectName(QStringLiteral("patientHistoryGraphCards"));
        replaceContent(this, m_cards, cards);
    };
    connect(watcher, &DisplaySizeWatcher::changed, this, arrange);
    arrange(watcher->current());
}

PatientHistoryView::PatientHistoryView(bool isTableTab, PatientHistoryCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_activeTab(isTableTab ? 0 : 1)
{
    setObjectName(QStringLiteral("patientHistoryView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTabGap);
    // The selector picks the history alone. The opening position is read from the state when the
    // body is built, which works because the cubit sets both in the same step.
    selectFrom(
        m_cubit, this, [](const PatientHistoryState& s) { return s.history; },
        [this](const std::optional<PatientHistory>&) { rebuild(); });
}

void PatientHistoryView::setActiveTab(int tab)
{
    // Besides ignoring unknown numbers, this ends the round trip with the control: a call that
    // names the tab already shown does nothing.
    if (tab == m_activeTab || (tab != 0 && tab != 1)) {
        return;
    }
    // Stored before the control is told, so that a report coming back from it finds the new tab in
    // place and stops at the check above.
    m_activeTab = tab;
    // There is no control while the history is still loading. The tab is remembered all the same,
    // and rebuild() uses it once there is data.
    if (m_switch) {
        m_switch->setValue(tab);
    }
    rebuildBody();
}

void PatientHistoryView::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    for (QWidget* old : {m_switcher, m_body}) {
        if (old) {
            // Deletion waits for the event loop, so the old widgets are taken out of the layout
            // and hidden first; they would otherwise keep their room until then.
            layout->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    }
    // Cleared because rebuildBody() would otherwise remove and delete the old body a second time.
    // The control is a child of the switcher and goes with it.
    m_switcher = nullptr;
    m_switch = nullptr;
    m_body = nullptr;
    const std::optional<PatientHistory>& history = m_cubit.state().history;
    // Until there is a history, the progress overlay serves as the body and no switch is made. The
    // next rebuild removes it like any other body.
    if (!history) {
        m_body = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), this);
        m_body->setObjectName(QStringLiteral("patientHistoryProgress"));
        layout->addWidget(m_body);
        return;
    }
    // The design system's segmented control: a click or the arrow keys switch the tab, and the
    // control stays (with its focus) while only the tab below it is built anew.
    m_switcher = new QWidget(this);
    auto* switchLayout = new QHBoxLayout(m_switcher);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch in front pushes the control to the far end of the row.
    switchLayout->addStretch(1);
    MovraFormFieldOptions options;
    // The values 0 and 1 are the tab numbers that setActiveTab() accepts, so they have to change
    // together with it.
    options.append(MovraFormFieldOption{QString(), kTableGlyph, 0, {}, {}});
    options.append(MovraFormFieldOption{QString(), kGraphGlyph, 1, {}, {}});
    m_switch = new MovraSegmentedControlFormField(options, m_activeTab, [this](const QVariant& value) {
        // The control calls from its own event handler: switch once that has returned.
        const int tab = value.toInt();
        // Queued on the view, so a call still waiting when the view is destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this, tab] { setActiveTab(tab); }, Qt::QueuedConnection);
    });
    m_switch->setObjectName(QStringLiteral("historyTabSwitch"));
    m_switch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    switchLayout->addWidget(m_switch);
    layout->addWidget(m_switcher);
    rebuildBody();
}

void PatientHistoryView::rebuildBody()
{
    const std::optional<PatientHistory>& history = m_cubit.state().history;
    if (!history) {
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Null when rebuild() has just cleared it. After a change of tab it is the widget of the
    // previous tab.
    if (m_body) {
        layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    const std::optional<int> opened = m_cubit.state().openedDateIndex;
    if (m_activeTab == 0) {
        m_body = new PatientHistoryTableView(*history, opened, this);
    } else {
        m_body = new PatientHistoryGraphView(*history, opened, this);
    }
    // The stretch factor gives the body all the height that the switch leaves over.
    layout->addWidget(m_body, 1);
    // A child added to a parent that is already visible starts out hidden. Before the view is
    // first shown this is not needed, as showing the parent shows its children too.
    if (isVisible()) {
        m_body->show();
    }
}

PatientHistoryPage::PatientHistoryPage(bool isTableTab, MedicalTreatmentId medicalTreatmentId,
                                       std::shared_ptr<LabDataRepository> repository, QWidget* parent,
                                       std::shared_ptr<MedicalCareRepository> medicalCare)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryPage"));
    // The providers are asked only when no lab-data repository was passed. A caller that passes
    // one but no medical care gets a history that opens on its newest date.
    if (!repository) {
        repository = borrowProvided<LabDataRepository>(parent);
        if (!medicalCare) {
            medicalCare = borrowProvided<MedicalCareRepository>(parent);
        }
    }
    // The page is the cubit's parent and so owns it, and the view below can hold a plain reference
    // to it.
    m_cubit =
        new PatientHistoryCubit(std::move(repository), std::move(medicalTreatmentId), this, std::move(medicalCare));
    ProviderScope::of(this)->provide<PatientHistoryCubit>(m_cubit);

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new PatientHistoryView(isTableTab, *m_cubit, content);
    auto* listener =
        new BlocFailureListener<PatientHistoryCubit>(m_view, content, [this](const PatientHistoryState&) { close(); });
    contentLayout->addWidget(listener);

    MovraSimpleDialogOptions options;
    options.title = L10n::current().patient_history_dialog_title();
    options.content = content;
    options.fullWidth = true;
    options.contentStyle = MovraDialogContentStyle::expanded;
    // The button and the dialog's own closing both end in close(), so there is a single way out of
    // the page.
    options.primaryAction = MovraBottomButtonBarAction(dialog_texts::close(), [this] { close(); });
    options.onClose = [this] { close(); };
    auto* dialog = new MovraSimpleDialog(std::move(options), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog);

    // Started last, so that the view and the failure listener are already in place even if the
    // load finishes at once.
    m_cubit->start(m_cubit->initialize());
}

PatientHistoryPage::~PatientHistoryPage()
{
    // As a child object the cubit is deleted only after this body has run. Closing it here happens
    // while the page's own members still exist.
    m_cubit->close();
}

void PatientHistoryPage::close()
{
    // A page that was not opened through a route has nothing to pop, and the call then does
    // nothing.
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
    }
}

QCoro::Task<> PatientHistoryDialog::push(DialogRoutePresenter presenter, bool isTableTab,
                                         MedicalTreatmentId medicalTreatmentId)
{
    // Without a presenter, or when it gives no route, the task finishes at once and the caller
    // cannot tell this from a dialog that was closed.
    if (!presenter) {
        co_return;
    }
    // The arguments travel as a query next to the route name, so the presenter needs to know
    // nothing about this dialog's types.
    const routes::Query query = routes::PatientHistoryArguments{isTableTab, medicalTreatmentId}.query();
    QPointer<DialogRoute> route = presenter(QString::fromLatin1(kRouteName), query);
    if (!route) {
        co_return;
    }
    // The task stays suspended until the route has its result, so a caller can wait for the end of
    // the dialog.
    co_await route->result();
}

QWidget* PatientHistoryDialog::build(QWidget* parent, bool isTableTab, MedicalTreatmentId medicalTreatmentId)
{
    // The null repository makes the page borrow both repositories through the parent, so the
    // parent has to be within reach of their providers.
    return new PatientHistoryPage(isTableTab, std::move(medicalTreatmentId), nullptr, parent);
}

} // namespace movra
