// Costs paid on every paint: the theme lookup up the parent chain and the text layout.
#include "core/design/theme/kivo_theme.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace movra;

namespace {

// A themed page with a list of `rows` rows, each nested `depth` widgets deep.
struct Page
{
    // Only the root gets the theme. `leaf` ends as the deepest widget of the last row; with depth
    // 8 it is ten parent steps below the root. With no rows it stays null.
    Page(int rows, int depth)
    {
        setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        auto* list = new QWidget(&root);
        for (int i = 0; i < rows; ++i) {
            QWidget* w = new QWidget(list);
            for (int d = 0; d < depth; ++d) {
                w = new QWidget(w);
            }
            leaf = w;
        }
    }
    QWidget root;
    QWidget* leaf = nullptr;
};

void BM_ThemeLookup(benchmark::State& state)
{
    Page page(static_cast<int>(state.range(0)), 8);
    for (auto _ : state) {
        benchmark::DoNotOptimize(movraOf(page.leaf).color.primary);
    }
}
// The chain above the leaf is equally long for 10 and 1000 rows, so a gap between the two comes
// from the number of widgets, not the depth.
BENCHMARK(BM_ThemeLookup)->Arg(10)->Arg(1000);

void BM_ThemeLookupUnderOverride(benchmark::State& state)
{
    Page page(10, 8);
    // The override sits one step above the leaf, the theme itself ten steps up.
    setThemeBrightnessOverride(page.leaf->parentWidget(), Brightness::dark);
    for (auto _ : state) {
        benchmark::DoNotOptimize(movraOf(page.leaf).color.primary);
    }
}
BENCHMARK(BM_ThemeLookupUnderOverride);

void BM_TextHeightForWidth(benchmark::State& state)
{
    QWidget root;
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    // Declared after its parent, so it is destroyed first and leaves the root's children;
    // otherwise the root would delete an object on the stack.
    MovraText text(MovraTextDef::bodyLarge(QStringLiteral("Bello is a seven-year-old Labrador with a history of "
                                                          "recurring ear infections and a normal blood count."),
                                           MovraTextOptions().withMaxLines(3)),
                   &root);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.heightForWidth(240));
    }
}
BENCHMARK(BM_TextHeightForWidth);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
