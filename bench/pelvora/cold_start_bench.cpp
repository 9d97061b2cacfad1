// Cold start of the whole program to the first frame of the loading page, under the offscreen
// platform: each iteration starts build/pelvora, which loads data/app.so, paints the window bar
// and the loading page and reports that first frame on its standard output (the clock stops there;
// the program then opens the application part data/app_main.so, which takes the window over, and
// ends). The baseline is a plain Qt Widgets program that shows one window, started
// the same way. Runs alternate between the two so that both see the machine in the same state;
// real time, median of the repetitions.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// `startsApplication`: the run must also report that the application part started after the
// first frame (a start that paints and then fails does not count).
void coldStart(benchmark::State& state, const char* program, bool startsApplication)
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
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(QString::fromUtf8(program));
        process.start();
        // The clock stops at the first frame; ending the program is not part of the start.
        QByteArray output;
        while (!output.contains("movra: first frame") && process.waitForReadyRead(20000)) {
            output += process.readAllStandardOutput();
        }
        state.PauseTiming();
        const bool finished = process.waitForFinished(20000);
        output += process.readAllStandardOutput();
        state.ResumeTiming();
        if (startsApplication && !output.contains("movra: application started")) {
            state.SkipWithError("the application part did not start after the first frame");
            break;
        }
        if (!output.contains("movra: first frame") || !finished || process.exitCode() != 0) {
            state.SkipWithError("the program did not reach its first frame");
            break;
        }
    }
}

void BM_ColdStartOurs(benchmark::State& state)
{
    coldStart(state, MOVRA_PELVORA_PROGRAM, true);
}

void BM_ColdStartBaseline(benchmark::State& state)
{
    coldStart(state, MOVRA_PLAIN_WINDOW_PROGRAM, false);
}

} // namespace

int main(int argc, char** argv)
{
    // Interleaved: ours, baseline, ours, … each one run of one iteration, 9 of each.
    for (int i = 0; i < 9; ++i) {
        benchmark::RegisterBenchmark("cold_start/ours", BM_ColdStartOurs)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
        benchmark::RegisterBenchmark("cold_start/baseline", BM_ColdStartBaseline)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
