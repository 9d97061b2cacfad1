// A simple combo box over 5,000 options against plain Qt doing the same work: opening it to its
// first painted frame (a QListView over a QStringListModel, shown and painted) and one typed
// character filtering the list (a QSortFilterProxyModel over the same model).
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/older/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace movra;

namespace {

constexpr int kOptions = 5000;

// Waits for nothing: the search runs at the keystroke, as the measure asks.
class NoDelay final : public AsyncDelay
{
public:
    QCoro::Task<> wait(std::chrono::milliseconds) override { co_return; }
};

// Names of some variety, so that one typed letter keeps part of the list.
QStringList optionTexts()
{
    static const char* const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "be", "do", "fu", "gi"};
    QStringList texts;
    texts.reserve(kOptions);
    for (int i = 0; i < kOptions; ++i) {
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

// What the event loop does between two user actions. Objects handed to deleteLater() outside of
// a running event loop are deleted only on request.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Field
{
    std::unique_ptr<QWidget> root = window();
    MovraSimpleComboBox<int>* simple = nullptr;

    Field()
    {
        MovraSimpleComboBoxParams<int> params;
        params.label = QStringLiteral("Species");
        params.options = options(optionTexts());
        params.overlayHeight = 300;
        params.searchDelay = std::make_shared<NoDelay>();
        simple = new MovraSimpleComboBox<int>(params, root.get());
        root->layout()->addWidget(simple);
        static_cast<QVBoxLayout*>(root->layout())->addStretch();
        root->show();
        settle();
    }

    QWidget* editor() const { return simple->comboBox()->inlineTextField()->editor(); }
    bool isOpen() const { return simple->comboBox()->overlayController().isShowing(); }
};

void combo_open_5000_ours(benchmark::State& state)
{
    Field field;
    for (auto _ : state) {
        QTest::keyClick(field.editor(), Qt::Key_Down, Qt::AltModifier);
        QApplication::processEvents();
        if (!field.isOpen()) {
            state.SkipWithError("the overlay did not open");
            break;
        }
        state.PauseTiming();
        QTest::keyClick(field.editor(), Qt::Key_Up, Qt::AltModifier);
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(combo_open_5000_ours)->Name("combo_open_5000/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

void combo_open_5000_baseline(benchmark::State& state)
{
    auto root = window();
    root->show();
    settle();
    QStringListModel model(optionTexts());
    for (auto _ : state) {
        auto* view = new QListView(root.get());
        view->setModel(&model);
        root->layout()->addWidget(view);
        view->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(view->visualRect(model.index(0)));
        state.PauseTiming();
        delete view;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(combo_open_5000_baseline)->Name("combo_open_5000/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

void combo_filter_5000_ours(benchmark::State& state)
{
    Field field;
    QTest::keyClick(field.editor(), Qt::Key_Down, Qt::AltModifier);
    settle();
    for (auto _ : state) {
        QTest::keyClick(field.editor(), Qt::Key_K);
        QApplication::processEvents();
        state.PauseTiming();
        if (field.simple->comboBox()->cubit().state().optionParents.value(0).options.size() >= kOptions) {
            state.SkipWithError("the list was not filtered");
            break;
        }
        QTest::keyClick(field.editor(), Qt::Key_Backspace);
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(combo_filter_5000_ours)->Name("combo_filter_5000/ours")->UseRealTime()->Unit(benchmark::kMillisecond);

void combo_filter_5000_baseline(benchmark::State& state)
{
    auto root = window();
    QStringListModel model(optionTexts());
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    auto* view = new QListView(root.get());
    view->setModel(&proxy);
    root->layout()->addWidget(view);
    root->show();
    settle();
    for (auto _ : state) {
        proxy.setFilterFixedString(QStringLiteral("k"));
        QApplication::processEvents();
        state.PauseTiming();
        proxy.setFilterFixedString(QString());
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(combo_filter_5000_baseline)->Name("combo_filter_5000/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ensureDesignResources();
    L10n::load(u"de");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
