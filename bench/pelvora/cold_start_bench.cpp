// Cold start of the whole program to the first frame of the loading page, under the offscreen
// platform: each iteration starts build/pelvora, which loads data/app.so, builds the root element
// and exits once the loading page has been painted. Real time, median of the repetitions.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

void BM_ColdStartToLoadingPageFirstFrame(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("MOVRA_TEST_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    // Nothing listens here: the first frame does not wait for the backend.
    environment.insert(QStringLiteral("MOVRA_TEST_BACKEND_TARGET"), QStringLiteral("127.0.0.1:9"));
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProgram(QStringLiteral(MOVRA_PELVORA_PROGRAM));
        program.start();
        if (!program.waitForFinished(20000) || program.exitCode() != 0
            || !program.readAllStandardOutput().contains("movra: first frame")) {
            state.SkipWithError("pelvora did not reach the loading page's first frame");
            break;
        }
    }
}
BENCHMARK(BM_ColdStartToLoadingPageFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("median", [](const std::vector<double>& v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    })
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
