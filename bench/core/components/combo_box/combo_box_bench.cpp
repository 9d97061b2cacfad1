// A simple combo box against plain Qt doing the same visible work at its best, every clock
// stopping at the settled frame (the event loop idle with no paint, layout or queued call
// pending: bench/support/settled_frame.h; the "paints" counter says how many paint events it took):
//   combo_open_<n>     opened from the keyboard over 500, 5,000 or 50,000 options, against a
//                      QListView with uniform row sizes over a QStringListModel of the same
//                      texts, shown in the same window where our list shows, in its size and
//                      with rows of its height: the same rows in sight
//   combo_open_5000_qcombobox
//                      ours against Qt's own QComboBox over the same 5,000 texts, its popup
//                      opened from the keyboard (a second baseline: the widget Qt offers)
//   combo_filter_5000  one typed character filtering 5,000 options to the list that remains,
//                      against the same list view filtered by a QSortFilterProxyModel. The
//                      search pause the field waits after a keystroke is not counted: the
//                      field's delay here returns at once.
#include "bench/support/qt_bench_main.h"
#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "bench/support/settled_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QStyledItemDelegate>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace movra;
using movra::bench::EventCounter;

namespace {

constexpr int kOptions = 5000;
constexpr int kOptionCounts[] = {500, 5000, 50000};

// Waits for nothing: the search runs at the keystroke, as the measure asks.
class NoDelay final : public AsyncDelay
{
public:
    QCoro::Task<> wait(std::chrono::milliseconds) override { co_return; }
};

// Names of some variety, so that one typed letter keeps part of the list.
QStringList optionTexts(int count = kOptions)
{
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "be", "do", "fu", "gi"};
    QStringList texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString text;
        for (int s = 0, n = i * 7919 + 13; s < 3; ++s, n /= 12) {
            text += QLatin1String(syllables[n % 12]);
        }
        text[0] = text[0].toUpper();
        texts << QStringLiteral("%1 %2").arg(text).arg(i);
    }
    return texts;
}

QList<MovraComboBoxOption<int>> options(const QStringList& texts)
{
    QList<MovraComboBoxOption<int>> list;
    list.reserve(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        list.append({texts[i], i});
    }
    return list;
}

std::shared_ptr<const ToolkitTheme> theme()
{
    static const auto t = std::make_shared<const ToolkitTheme>(QuarroThemeData().forBrightness(Brightness::light));
    return t;
}

// A window as a dialog would hold the field: shown, laid out and painted once.
std::unique_ptr<QWidget> window()
{
    auto w = std::make_unique<QWidget>();
    setWidgetTheme(w.get(), theme());
    w->resize(1400, 900);
    new QVBoxLayout(w.get());
    return w;
}

void reportPaints(benchmark::State& state, long paints)
{
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}

struct Field
{
    EventCounter& counter;
    std::unique_ptr<QWidget> root = window();
    MovraSimpleComboBox<int>* simple = nullptr;

    Field(EventCounter& c, int count) : counter(c)
    {
        MovraSimpleComboBoxParams<int> params;
        params.label = QStringLiteral("Species");
        params.options = options(optionTexts(count));
        params.overlayHeight = 300;
        params.searchDelay = std::make_shared<NoDelay>();
        simple = new MovraSimpleComboBox<int>(params, root.get());
        root->layout()->addWidget(simple);
        static_cast<QVBoxLayout*>(root->layout())->addStretch();
        root->show();
        movra::bench::settle(counter);
    }

    QWidget* editor() const { return simple->comboBox()->inlineTextField()->editor(); }
    bool isOpen() const { return simple->comboBox()->overlayController().isShowing(); }
};

