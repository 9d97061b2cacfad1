// The lab-result tables against a plain QTableView over a QStandardItemModel with the same cells
// (Qt's table at its best: one model row per line, nothing measured per row beyond what a table
// view measures), both in a window of 1440 × 900 (one frame is 16 ms). Every clock stops at the
// settled frame: the event loop has gone idle with no paint, layout or queued call pending
// (bench/support/settled_frame.h; the "paints" counter says how many paint events that took).
//   lab_table_build_<lines>  the fixed table of 100, 500 (lab_table_build) or 2,000 lines, in a
//                            scrolling page as the result page holds it: built, laid out and
//                            painted
//   lab_table_paged_build    the paged history table of 500 lines and 8 dates, alike
//   lab_table_page           the paged table moved to its next column without its animation,
//                            against the plain table scrolled by one page
//   lab_table_page_animated  the paged table as the history dialog holds it (a card in a
//                            scrolling page), its next-column button clicked: the clock stops at
//                            the settled frame after the animation's last one. The baseline is the
//                            animation's own length: an animation of the same duration with
//                            nothing attached, run by the same event loop.
#include "bench/support/qt_bench_main.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "bench/support/settled_frame.h"

#include <QApplication>
#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace movra;
using namespace movra::kivo_table;
using movra::bench::EventCounter;

namespace {

constexpr int kLines = 500;
constexpr int kLineCounts[] = {100, 500, 2000};
constexpr int kDates = 8;

QList<TableGroup> labGroups(int lines)
{
    QList<TableGroup> groups;
    for (int g = 0; g < lines / 25; ++g) {
        TableGroup group{QStringLiteral("Group %1").arg(g + 1), {}};
        for (int i = 0; i < 25; ++i) {
            const double min = 2 + i % 5;
            const double max = min * 3;
            const Range range{min, max, std::nullopt};
            const Value value{min * (0.5 + (i % 7) * 0.5), std::nullopt, QStringLiteral("mmol/l"),
                              i % 9 == 0 ? std::optional<QString>(QStringLiteral("H")) : std::nullopt};
            group.entries << TableEntry{
                {TableField::parameter(QStringLiteral("Parameter %1").arg(i), QStringLiteral("P%1").arg(i)),
                 TableField::value(range, value), TableField::range(range), TableField::rangeGauge(range, value)}};
        }
        groups << group;
    }
    return groups;
}

const TableEntry kHeader{{TableField::header(QStringLiteral("Parameter")), TableField::header(QStringLiteral("Value")),
                          TableField::header(QStringLiteral("Reference")),
                          TableField::header(QStringLiteral("Gauge"))}};

std::optional<TableFieldConfiguration> labSpans(int rowIndex, std::optional<bool>)
{
    switch (rowIndex) {
    case 0: return TableFieldConfiguration{12, 12, 5};
    case 1:
    case 2: return TableFieldConfiguration{4, 4, 2};
    case 3: return TableFieldConfiguration{4, 4, 3};
    default: return TableFieldConfiguration{0, std::nullopt, std::nullopt};
    }
}

QList<TableGroup> historyGroups(int lines, int columns)
{
    QList<TableGroup> groups{TableGroup{QStringLiteral("History"), {}}};
    for (int i = 0; i < lines; ++i) {
        TableEntry e{{TableField::parameter(QStringLiteral("Parameter %1").arg(i))}};
        for (int c = 0; c < columns; ++c) {
            e.fields << TableField::scrollableValue({1.0 + (i + c) % 9, {}, QStringLiteral("g/l"), {}}, {2.0, 8.0, {}});
        }
        groups[0].entries << e;
    }
    return groups;
}

TableEntry historyHeader(int columns)
{
    TableEntry header{{TableField::header(QStringLiteral("Parameter"))}};
    for (int c = 0; c < columns; ++c) {
        header.fields << TableField::header(QStringLiteral("%1.01.2026").arg(c + 1, 2, 10, QLatin1Char('0')));
    }
    return header;
}

std::optional<TableFieldConfiguration> historySpans(int rowIndex, std::optional<bool> selected)
{
    if (rowIndex == 0) {
        return TableFieldConfiguration{4, 3, 3};
    }
    return selected.value_or(false) ? TableFieldConfiguration{5, 4, 3} : TableFieldConfiguration{3, 2, 1};
}

std::shared_ptr<const ToolkitTheme> theme()
{
    static const auto t = std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(Brightness::light));
    return t;
}

