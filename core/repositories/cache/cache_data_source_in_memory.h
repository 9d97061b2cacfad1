#pragma once

#include "core/repositories/cache/cache_item.h"
#include "core/repositories/cache/change_event_cache.h"
#include "core/repositories/cache/microsecond_clock.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>

namespace movra {

// The in-memory cache of one entity kind, keyed by the identifier's text (or "all" for a
// cache that holds one whole list). Entries live 24 hours from the moment they are stored;
// reading does not extend them, and an expired entry is removed when it is read. There is
// no persistence. Used from the UI thread only.
template<class T>
class CacheDataSourceInMemory final : public ChangeEventCache
{
public:
    static constexpr qint64 kLifetimeMicroseconds = 86'400LL * 1'000'000LL;

    static QString allKey() { return QStringLiteral("all"); }

    explicit CacheDataSourceInMemory(std::shared_ptr<const MicrosecondClock> clock) : m_clock(std::move(clock)) {}

    // Stores (or replaces) the entry under `id`; its lifetime starts now.
    void setItem(std::shared_ptr<const T> data, const QString& id = allKey())
    {
        const DateTime now = m_clock->now();
        const DateTime expiry =
            DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() + kLifetimeMicroseconds, now.zone());
        m_entries.insert(id, CacheItem<T>(std::move(data), expiry));
    }
    void setItem(T data, const QString& id = allKey()) { setItem(std::make_shared<const T>(std::move(data)), id); }

    // Which session's reading the cache holds: every clear starts a new one.
    quint64 generation() const { return m_generation; }
    // Stores what was asked for while the cache held `askedIn`; an answer that arrives after a
    // clear (the session that asked has ended) is not kept for whoever reads next.
    template<class Data>
    void setItemAskedIn(quint64 askedIn, Data&& data, const QString& id = allKey())
    {
        if (askedIn == m_generation) {
            setItem(std::forward<Data>(data), id);
        }
    }

    // The data under `id` while it is valid; null when there is none or it has expired
    // (an expired entry is removed here).
    std::shared_ptr<const T> getItem(const QString& id = allKey())
    {
        const auto found = m_entries.constFind(id);
        if (found == m_entries.constEnd()) {
            return nullptr;
        }
        if (found->isExpired(m_clock->now())) {
            m_entries.erase(found);
            return nullptr;
        }
        return found->data();
    }

    void clearCache() override
    {
        m_entries.clear();
        ++m_generation;
    }

    bool isNotEmpty() const override { return !m_entries.isEmpty(); }

    // Updated and deleted entities leave the cache; creations, the connection confirmation
    // and unknown changes do not touch it, and neither does any event touch "all".
    void onChangeEvent(const ChangeEvent& event) override
    {
        if (event.changeType() != ChangeType::updated && event.changeType() != ChangeType::deleted) {
            return;
        }
        const QString& key = event.id().value();
        if (key == allKey()) {
            return;
        }
        m_entries.remove(key);
    }

    qsizetype size() const { return m_entries.size(); }

private:
    std::shared_ptr<const MicrosecondClock> m_clock;
    QHash<QString, CacheItem<T>> m_entries;
    quint64 m_generation = 0;
};

} // namespace movra