void comboOpenOurs(benchmark::State& state)
{
    EventCounter counter;
    Field field(counter, int(state.range(0)));
    long paints = 0;
    for (auto _ : state) {
        QTest::keyClick(field.editor(), Qt::Key_Down, Qt::AltModifier);
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        if (!field.isOpen()) {
            state.SkipWithError("the overlay did not open");
            break;
        }
        state.PauseTiming();
        QTest::keyClick(field.editor(), Qt::Key_Up, Qt::AltModifier);
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}

// Qt's list at its best for a long list of one-line texts: every row as high as the first.
QListView* uniformList(QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setUniformItemSizes(true);
    return view;
}

// Where our open list shows and how high its rows are, read once from the open field.
struct OpenList
{
    QRect geometry; // in the window's coordinates
    int rowHeight = 0;
};

OpenList ourOpenList(int count)
{
    EventCounter counter;
    Field field(counter, count);
    QTest::keyClick(field.editor(), Qt::Key_Down, Qt::AltModifier);
    movra::bench::settle(counter);
    OpenList open;
    // The rows show in the list's viewport.
    const MovraComboBoxList* list = field.simple->comboBox()->optionList();
    const QRect first = field.simple->comboBox()->shownRowRect(0, 0);
    if (list != nullptr && !first.isEmpty()) {
        const QWidget* viewport = list->viewport();
        open.geometry = QRect(field.root->mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))), viewport->size());
        open.rowHeight = first.height();
    }
    return open;
}

// Every row as high as ours.
class RowHeight final : public QStyledItemDelegate
{
public:
    RowHeight(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }

private:
    int m_height;
};

void comboOpenBaseline(benchmark::State& state)
{
    const OpenList open = ourOpenList(int(state.range(0)));
    if (open.geometry.isEmpty() || open.rowHeight <= 0) {
        state.SkipWithError("our open list was not found");
        return;
    }
    EventCounter counter;
    auto root = window();
    root->show();
    movra::bench::settle(counter);
    QStringListModel model(optionTexts(int(state.range(0))));
    long paints = 0;
    for (auto _ : state) {
        auto* view = uniformList(root.get());
        view->setItemDelegate(new RowHeight(open.rowHeight, view));
        view->setModel(&model);
        view->setGeometry(open.geometry);
        view->raise();
        view->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        state.PauseTiming();
        delete view;
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}

void comboOpenQComboBox(benchmark::State& state)
{
    EventCounter counter;
    auto root = window();
    auto* box = new QComboBox(root.get());
    box->addItems(optionTexts(int(state.range(0))));
    root->layout()->addWidget(box);
    static_cast<QVBoxLayout*>(root->layout())->addStretch();
    root->show();
    movra::bench::settle(counter);
    long paints = 0;
    for (auto _ : state) {
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        state.PauseTiming();
        if (box->view() == nullptr || !box->view()->isVisible()) {
            state.SkipWithError("the popup did not open");
            break;
        }
        box->hidePopup();
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}

void registerOpens()
{
    benchmark::RegisterBenchmark("combo_open_5000_qcombobox/ours", comboOpenOurs)
        ->Arg(kOptions)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("combo_open_5000_qcombobox/baseline", comboOpenQComboBox)
        ->Arg(kOptions)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    for (const int count : kOptionCounts) {
        const std::string slug = "combo_open_" + std::to_string(count);
        benchmark::RegisterBenchmark((slug + "/ours").c_str(), comboOpenOurs)
            ->Arg(count)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((slug + "/baseline").c_str(), comboOpenBaseline)
            ->Arg(count)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void combo_filter_5000_ours(benchmark::State& state)
{
    EventCounter counter;
    Field field(counter, kOptions);
    QTest::keyClick(field.editor(), Qt::Key_Down, Qt::AltModifier);
    movra::bench::settle(counter);
    long paints = 0;
    for (auto _ : state) {
        QTest::keyClick(field.editor(), Qt::Key_K);
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        state.PauseTiming();
        if (field.simple->comboBox()->cubit().state().optionParents.value(0).options.size() >= kOptions) {
            state.SkipWithError("the list was not filtered");
            break;
        }
        QTest::keyClick(field.editor(), Qt::Key_Backspace);
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}
BENCHMARK(combo_filter_5000_ours)->Name("combo_filter_5000/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

void combo_filter_5000_baseline(benchmark::State& state)
{
    EventCounter counter;
    auto root = window();
    QStringListModel model(optionTexts());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    auto* view = uniformList(root.get());
    view->setModel(&proxy);
    root->layout()->addWidget(view);
    root->show();
    movra::bench::settle(counter);
    long paints = 0;
    for (auto _ : state) {
        proxy.setFilterFixedString(QStringLiteral("k"));
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        state.PauseTiming();
        proxy.setFilterFixedString(QString());
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}
BENCHMARK(combo_filter_5000_baseline)->Name("combo_filter_5000/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return movra::bench::runQtBenchmarks(argc, argv, [] {
        ensureDesignResources();
        L10n::load(u"de");
        registerOpens();
    });
}