std::unique_ptr<QWidget> window()
{
    auto w = std::make_unique<QWidget>();
    setWidgetTheme(w.get(), theme());
    w->resize(1440, 900);
    new QVBoxLayout(w.get());
    return w;
}

// The text a plain table shows in the cell of a field.
QString cellText(const TableField& field)
{
    switch (field.type()) {
    case TableFieldType::parameter:
        return field.abbreviation().isEmpty()
                   ? field.text().value_or(QString())
                   : field.text().value_or(QString()) + QLatin1Char(' ') + field.abbreviation();
    case TableFieldType::value:
    case TableFieldType::valueGauge: return field.fieldValue().toString();
    case TableFieldType::range: return field.fieldRange().display();
    case TableFieldType::header: return field.text().value_or(QString());
    default: return {};
    }
}

// The plain table: one model row per entry, the group titles as rows of their own.
QTableView* plainTable(const QList<TableGroup>& groups, const TableEntry& header)
{
    auto* model = new QStandardItemModel;
    model->setColumnCount(int(header.fields.size()));
    QStringList labels;
    for (const TableField& field : header.fields) {
        labels << cellText(field);
    }
    model->setHorizontalHeaderLabels(labels);
    for (const TableGroup& group : groups) {
        if (group.title) {
            model->appendRow(new QStandardItem(*group.title));
        }
        for (const TableEntry& entry : group.entries) {
            QList<QStandardItem*> row;
            for (const TableField& field : entry.fields) {
                row << new QStandardItem(cellText(field));
            }
            model->appendRow(row);
        }
    }
    auto* view = new QTableView;
    model->setParent(view);
    view->setModel(model);
    return view;
}

void finish(benchmark::State& state, std::unique_ptr<QWidget>& w, EventCounter& counter)
{
    state.PauseTiming();
    w.reset();
    movra::bench::settle(counter);
    state.ResumeTiming();
}

void reportPaints(benchmark::State& state, long paints)
{
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}

// The fixed table takes its content's height; the page around it scrolls.
void BM_LabTableBuildOurs(benchmark::State& state)
{
    const QList<TableGroup> groups = labGroups(int(state.range(0)));
    EventCounter counter;
    long paints = 0;
    for (auto _ : state) {
        auto w = window();
        auto* page = new QScrollArea;
        page->setWidgetResizable(true);
        page->setWidget(new KivoTable(groups, kHeader, labSpans, std::nullopt));
        w->layout()->addWidget(page);
        w->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        finish(state, w, counter);
    }
    reportPaints(state, paints);
}

void BM_LabTableBuildBaseline(benchmark::State& state)
{
    const QList<TableGroup> groups = labGroups(int(state.range(0)));
    EventCounter counter;
    long paints = 0;
    for (auto _ : state) {
        auto w = window();
        w->layout()->addWidget(plainTable(groups, kHeader));
        w->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        finish(state, w, counter);
    }
    reportPaints(state, paints);
}

