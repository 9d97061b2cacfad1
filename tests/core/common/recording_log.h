/*
 * Test doubles that keep in memory what the code under test reports, so a test can assert on it
 * afterwards. The crash-reporting client appends each call to a public list in call order. The
 * scoped log swaps the process-wide logger for one that writes into a list shared with the object.
 */
#pragma once

#include "core/common/logging/log.h"

#include <QList>

#include <memory>

namespace movra::testing {

// A crash-reporting client that remembers every call.
class RecordingCrashReportingClient : public CrashReportingClient
{
public:
    struct Exception
    {
        ErrorPtr exception;
        std::optional<QString> stackTrace;
        QMap<QString, QString> hint;
        CrashReportingLevel level;
    };
    struct Message
    {
        QString message;
        CrashReportingLevel level;
    };

    void captureException(const ErrorPtr& exception, const std::optional<QString>& stackTrace,
                          const QMap<QString, QString>& hint, CrashReportingLevel level) override
    {
        exceptions.append({exception, stackTrace, hint, level});
    }
    void captureMessage(const QString& message, CrashReportingLevel level) override
    {
        messages.append({message, level});
        // The message is already in `messages` when the callback runs, so the callback may inspect
        // the list. An empty std::function would throw when called, hence the check.
        if (onMessage) {
            onMessage(message);
        }
    }
    void addNavigationBreadcrumb(const QString& from, const QString& to) override { breadcrumbs.append({from, to}); }

    QList<Exception> exceptions;
    QList<Message> messages;
    QList<std::pair<QString, QString>> breadcrumbs;
    std::function<void(const QString&)> onMessage;
};

// Installs a developer logger that records into `records` for the lifetime of the
// object, then restores a default logger.
class ScopedRecordingLog
{
public:
    ScopedRecordingLog() : m_records(std::make_shared<QList<DeveloperLogRecord>>())
    {
        // The logger's callback holds its own shared pointer, not `this`, so the list stays valid
        // even if the logger outlives this object.
        auto records = m_records;
        LoggerConfig::instance().setLogger(
            std::make_shared<DevLogger>([records](const DeveloperLogRecord& r) { records->append(r); }));
    }
    ~ScopedRecordingLog() { LoggerConfig::instance().setLogger(nullptr); }
    // A copy's destructor would reset the global logger while the first object still expects to
    // record.
    ScopedRecordingLog(const ScopedRecordingLog&) = delete;
    ScopedRecordingLog& operator=(const ScopedRecordingLog&) = delete;

    const QList<DeveloperLogRecord>& records() const { return *m_records; }

private:
    std::shared_ptr<QList<DeveloperLogRecord>> m_records;
};

} // namespace movra::testing
