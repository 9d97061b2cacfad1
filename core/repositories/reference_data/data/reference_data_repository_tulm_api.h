#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/cache/microsecond_clock.h"
#include "core/repositories/reference_data/data/repository_call.h"
#include "tulm_api/data_sources/reference_data_sources.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace movra {

// One reference list read through its data source and kept, as the messages the backend sent,
// under the key "all" for 24 hours. Entities are mapped anew on every read, in the backend's
// order. The cache is the repository's own: change events never reach it.
template<class Message, class Entity>
class ReferenceDataRepositoryTulmApi
{
public:
    using MessageList = std::vector<Message>;

    ReferenceDataRepositoryTulmApi(const ReferenceDataSourceTulmApi<Message>& dataSource, QString repositoryName,
                                   std::shared_ptr<const MicrosecondClock> clock)
        : m_dataSource(dataSource)
        , m_repositoryName(std::move(repositoryName))
        , m_cache(std::make_shared<CacheDataSourceInMemory<MessageList>>(std::move(clock)))
    {
    }
    virtual ~ReferenceDataRepositoryTulmApi() = default;
    ReferenceDataRepositoryTulmApi(const ReferenceDataRepositoryTulmApi&) = delete;
    ReferenceDataRepositoryTulmApi& operator=(const ReferenceDataRepositoryTulmApi&) = delete;

    virtual Entity toEntity(const Message& message) const = 0;

    const QString& repositoryName() const { return m_repositoryName; }
    CacheDataSourceInMemory<MessageList>& cache() const { return *m_cache; }

protected:
    // The whole list: from the cache while its entry is valid, otherwise from the backend (then
    // stored). A failure is logged once here and leaves the cache without an entry.
    QCoro::Task<Result<QList<Entity>>> readAllEntities() const
    {
        return runRepositoryCall<QList<Entity>>(m_repositoryName, [this]() -> QCoro::Task<QList<Entity>> {
            std::shared_ptr<const MessageList> messages = m_cache->getItem();
            if (!messages) {
                auto fresh = std::make_shared<const MessageList>(takeOrThrow(co_await m_dataSource.readAll()));
                m_cache->setItem(fresh);
                messages = std::move(fresh);
            }
            QList<Entity> entities;
            entities.reserve(qsizetype(messages->size()));
            for (const Message& message : *messages)
                entities.push_back(toEntity(message));
            co_return entities;
        });
    }

private:
    const ReferenceDataSourceTulmApi<Message>& m_dataSource;
    QString m_repositoryName;
    std::shared_ptr<CacheDataSourceInMemory<MessageList>> m_cache;
};

} // namespace movra
