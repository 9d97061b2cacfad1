// The whole-application measures are GoogleTest programs whose standard output carries their
// figures alone (one tab-separated line that the summary reads); the harness's own report goes
// with the log on the standard error.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

namespace movra::bench {

// Runs the program's tests and, when they pass, `printFigures`, which returns false when it has
// no figure to print. The offscreen platform is used unless another one is asked for; a measure
// that watches the application itself brings its own kind and hears of it in `started`.
template<class Application = QApplication>
int runMeasure(int argc, char** argv, const std::function<bool()>& printFigures,
               const std::function<void(Application&)>& started = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application application(argc, argv);
    if (started) {
        started(application);
    }
    ::testing::InitGoogleTest(&argc, argv);
    std::fflush(stdout);
    const int output = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    const int failed = RUN_ALL_TESTS();
    std::fflush(stdout);
    ::dup2(output, STDOUT_FILENO);
    ::close(output);
    return failed == 0 && printFigures() ? 0 : 1;
}

} // namespace movra::bench
