#pragma once

#include "core/repositories/cache/change_event_cache.h"
#include "core/repositories/change_stream/data/change_stream_transformer.h"
#include "core/repositories/change_stream/domain/change_stream_repository.h"

#include <memory>

namespace movra {

class StreamServiceDataSourceTulmApi;

// The entity caches the change stream evicts from, one per entity kind. The current
// tenant's cache is known only here.
struct ChangeStreamEntityCaches
{
    std::shared_ptr<ChangeEventCache> patientOwners;
    std::shared_ptr<ChangeEventCache> patients;
    std::shared_ptr<ChangeEventCache> boxes;
    std::shared_ptr<ChangeEventCache> medicalCases;
    std::shared_ptr<ChangeEventCache> labDevices;
    std::shared_ptr<ChangeEventCache> users;
    std::shared_ptr<ChangeEventCache> currentTenant;

    // The cache of a kind; null for kinds without one (tenant, and the treatments, which every
    // read asks the backend for).
    std::shared_ptr<ChangeEventCache> forType(StreamType type) const;
};

// Reads "/StreamService/RegisterUpdateStreams". Keeps no state between registrations; each
// returned stream owns its server call, which ends when the backend ends or fails it, when
// the last listener cancels, or when the stream is dropped. The data source must outlive
// the streams.
class ChangeStreamRepositoryTulmApi final : public ChangeStreamRepository
{
public:
    ChangeStreamRepositoryTulmApi(const StreamServiceDataSourceTulmApi& dataSource,
                                  std::shared_ptr<const ChangeStreamTransformer> transformer,
                                  ChangeStreamEntityCaches caches);

    ChangeStreamAndCache registerChangeStreams(const QList<StreamType>& streamTypes) override;

private:
    const StreamServiceDataSourceTulmApi& m_dataSource;
    std::shared_ptr<const ChangeStreamTransformer> m_transformer;
    ChangeStreamEntityCaches m_caches;
};

} // namespace movra
