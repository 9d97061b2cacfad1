/*
 * Fixtures for change stream tests: a fake repository whose in-memory caches are registered per
 * stream kind, and helpers that build the events pushed through it. Tests fill a cache, push an
 * event and check whether the entry survived.
 */
#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/change_stream/domain/change_stream_repository.h"
#include "testing/fakes/fake_change_stream_repository.h"
#include "tulm_api/identifiers/identifiers.h"

#include <memory>

namespace movra::testing {

struct Entity
{
    QString name;
};

// The change streams with a customer and a patient cache.
class CachedChangeStreams final : public FakeChangeStreamRepository
{
public:
    CachedChangeStreams()
    {
        caches.add(StreamType::patientOwner, owners);
        caches.add(StreamType::patientAnimal, patients);
        // Both animal kinds share one cache, so an event of either reaches the same entries; three
        // kinds are registered over two caches.
        caches.add(StreamType::patientLivestock, patients);
    }

    // Declared before the caches, whose initialisers take it; members initialise in declaration
    // order.
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
    std::shared_ptr<CacheDataSourceInMemory<Entity>> owners = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
    std::shared_ptr<CacheDataSourceInMemory<Entity>> patients =
        std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
};

inline ChangeEvent ownerEvent(const QString& id, ChangeType type, ChangedBy by = ChangedBy::otherClient)
{
    return ChangeEvent::of(PatientOwnerId(id), type, QStringLiteral("client"), by, DateTime::utc(2026, 3, 1),
                           StreamType::patientOwner);
}

// The change type alone marks this as a confirmation; the identifier is empty.
inline ChangeEvent connectionConfirmation()
{
    return ChangeEvent::of(UniqueId(QString()), ChangeType::streamConnected, QString(), ChangedBy::otherClient,
                           DateTime::utc(2026, 3, 1), StreamType::medicalCase);
}

} // namespace movra::testing
