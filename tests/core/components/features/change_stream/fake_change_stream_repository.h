/*
 * Replaces the change stream repository in tests. Each registration records the requested types,
 * creates a new stream and returns it with the same set of caches, so a test can feed events
 * through latest() to the code that registered. The free functions build events to feed in.
 */
#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/change_stream/domain/change_stream_repository.h"
#include "tulm_api/identifiers/identifiers.h"

#include <memory>
#include <vector>

namespace movra::testing {

struct Entity
{
    QString name;
};

// Hands out a stream the test feeds by hand for every registration, with a customer and a
// patient cache.
class FakeChangeStreamRepository final : public ChangeStreamRepository
{
public:
    FakeChangeStreamRepository()
    {
        caches.add(StreamType::patientOwner, owners);
        caches.add(StreamType::patientAnimal, patients);
        // Animals and livestock share one cache, so a test finds patients of both stream types in
        // the same place.
        caches.add(StreamType::patientLivestock, patients);
    }

    ChangeStreamAndCache registerChangeStreams(const QList<StreamType>& streamTypes) override
    {
        // Only the types of the last registration are kept, whereas streams grows with each call.
        registeredTypes = streamTypes;
        streams.push_back(ChangeEventStream::create());
        return ChangeStreamAndCache{streams.back(), caches};
    }

    int registrations() const { return int(streams.size()); }
    // Needs at least one earlier registration, because back() on an empty vector is undefined.
    ChangeEventStream& latest() { return *streams.back(); }

    // Must stay declared before the caches, whose initialisers copy this pointer.
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
    std::shared_ptr<CacheDataSourceInMemory<Entity>> owners = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
    std::shared_ptr<CacheDataSourceInMemory<Entity>> patients =
        std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
    ChangeStreamCaches caches;
    QList<StreamType> registeredTypes;
    std::vector<std::shared_ptr<ChangeEventStream>> streams;
};

inline ChangeEvent ownerEvent(const QString& id, ChangeType type, ChangedBy by = ChangedBy::otherClient)
{
    return ChangeEvent::of(PatientOwnerId(id), type, QStringLiteral("client"), by, DateTime::utc(2026, 3, 1),
                           StreamType::patientOwner);
}

inline ChangeEvent connectionConfirmation()
{
    return ChangeEvent::of(UniqueId(QString()), ChangeType::streamConnected, QString(), ChangedBy::otherClient,
                           DateTime::utc(2026, 3, 1), StreamType::medicalCase);
}

} // namespace movra::testing
