/*
 * Keeps entries in a hash and answers without ever suspending, with switches that make the
 * operations fail on demand. The errors are thrown inside coroutines, so a caller meets them when
 * it awaits the task, as with a store that really waits. setEntry() and entry() go straight to the
 * hash, past the switches and the read counter.
 */
#pragma once

#include "core/authentication/previous_accounts/secure_store.h"

#include <QHash>
#include <QString>

namespace movra {

// A secure store in memory, for tests and for builds without a secret
// service. Can be told to fail, like a locked or missing store.
class InMemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted before the failure check, so refused reads and reads of missing keys count too.
        ++m_reads;
        failIfAsked();
        if (!m_entries.contains(key)) {
            co_return std::nullopt;
        }
        co_return m_entries.value(key);
    }

    QCoro::Task<> write(QString key, QString value) override
    {
        failIfAsked();
        // Refuses before the insert, so the previous value survives a failed write. Reads and
        // removals ignore this switch.
        if (m_failWrites) {
            throw SecureStoreException(QStringLiteral("write refused"));
        }
        m_entries.insert(key, value);
        co_return;
    }

    QCoro::Task<> remove(QString key) override
    {
        failIfAsked();
        m_entries.remove(key);
        co_return;
    }

    void setEntry(const QString& key, const QString& value) { m_entries.insert(key, value); }
    std::optional<QString> entry(const QString& key) const
    {
        return m_entries.contains(key) ? std::optional<QString>(m_entries.value(key)) : std::nullopt;
    }
    void setFailing(bool failing) { m_failing = failing; }
    void setFailWrites(bool fail) { m_failWrites = fail; }
    int reads() const { return m_reads; }

private:
    void failIfAsked() const
    {
        if (m_failing) {
            throw SecureStoreException(QStringLiteral("secure store is locked"));
        }
    }

    QHash<QString, QString> m_entries;
    bool m_failing = false;
    bool m_failWrites = false;
    int m_reads = 0;
};

} // namespace movra
