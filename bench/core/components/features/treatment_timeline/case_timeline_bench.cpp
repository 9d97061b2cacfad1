// Opening a case with 200 treatments to its settled timeline: the treatment timeline page opened
// for the case, read from an in-memory source that answers at once (the backend's time is not
// counted), in a window of 1440 × 900 (a large display, with the Ombrix side panel). The clock
// stops at the settled frame: the list is shown and the event loop has gone idle with no paint,
// layout or queued call pending (bench/support/settled_frame.h). The baseline is a QListView
// with uniform rows over 200 rows of the same texts (each treatment's title and day), shown in
// the same window to its settled frame.
#include "bench/support/qt_bench_main.h"
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/treatment_timeline/medical_treatments_page.h"
#include "core/components/features/treatment_timeline/treatments_scroll_controller.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/recording_error_box.h"
#include "testing/fakes/test_change_stream.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"
#include "tests/core/components/features/treatment_timeline/ombrix_test_data.h"
#include "bench/support/settled_frame.h"

#include <QApplication>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace movra;
using namespace movra::timeline_testing;
using movra::bench::EventCounter;

namespace {

constexpr int kTreatments = 200;
const QString kCase = QStringLiteral("c1");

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
    auto* layout = new QVBoxLayout(w.get());
    layout->setContentsMargins(0, 0, 0, 0);
    return w;
}

QString dayText(const DateTime& date)
{
    return date.toUtc().date().toString(Qt::ISODate);
}

// Four treatments a day over 50 days, all of one case.
QList<MedicalTreatment> treatments()
{
    QList<MedicalTreatment> list;
    for (int i = 0; i < kTreatments; ++i) {
        const QDate day = QDate(2026, 1, 1).addDays(i / 4);
        list << treatment(QStringLiteral("t%1").arg(i), kCase,
                          DateTime::utc(day.year(), day.month(), day.day(), 8 + (i % 4) * 3));
    }
    return list;
}

std::shared_ptr<FakeTimelineSource> caseSource()
{
    auto source = std::make_shared<FakeTimelineSource>();
    MedicalCase c = medicalCase(kCase);
    c.medicalCaseDateUtc = DateTime::utc(2026, 1, 1, 7);
    source->addCase(c);
    for (const MedicalTreatment& t : treatments()) {
        source->addEntry(t);
        source->addTreatment(t, c);
    }
    return source;
}

void reportPaints(benchmark::State& state, long paints)
{
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}

void BM_CaseTimelineOurs(benchmark::State& state)
{
    EventCounter counter;
    const auto source = caseSource();
    const auto labData = labDataWithAnEmptyHistory();
    const auto care = careWithATreatment();
    const auto errorBox = std::make_shared<movra::testing::RecordingErrorBox>();
    movra::testing::TestChangeStream changes;
    long paints = 0;
    for (auto _ : state) {
        auto w = window();
        ProviderScope::of(w.get())->provide<LabDataRepository>(labData);
        ProviderScope::of(w.get())->provide<MedicalCareRepository>(care);
        ProviderScope::of(w.get())->provide<ErrorMessageBoxPresenter>(errorBox);
        TreatmentsScrollController scrollController;
        MedicalTreatmentsPageOptions options;
        options.medicalCaseId = MedicalCaseId(kCase);
        options.source = source;
        options.changeStream = &changes;
        options.dayText = &dayText;
        options.scrollController = &scrollController;
        auto* page = new MedicalTreatmentsPage(std::move(options));
        w->layout()->addWidget(page);
        w->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        if (page->view()->display() != MedicalTreatmentsView::Display::list) {
            state.SkipWithError("the timeline did not show its list");
            break;
        }
        state.PauseTiming();
        w.reset();
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_CaseTimelineOurs)->Name("case_timeline_200/ours")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaseTimelineBaseline(benchmark::State& state)
{
    EventCounter counter;
    const QList<MedicalTreatment> list = treatments();
    long paints = 0;
    for (auto _ : state) {
        auto w = window();
        auto* view = new QListView;
        view->setUniformItemSizes(true);
        auto* model = new QStandardItemModel(view);
        for (const MedicalTreatment& t : list) {
            auto* item = new QStandardItem(t.reason + QLatin1Char('\n') + dayText(t.treatmentDateUtc));
            item->setEditable(false);
            model->appendRow(item);
        }
        view->setModel(model);
        w->layout()->addWidget(view);
        w->show();
        if (!movra::bench::settleTimed(state, counter, &paints)) {
            break;
        }
        state.PauseTiming();
        w.reset();
        movra::bench::settle(counter);
        state.ResumeTiming();
    }
    reportPaints(state, paints);
}
BENCHMARK(BM_CaseTimelineBaseline)->Name("case_timeline_200/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return movra::bench::runQtBenchmarks(argc, argv, [] {
        ensureDesignResources();
        L10n::load(u"en");
    });
}
