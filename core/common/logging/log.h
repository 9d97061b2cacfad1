#pragma once

#include "core/common/error_object.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// Severity order matters: a logger drops every record below its threshold.
enum class LogLevel { debug, info, warning, error, fatal };

// 700, 800, 900, 1000, 1200.
int severity(LogLevel level);
// "DEBUG", "INFO", "WARNING", "ERROR", "FATAL": the name of a record logged without one.
QString logLevelName(LogLevel level);

// The levels of the crash-reporting service.
enum class CrashReportingLevel { debug, info, warning, error, fatal };

// What the loggers need of the crash-reporting service. The production client and a
// recording fake implement it.
class CrashReportingClient
{
public:
    virtual ~CrashReportingClient() = default;
    // `hint` holds the log message under "message"; `level` is the scope's level for
    // this one capture.
    virtual void captureException(const ErrorPtr& exception, const std::optional<QString>& stackTrace,
                                  const QMap<QString, QString>& hint, CrashReportingLevel level) = 0;
    virtual void captureMessage(const QString& message, CrashReportingLevel level) = 0;
    virtual void addNavigationBreadcrumb(const QString& from, const QString& to) = 0;
};

// One record of the developer log.
struct DeveloperLogRecord
{
    QString message;
    QDateTime time;
    int level = 0; // numeric severity
    QString name;
    ErrorPtr error;
    std::optional<QString> stackTrace;
};

using DeveloperLogSink = std::function<void(const DeveloperLogRecord&)>;

// Writes one line per record to standard error.
void writeDeveloperLogToStderr(const DeveloperLogRecord& record);

// Base of the loggers: drops records below its threshold and sends the rest to the
// crash-reporting service (errors and fatals as exceptions, the rest as messages).
class AppLogger
{
public:
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;
    virtual ~AppLogger() = default;

    LogLevel threshold() const { return m_threshold; }
    bool accepts(LogLevel level) const { return severity(level) >= severity(m_threshold); }

    // Output step of a record that passed the threshold; `name` is never empty here.
    virtual void log(const QString& message, const ErrorPtr& error, LogLevel level, const QString& name,
                     const std::optional<QString>& stackTrace);

protected:
    AppLogger(LogLevel threshold, std::shared_ptr<CrashReportingClient> client);

private:
    LogLevel m_threshold;
    std::shared_ptr<CrashReportingClient> m_client;
};

// "dev" and "stresstest": everything goes to the developer log, nothing to the service.
class DevLogger final : public AppLogger
{
public:
    explicit DevLogger(DeveloperLogSink sink = writeDeveloperLogToStderr);
    void log(const QString& message, const ErrorPtr& error, LogLevel level, const QString& name,
             const std::optional<QString>& stackTrace) override;

private:
    DeveloperLogSink m_sink;
};

class IntegrationLogger final : public AppLogger
{
public:
    explicit IntegrationLogger(std::shared_ptr<CrashReportingClient> client)
        : AppLogger(LogLevel::info, std::move(client))
    {
    }
};

class StagingLogger final : public AppLogger
{
public:
    explicit StagingLogger(std::shared_ptr<CrashReportingClient> client)
        : AppLogger(LogLevel::warning, std::move(client))
    {
    }
};

class ProdLogger final : public AppLogger
{
public:
    explicit ProdLogger(std::shared_ptr<CrashReportingClient> client) : AppLogger(LogLevel::error, std::move(client)) {}
};

// The logger of a build environment: "prod", "staging", "integration"; anything else
// (i.e. "dev" and "stresstest") gets the developer logger.
std::shared_ptr<AppLogger> makeLoggerForEnvironment(QStringView environment,
                                                    std::shared_ptr<CrashReportingClient> client);

// Holds the process-wide logger. Start-up sets it before anything is logged; until
// then records go to a developer logger on standard error so nothing is lost.
class LoggerConfig
{
public:
    static LoggerConfig& instance();

    void setLogger(std::shared_ptr<AppLogger> logger);
    std::shared_ptr<AppLogger> logger();

private:
    LoggerConfig() = default;
    std::shared_ptr<AppLogger> m_logger;
};

// The one logging interface. `name` labels the source; without one the level's
// name in capitals is used.
void logDebug(const QString& message, const std::optional<QString>& name = std::nullopt);
void logInfo(const QString& message, const std::optional<QString>& name = std::nullopt);
void logWarning(const QString& message, const std::optional<QString>& name = std::nullopt);
void logError(const QString& message, const ErrorPtr& error, const std::optional<QString>& name = std::nullopt,
              const std::optional<QString>& stackTrace = std::nullopt);
void logRecord(LogLevel level, const QString& message, const ErrorPtr& error = nullptr,
               const std::optional<QString>& name = std::nullopt,
               const std::optional<QString>& stackTrace = std::nullopt);

// Installed into the crash-reporting client as its diagnostic-log callback.
void crashReportingLog(CrashReportingLevel level, const QString& message,
                       const std::optional<QString>& loggerName = std::nullopt, const ErrorPtr& exception = nullptr,
                       const std::optional<QString>& stackTrace = std::nullopt);

} // namespace movra
