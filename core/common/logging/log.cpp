/*
 * Takes records from the level helpers and from the crash-reporting client's diagnostics and
 * passes them through logRecord, which asks LoggerConfig for the current logger, checks its
 * threshold, fills in a missing name and calls the logger's virtual log. AppLogger hands the
 * record to the crash-reporting client, while DevLogger overrides that step and gives it to a
 * sink, standard error by default. The per-thread flag g_logging marks a record in progress. The
 * threshold is checked in logRecord, so calling a logger's log directly bypasses it.
 */
#include "core/common/logging/log.h"

#include <QByteArray>

#include <cstdio>

namespace movra {

// AppLogger::accepts compares these numbers, so they must rise with the enumerators: under a
// threshold of error (1000) a warning (900) is dropped and a fatal (1200) passes.
int severity(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return 700;
    case LogLevel::info: return 800;
    case LogLevel::warning: return 900;
    case LogLevel::error: return 1000;
    case LogLevel::fatal: return 1200;
    }
    // Reached only by a value outside the enumerators, which then counts as debug.
    return 700;
}

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return QStringLiteral("DEBUG");
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::warning: return QStringLiteral("WARNING");
    case LogLevel::error: return QStringLiteral("ERROR");
    case LogLevel::fatal: return QStringLiteral("FATAL");
    }
    return QStringLiteral("DEBUG");
}

namespace {

CrashReportingLevel crashLevelOf(LogLevel level)
{
    switch (level) {
    case LogLevel::fatal: return CrashReportingLevel::fatal;
    case LogLevel::error: return CrashReportingLevel::error;
    case LogLevel::warning: return CrashReportingLevel::warning;
    case LogLevel::info: return CrashReportingLevel::info;
    case LogLevel::debug: break;
    }
    return CrashReportingLevel::debug;
}

LogLevel logLevelOf(CrashReportingLevel level)
{
    switch (level) {
    case CrashReportingLevel::fatal: return LogLevel::fatal;
    case CrashReportingLevel::error: return LogLevel::error;
    case CrashReportingLevel::warning: return LogLevel::warning;
    case CrashReportingLevel::info: return LogLevel::info;
    case CrashReportingLevel::debug: break;
    }
    return LogLevel::debug;
}

// Set while a record is being written. The crash-reporting client reports its own
// diagnostics back through crashReportingLog; without this a failing capture could
// log, capture, fail and log again forever.
thread_local bool g_logging = false;

} // namespace

void writeDeveloperLogToStderr(const DeveloperLogRecord& record)
{
    QString line = QStringLiteral("[%1] %2 (%3): %4")
                       .arg(record.time.toString(Qt::ISODateWithMs), record.name)
                       .arg(record.level)
                       .arg(record.message);
    if (record.error) {
        line += QStringLiteral(" | error: ") + record.error->toString();
    }
    if (record.stackTrace) {
        line += QStringLiteral("\n") + *record.stackTrace;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

AppLogger::AppLogger(LogLevel threshold, std::shared_ptr<CrashReportingClient> client)
    : m_threshold(threshold)
    , m_client(std::move(client))
{
}

void AppLogger::log(const QString& message, const ErrorPtr& error, LogLevel level, const QString& /*name*/,
                    const std::optional<QString>& stackTrace)
{
    // Without a client the record is dropped silently, with no fallback to standard error.
    if (!m_client) {
        return;
    }
    const CrashReportingLevel crashLevel = crashLevelOf(level);
    // The text of an error or fatal travels in the hint, since captureException has no message
    // parameter; error may be null here. The other path sends only the message and level.
    if (level == LogLevel::error || level == LogLevel::fatal) {
        m_client->captureException(error, stackTrace, {{QStringLiteral("message"), message}}, crashLevel);
    } else {
        m_client->captureMessage(message, crashLevel);
    }
}

// An empty sink would throw std::bad_function_call on each record, and logRecord would swallow it,
// so the standard error writer takes its place. The base gets no client because log is overridden.
DevLogger::DevLogger(DeveloperLogSink sink)
    : AppLogger(LogLevel::debug, nullptr)
    , m_sink(sink ? std::move(sink) : DeveloperLogSink(writeDeveloperLogToStderr))
{
}

void DevLogger::log(const QString& message, const ErrorPtr& error, LogLevel level, const QString& name,
                    const std::optional<QString>& stackTrace)
{
    m_sink(DeveloperLogRecord{message, QDateTime::currentDateTime(), severity(level), name, error, stackTrace});
}

// The comparison is exact and case-sensitive: "PROD" falls through to DevLogger, and the client
// goes unused.
std::shared_ptr<AppLogger> makeLoggerForEnvironment(QStringView environment,
                                                    std::shared_ptr<CrashReportingClient> client)
{
    if (environment == u"prod") {
        return std::make_shared<ProdLogger>(std::move(client));
    }
    if (environment == u"staging") {
        return std::make_shared<StagingLogger>(std::move(client));
    }
    if (environment == u"integration") {
        return std::make_shared<IntegrationLogger>(std::move(client));
    }
    return std::make_shared<DevLogger>();
}

LoggerConfig& LoggerConfig::instance()
{
    static LoggerConfig config;
    return config;
}

void LoggerConfig::setLogger(std::shared_ptr<AppLogger> logger)
{
    m_logger = std::move(logger);
}

std::shared_ptr<AppLogger> LoggerConfig::logger()
{
    // Also true after setLogger was given null, so callers never receive a null pointer.
    if (!m_logger) {
        m_logger = std::make_shared<DevLogger>();
    }
    return m_logger;
}

void logRecord(LogLevel level, const QString& message, const ErrorPtr& error, const std::optional<QString>& name,
               const std::optional<QString>& stackTrace)
{
    // Keep the logger alive for the whole record even if a callee replaces it.
    const std::shared_ptr<AppLogger> logger = LoggerConfig::instance().logger();
    // Checked before the re-entry test, so a nested record below the threshold is dropped too.
    if (!logger->accepts(level)) {
        return;
    }
    const QString recordName = name.value_or(logLevelName(level));
    if (g_logging) {
        // Re-entered from inside the output step: write it locally instead.
        writeDeveloperLogToStderr(
            DeveloperLogRecord{message, QDateTime::currentDateTime(), severity(level), recordName, error, stackTrace});
        return;
    }
    g_logging = true;
    try {
        logger->log(message, error, level, recordName, stackTrace);
    } catch (...) {
        // A logging back end must never take the caller down with it.
    }
    // Reached after an exception as well, because the catch above swallows it; a flag left set
    // would send this thread's later records to standard error only.
    g_logging = false;
}

void logDebug(const QString& message, const std::optional<QString>& name)
{
    logRecord(LogLevel::debug, message, nullptr, name);
}

void logInfo(const QString& message, const std::optional<QString>& name)
{
    logRecord(LogLevel::info, message, nullptr, name);
}

void logWarning(const QString& message, const std::optional<QString>& name)
{
    logRecord(LogLevel::warning, message, nullptr, name);
}

void logError(const QString& message, const ErrorPtr& error, const std::optional<QString>& name,
              const std::optional<QString>& stackTrace)
{
    logRecord(LogLevel::error, message, error, name, stackTrace);
}

// Going through logRecord gives the client's diagnostics the same threshold and re-entry check:
// one raised during a capture on the same thread ends on standard error instead of starting
// another capture.
void crashReportingLog(CrashReportingLevel level, const QString& message, const std::optional<QString>& loggerName,
                       const ErrorPtr& exception, const std::optional<QString>& stackTrace)
{
    logRecord(logLevelOf(level), message, exception, loggerName, stackTrace);
}

} // namespace movra
