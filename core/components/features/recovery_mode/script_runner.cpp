#include "core/components/features/recovery_mode/script_runner.h"

#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

#include <memory>

namespace movra {

ProcessScriptRunner::ProcessScriptRunner(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

QCoro::Task<ScriptRunResult> ProcessScriptRunner::run(ScriptCommand command)
{
    // A program that does not exist is known at once; starting it would only report that after
    // the start's time limit.
    const QString program = QStandardPaths::findExecutable(command.program);
    if (program.isEmpty()) {
        co_return ScriptRunResult{ScriptRunResult::Outcome::failedToStart, -1};
    }
    auto process = std::make_unique<QProcess>();
    // The output is not used; it must not fill a pipe and stall the program.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    const bool started = co_await qCoro(*process).start(program, command.arguments, QIODevice::ReadOnly,
                                                            std::chrono::seconds(10));
    if (!started) {
        co_return ScriptRunResult{ScriptRunResult::Outcome::failedToStart, -1};
    }
    const bool finished = co_await qCoro(*process).waitForFinished(m_timeout);
    if (!finished) {
        process->kill();
        co_await qCoro(*process).waitForFinished(std::chrono::seconds(5));
        co_return ScriptRunResult{ScriptRunResult::Outcome::timedOut, -1};
    }
    if (process->exitStatus() == QProcess::CrashExit) {
        co_return ScriptRunResult{ScriptRunResult::Outcome::crashed, process->exitCode()};
    }
    co_return ScriptRunResult{ScriptRunResult::Outcome::finished, process->exitCode()};
}

} // namespace movra
