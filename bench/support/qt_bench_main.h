// The programs of the benchmarks run in an application on the offscreen platform; these are
// their two kinds of main.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace movra::bench {

// Google Benchmark programs: `prepare` runs once the application exists (design resources,
// the texts' language, benchmarks registered at run time).
inline int runQtBenchmarks(int argc, char** argv, const std::function<void()>& prepare)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (prepare) {
        prepare();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace movra::bench