void registerBuilds()
{
    for (const int lines : kLineCounts) {
        const std::string slug = lines == kLines ? "lab_table_build" : "lab_table_build_" + std::to_string(lines);
        benchmark::RegisterBenchmark((slug + "/ours").c_str(), BM_LabTableBuildOurs)
            ->Arg(lines)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((slug + "/baseline").c_str(), BM_LabTableBuildBaseline)
            ->Arg(lines)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void BM_LabTablePagedBuildOurs(benchmark::State& state)
{
    const QList<TableGroup> groups = historyGroups(kLines, kDates);
    const TableEntry header = historyHeader(kDates);
    EventCounter counter;
    long paints = 0;
    for (auto _ : state) {
        auto w = window();
        w->layout()->addWidget(new KivoScrollableTable(groups, header, historySpans));
        w->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        finish(state, w, counter);
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_LabTablePagedBuildOurs)->Name("lab_table_paged_build/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LabTablePagedBuildBaseline(benchmark::State& state)
{
    const QList<TableGroup> groups = historyGroups(kLines, kDates);
    const TableEntry header = historyHeader(kDates);
    EventCounter counter;
    long paints = 0;
    for (auto _ : state) {
        auto w = window();
        w->layout()->addWidget(plainTable(groups, header));
        w->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        finish(state, w, counter);
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_LabTablePagedBuildBaseline)
    ->Name("lab_table_paged_build/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LabTablePageOurs(benchmark::State& state)
{
    EventCounter counter;
    auto w = window();
    auto* table = new KivoScrollableTable(historyGroups(kLines, kDates), historyHeader(kDates), historySpans);
    table->linkedController()->setAnimationsEnabled(false);
    w->layout()->addWidget(table);
    w->show();
    movra::bench::settle(counter);
    int next = 1;
    long paints = 0;
    for (auto _ : state) {
        table->linkedController()->animateToIndex(next);
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        next = (next + 1) % kDates;
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_LabTablePageOurs)->Name("lab_table_page/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LabTablePageBaseline(benchmark::State& state)
{
    EventCounter counter;
    auto w = window();
    QTableView* view = plainTable(historyGroups(kLines, kDates), historyHeader(kDates));
    // Columns as wide as the paged table's selected one, so that a page is a real scroll.
    view->horizontalHeader()->setDefaultSectionSize(320);
    w->layout()->addWidget(view);
    w->show();
    movra::bench::settle(counter);
    QScrollBar* bar = view->horizontalScrollBar();
    long paints = 0;
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_LabTablePageBaseline)->Name("lab_table_page/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the event loop, waiting for events, while `running` holds.
template<class Running>
void runWhile(Running running)
{
    while (running()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// The animation the table pages with (the controller's only one).
QVariantAnimation* pagingAnimation(KivoScrollableTable& table)
{
    return table.linkedController()->findChild<QVariantAnimation*>();
}

void BM_LabTablePageAnimatedOurs(benchmark::State& state)
{
    EventCounter counter;
    auto w = window();
    auto* table = new KivoScrollableTable(historyGroups(kLines, kDates), historyHeader(kDates), historySpans);
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidget(new MovraCard(table, false));
    w->layout()->addWidget(page);
    w->show();
    movra::bench::settle(counter);
    auto* next = qobject_cast<QAbstractButton*>(table->nextColumnButton());
    QVariantAnimation* animation = pagingAnimation(*table);
    if (next == nullptr || animation == nullptr) {
        state.SkipWithError("the table has no next-column button or no paging animation");
        return;
    }
    state.counters["animation_ms"] = animation->duration();
    long paints = 0;
    for (auto _ : state) {
        if (table->linkedController()->selectedIndex() >= kDates - 1) {
            state.PauseTiming();
            table->linkedController()->setAnimationsEnabled(false);
            table->linkedController()->animateToIndex(0);
            table->linkedController()->setAnimationsEnabled(true);
            movra::bench::settle(counter);
            state.ResumeTiming();
        }
        const int before = table->linkedController()->selectedIndex();
        QTest::mouseClick(next, Qt::LeftButton);
        runWhile([&] { return table->linkedController()->isAnimating(); });
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        if (table->linkedController()->selectedIndex() != before + 1) {
            state.SkipWithError("the click did not page the table");
            break;
        }
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_LabTablePageAnimatedOurs)
    ->Name("lab_table_page_animated/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LabTablePageAnimatedBaseline(benchmark::State& state)
{
    // The same length as the table's own animation, read from a table as the measure reads it.
    int duration = 0;
    {
        KivoScrollableTable table(historyGroups(2, kDates), historyHeader(kDates), historySpans);
        duration = pagingAnimation(table) ? pagingAnimation(table)->duration() : 0;
    }
    if (duration <= 0) {
        state.SkipWithError("the table has no paging animation");
        return;
    }
    state.counters["animation_ms"] = duration;
    QVariantAnimation animation;
    animation.setDuration(duration);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    for (auto _ : state) {
        animation.start();
        runWhile([&] { return animation.state() == QAbstractAnimation::Running; });
    }
}
BENCHMARK(BM_LabTablePageAnimatedBaseline)
    ->Name("lab_table_page_animated/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return movra::bench::runQtBenchmarks(argc, argv, [] {
        ensureDesignResources();
        registerBuilds();
    });
}
