// The lab-result tables of 500 lines against a plain QTableView over a QStandardItemModel with
// the same cells, both built in this program in a window of 1440 × 900 (one frame is 16 ms):
//   lab_table_build        the fixed table (in the scrolling page that holds it): built, laid
//                          out and painted once
//   lab_table_paged_build  the paged history table of 8 dates, alike
//   lab_table_page         the paged table moved to its next column and painted, against the
//                          plain table scrolled by one page
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/older/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace movra;
using namespace movra::kivo_table;

namespace {

constexpr int kLines = 500;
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
            group.entries << TableEntry{{TableField::parameter(QStringLiteral("Parameter %1").arg(i), QStringLiteral("P%1").arg(i)),
                                         TableField::value(range, value), TableField::range(range),
                                         TableField::rangeGauge(range, value)}};
        }
        groups << group;
    }
    return groups;
}

const TableEntry kHeader{{TableField::header(QStringLiteral("Parameter")), TableField::header(QStringLiteral("Value")),
                          TableField::header(QStringLiteral("Reference")), TableField::header(QStringLiteral("Gauge"))}};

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
        return field.abbreviation().isEmpty() ? field.text().value_or(QString())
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

void finish(benchmark::State& state, std::unique_ptr<QWidget>& w)
{
    state.PauseTiming();
    w.reset();
    QApplication::processEvents();
    state.ResumeTiming();
}

void BM_LabTableBuildOurs(benchmark::State& state)
{
    const QList<TableGroup> groups = labGroups(kLines);
    for (auto _ : state) {
        auto w = window();
        // The fixed table takes its content's height; the page around it scrolls.
        auto* page = new QScrollArea;
        page->setWidgetResizable(true);
        page->setWidget(new KivoTable(groups, kHeader, labSpans, std::nullopt));
        w->layout()->addWidget(page);
        w->show();
        QApplication::processEvents();
        finish(state, w);
    }
}
BENCHMARK(BM_LabTableBuildOurs)->Name("lab_table_build/ours")->Unit(benchmark::kMillisecond);

void BM_LabTableBuildBaseline(benchmark::State& state)
{
    const QList<TableGroup> groups = labGroups(kLines);
    for (auto _ : state) {
        auto w = window();
        w->layout()->addWidget(plainTable(groups, kHeader));
        w->show();
        QApplication::processEvents();
        finish(state, w);
    }
}
BENCHMARK(BM_LabTableBuildBaseline)->Name("lab_table_build/baseline")->Unit(benchmark::kMillisecond);

void BM_LabTablePagedBuildOurs(benchmark::State& state)
{
    const QList<TableGroup> groups = historyGroups(kLines, kDates);
    const TableEntry header = historyHeader(kDates);
    for (auto _ : state) {
        auto w = window();
        w->layout()->addWidget(new KivoScrollableTable(groups, header, historySpans));
        w->show();
        QApplication::processEvents();
        finish(state, w);
    }
}
BENCHMARK(BM_LabTablePagedBuildOurs)->Name("lab_table_paged_build/ours")->Unit(benchmark::kMillisecond);

void BM_LabTablePagedBuildBaseline(benchmark::State& state)
{
    const QList<TableGroup> groups = historyGroups(kLines, kDates);
    const TableEntry header = historyHeader(kDates);
    for (auto _ : state) {
        auto w = window();
        w->layout()->addWidget(plainTable(groups, header));
        w->show();
        QApplication::processEvents();
        finish(state, w);
    }
}
BENCHMARK(BM_LabTablePagedBuildBaseline)->Name("lab_table_paged_build/baseline")->Unit(benchmark::kMillisecond);

void BM_LabTablePageOurs(benchmark::State& state)
{
    auto w = window();
    auto* table = new KivoScrollableTable(historyGroups(kLines, kDates), historyHeader(kDates), historySpans);
    table->linkedController()->setAnimationsEnabled(false);
    w->layout()->addWidget(table);
    w->show();
    QApplication::processEvents();
    int next = 1;
    for (auto _ : state) {
        table->linkedController()->animateToIndex(next);
        QApplication::processEvents();
        next = (next + 1) % kDates;
    }
}
BENCHMARK(BM_LabTablePageOurs)->Name("lab_table_page/ours")->Unit(benchmark::kMillisecond);

void BM_LabTablePageBaseline(benchmark::State& state)
{
    auto w = window();
    QTableView* view = plainTable(historyGroups(kLines, kDates), historyHeader(kDates));
    // Columns as wide as the paged table's selected one, so that a page is a real scroll.
    view->horizontalHeader()->setDefaultSectionSize(320);
    w->layout()->addWidget(view);
    w->show();
    QApplication::processEvents();
    QScrollBar* bar = view->horizontalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LabTablePageBaseline)->Name("lab_table_page/baseline")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ensureDesignResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
