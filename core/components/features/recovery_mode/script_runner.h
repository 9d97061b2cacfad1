#pragma once

#include "core/components/features/recovery_mode/recovery_mode_script.h"

#include <QProcessEnvironment>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace movra {

// How a run ended.
struct ScriptRunResult
{
    enum class Outcome { finished, failedToStart, crashed, timedOut };
    Outcome outcome = Outcome::finished;
    int exitCode = 0;

    bool succeeded() const { return outcome == Outcome::finished && exitCode == 0; }
    bool operator==(const ScriptRunResult&) const = default;
};

// Where a script's program lies: an absolute path stays as it is; "powershell.exe" (the program
// of the shipped scripts, in any letter case) is the one in the system's own folder
// `systemFolder` (empty: not found); any other name is not looked up. Never through PATH, where
// anyone may put a folder of their own in front. Empty when there is no such program to run.
QString resolveScriptProgram(const QString& program, const QString& systemFolder);

// The operating system's own program folder (System32 on Windows); empty elsewhere.
QString systemProgramFolder();

// The environment a script runs in: only what the system's own programs need from `from`
// (the system's folders, the temporary folder, the machine's name), and a PATH of the system's
// program folder `systemFolder` alone. Nothing else of the application's environment (a key,
// a token, a folder the user put in front of PATH) reaches the script.
QProcessEnvironment scriptEnvironment(const QProcessEnvironment& from, const QString& systemFolder);

// Runs a program with its arguments, never through a shell.
class ScriptRunner
{
public:
    virtual ~ScriptRunner() = default;
    virtual QCoro::Task<ScriptRunResult> run(ScriptCommand command) = 0;
};

// A QProcess per run; a run that takes longer than `timeout` is killed.
class ProcessScriptRunner final : public ScriptRunner
{
public:
    explicit ProcessScriptRunner(std::chrono::milliseconds timeout = std::chrono::minutes(10));
    QCoro::Task<ScriptRunResult> run(ScriptCommand command) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace movra
