// The customers page of a large practice: 10,000 customers, each with one animal, answered at
// once by in-memory repositories. The page is scrolled through all its pages first (not timed);
// then one wheel step is timed to the settled frame (the event loop idle with no paint, layout or
// queued call pending: bench/support/settled_frame.h), against a QListView with uniform rows over
// 10,000 rows holding one icon and the texts an entry shows (the customer's name, its animal's
// name), turned by the same wheel step. Both in a window of 1440 × 900.
#include "bench/support/qt_bench_main.h"
#include "core/components/features/customers/customers_page.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "bench/support/settled_frame.h"
#include "tests/core/components/features/customers/customer_test_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <memory>

// Under callgrind (`valgrind --tool=callgrind --instr-atstart=no`) only the timed steps are
// counted, each side in a dump of its own; elsewhere these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MOVRA_COUNT_FROM_HERE()                                                                                        \
    do {                                                                                                               \
        CALLGRIND_START_INSTRUMENTATION;                                                                               \
        CALLGRIND_ZERO_STATS;                                                                                          \
    } while (0)
#define MOVRA_COUNT_UNTIL_HERE(name)                                                                                   \
    do {                                                                                                               \
        CALLGRIND_DUMP_STATS_AT(name);                                                                                 \
        CALLGRIND_STOP_INSTRUMENTATION;                                                                                \
    } while (0)
#else
#define MOVRA_COUNT_FROM_HERE()
#define MOVRA_COUNT_UNTIL_HERE(name)
#endif

using namespace movra;
using namespace movra::testing_customers;

namespace {

constexpr int kCustomers = 10000;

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

// Resident memory of this process in MB.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

// A turn of the event loop: what is posted, and the widgets given up (processEvents alone leaves
// deleteLater to a running event loop, which a benchmark has not).
void turn()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One notch of a mouse wheel, down, over the middle of `viewport`.
void wheelStep(QWidget* viewport)
{
    const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// The scrolling list of the page (the paged list's scroll area), once it shows.
QAbstractScrollArea* listArea(QWidget& root)
{
    for (auto* area : root.findChildren<QAbstractScrollArea*>()) {
        if (area->objectName().startsWith(QStringLiteral("PaginatedListView"))) {
            return area;
        }
    }
    return nullptr;
}

void BM_CustomersScrollOurs(benchmark::State& state)
{
    auto owners = std::make_shared<ScriptedOwners>();
    auto patients = std::make_shared<ScriptedPatients>();
    for (int i = 0; i < kCustomers; ++i) {
        const QString id = QStringLiteral("o-%1").arg(i);
        const QString animal = QStringLiteral("a-%1").arg(i);
        owners->all << PatientOwnerId(id);
        owners->reads.add(
            id, Result<PatientOwnerPtr>::success(owner(id, {animalId(animal)}, QStringLiteral("Novak %1").arg(i))));
        patients->reads.add(animal, Result<PatientPtr>::success(movra::testing_customers::animal(animal)));
    }
    const double before = residentMegabytes();
    CustomersDependencies dependencies;
    dependencies.patientOwners = owners;
    dependencies.patients = patients;
    dependencies.search = std::make_shared<ScriptedSearch>();
    auto w = window();
    auto* page = new CustomersPage(dependencies, CustomersNavigation{});
    w->layout()->addWidget(page);
    w->show();
    // Through every page to the end, as a user scrolling down would (capped: the figure of a
    // list that cannot get there in time is the one of the customers it holds by then).
    QElapsedTimer loading;
    loading.start();
    while (loading.elapsed() < 120000) {
        turn();
        const auto& s = page->bloc()->state();
        if (!s.isLoading && !s.hasNextPage && s.results.size() >= kCustomers) {
            break;
        }
        if (QAbstractScrollArea* area = listArea(*w)) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
    }
    state.counters["customers_loaded"] = double(page->bloc()->state().results.size());
    // What the page holds at the end of the list, above what the process held before it.
    state.counters["rss_page_mb"] = residentMegabytes() - before;
    QAbstractScrollArea* area = listArea(*w);
    if (!area) {
        state.SkipWithError("the customers list did not show");
        return;
    }
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    turn();
    // What one entry costs: the widgets it is made of.
    if (QWidget* entry = w->findChild<QWidget*>(QStringLiteral("customerListItem"))) {
        state.counters["widgets_per_entry"] = double(entry->findChildren<QWidget*>().size() + 1);
    }
    movra::bench::EventCounter counter;
    movra::bench::settle(counter);
    long paints = 0;
    MOVRA_COUNT_FROM_HERE();
    for (auto _ : state) {
        wheelStep(area->viewport());
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
    }
    MOVRA_COUNT_UNTIL_HERE("customers_scroll/ours");
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CustomersScrollOurs)->Name("customers_scroll/ours")->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CustomersScrollBaseline(benchmark::State& state)
{
    auto w = window();
    auto* view = new QListView;
    view->setUniformItemSizes(true);
    auto* model = new QStandardItemModel(view);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    for (int i = 0; i < kCustomers; ++i) {
        auto* item = new QStandardItem(icon, QStringLiteral("Jana Novak %1\nBello").arg(i));
        item->setEditable(false);
        model->appendRow(item);
    }
    view->setModel(model);
    w->layout()->addWidget(view);
    w->show();
    QApplication::processEvents();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    movra::bench::EventCounter counter;
    movra::bench::settle(counter);
    long paints = 0;
    MOVRA_COUNT_FROM_HERE();
    for (auto _ : state) {
        wheelStep(view->viewport());
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
    }
    MOVRA_COUNT_UNTIL_HERE("customers_scroll/baseline");
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CustomersScrollBaseline)
    ->Name("customers_scroll/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return movra::bench::runQtBenchmarks(argc, argv, [] {
        ensureDesignResources();
        L10n::load(u"en");
    });
}
