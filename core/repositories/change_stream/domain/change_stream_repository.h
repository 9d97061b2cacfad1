#pragma once

#include "core/repositories/cache/change_event_cache.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/change_stream/domain/change_event_stream.h"

#include <QList>

#include <memory>
#include <utility>
#include <vector>

namespace movra {

// The caches of the registered entity kinds, in the order of the registration; a kind
// without a cache has no entry. Kinds that share an entity cache (animals and livestock,
// tenant and partner users) share the cache object.
class ChangeStreamCaches
{
public:
    using Entry = std::pair<StreamType, std::shared_ptr<ChangeEventCache>>;

    void add(StreamType type, std::shared_ptr<ChangeEventCache> cache);
    // The cache registered for `type`, null when there is none.
    ChangeEventCache* cacheFor(StreamType type) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
};

// What one registration returns: the event stream and the caches of the registered kinds.
struct ChangeStreamAndCache
{
    std::shared_ptr<ChangeEventStream> stream;
    ChangeStreamCaches caches;
};

class ChangeStreamRepository
{
public:
    virtual ~ChangeStreamRepository() = default;

    // Opens a new server stream for the given kinds and returns at once. Reconnecting is the
    // caller's business: it registers again and cancels its old subscription.
    virtual ChangeStreamAndCache registerChangeStreams(const QList<StreamType>& streamTypes) = 0;
};

} // namespace movra
