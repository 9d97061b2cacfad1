#include "core/components/features/recovery_mode/script_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <qcoro/qcoroprocess.h>

#include <memory>

namespace movra {

QString resolveScriptProgram(const QString& program, const QString& systemFolder)
{
    if (program.compare(QLatin1String("powershell.exe"), Qt::CaseInsensitive) == 0) {
        if (systemFolder.isEmpty()) {
            return QString();
        }
        return QDir::cleanPath(systemFolder + QStringLiteral("/WindowsPowerShell/v1.0/powershell.exe"));
    }
    if (QDir::isAbsolutePath(program) && !program.startsWith(QLatin1String("//")) &&
        !program.startsWith(QLatin1String("\\\\"))) {
        return QDir::cleanPath(program);
    }
    return QString();
}

QString systemProgramFolder()
{
#ifdef Q_OS_WIN
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return QString();
    }
    return QDir::fromNativeSeparators(QString::fromWCharArray(folder, int(length)));
#else
    return QString();
#endif
}

QProcessEnvironment scriptEnvironment(const QProcessEnvironment& from, const QString& systemFolder)
{
    static const char* const kept[] = {"SystemRoot",
                                       "windir",
                                       "SystemDrive",
                                       "ProgramData",
                                       "ProgramFiles",
                                       "ProgramFiles(x86)",
                                       "CommonProgramFiles",
                                       "COMPUTERNAME",
                                       "PATHEXT",
                                       "TEMP",
                                       "TMP",
                                       "LANG",
                                       "TZ"};
    QProcessEnvironment environment;
    for (const char* name : kept) {
        const QString key = QString::fromLatin1(name);
        if (from.contains(key)) {
            environment.insert(key, from.value(key));
        }
    }
#ifdef Q_OS_WIN
    const QString path = systemFolder.isEmpty()
                             ? QString()
                             : QDir::toNativeSeparators(systemFolder) + QLatin1Char(';') +
                                   QDir::toNativeSeparators(systemFolder + QStringLiteral("/WindowsPowerShell/v1.0"));
#else
    const QString path = systemFolder.isEmpty() ? QStringLiteral("/usr/bin:/bin") : systemFolder;
#endif
    if (!path.isEmpty()) {
        environment.insert(QStringLiteral("PATH"), path);
    }
    return environment;
}

ProcessScriptRunner::ProcessScriptRunner(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

QCoro::Task<ScriptRunResult> ProcessScriptRunner::run(ScriptCommand command)
{
    // A program that does not exist is known at once; starting it would only report that after
    // the start's time limit.
    const QString program = resolveScriptProgram(command.program, systemProgramFolder());
    const QFileInfo file(program);
    if (program.isEmpty() || !file.isFile() || !file.isExecutable()) {
        co_return ScriptRunResult{ScriptRunResult::Outcome::failedToStart, -1};
    }
    auto process = std::make_unique<QProcess>();
    // The output is not used; it must not fill a pipe and stall the program.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessEnvironment(scriptEnvironment(QProcessEnvironment::systemEnvironment(), systemProgramFolder()));
    const bool started =
        co_await qCoro(*process).start(program, command.arguments, QIODevice::ReadOnly, std::chrono::seconds(10));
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
