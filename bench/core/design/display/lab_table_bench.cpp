// Building and laying out a lab-result table of 500 lines: one frame is 16 ms.
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/older/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace movra;
using namespace movra::kivo_table;

namespace {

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

std::shared_ptr<const ToolkitTheme> theme()
{
    static const auto t = std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(Brightness::light));
    return t;
}

void BM_BuildAndLayOutFixedTable500(benchmark::State& state)
{
    const QList<TableGroup> groups = labGroups(500);
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        setWidgetTheme(window.get(), theme());
        window->resize(1440, 900);
        auto* l = new QVBoxLayout(window.get());
        auto* table = new KivoTable(groups, kHeader, {}, std::nullopt);
        l->addWidget(table);
        window->show();
        // Shown, laid out and painted once: what the first frame costs.
        QApplication::processEvents();
        benchmark::DoNotOptimize(table->height());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndLayOutFixedTable500)->Unit(benchmark::kMillisecond);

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

// A paged history of 500 lines over 8 dates: the first frame, then paging to the next column
// (which rebuilds the rows in view with the new selection).
void BM_BuildAndLayOutPagedTable500(benchmark::State& state)
{
    const QList<TableGroup> groups = historyGroups(500, 8);
    const TableEntry header = historyHeader(8);
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        setWidgetTheme(window.get(), theme());
        window->resize(1440, 900);
        auto* l = new QVBoxLayout(window.get());
        auto* table = new KivoScrollableTable(groups, header, historySpans);
        l->addWidget(table);
        window->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(table->height());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndLayOutPagedTable500)->Unit(benchmark::kMillisecond);

void BM_PageToNextColumn500(benchmark::State& state)
{
    const QList<TableGroup> groups = historyGroups(500, 8);
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    setWidgetTheme(&window, theme());
    window.resize(1440, 900);
    auto* l = new QVBoxLayout(&window);
    auto* table = new KivoScrollableTable(groups, historyHeader(8), historySpans);
    table->linkedController()->setAnimationsEnabled(false);
    l->addWidget(table);
    window.show();
    QApplication::processEvents();
    int next = 1;
    for (auto _ : state) {
        table->linkedController()->animateToIndex(next);
        QApplication::processEvents();
        next = (next + 1) % 8;
    }
}
BENCHMARK(BM_PageToNextColumn500)->Unit(benchmark::kMillisecond);

void BM_BuildModel500(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(labGroups(500));
    }
}
BENCHMARK(BM_BuildModel500)->Unit(benchmark::kMicrosecond);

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
