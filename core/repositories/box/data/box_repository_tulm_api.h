/*
 * Declares the backend implementation of the box interface, built from a data source for the calls
 * and a cache of whole boxes. Both are held by shared pointer, so the cache can be the same object
 * that change events evict from.
 */
#pragma once

#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <memory>

namespace movra {

// BoxRepository on the BoxService. `read` goes through the application's box cache, keyed by the
// serial number; nothing else reads or writes it.
class BoxRepositoryTulmApi final : public BoxRepository
{
public:
    // Static, so that the name given along with each call and logged failure needs no instance.
    static QString repositoryName() { return QStringLiteral("BoxRepositoryTulmApi"); }

    // Both pointers are used without a null test, so neither may be null.
    BoxRepositoryTulmApi(std::shared_ptr<const BoxDataSourceTulmApi> dataSource,
                         std::shared_ptr<CacheDataSourceInMemory<Box>> cache);

    QCoro::Task<Result<Box>> read(BoxSerialNumber serialNumber) override;
    // Goes past the cache, as does readBoxConfig; use these two when the current state matters
    // more than a saved call.
    QCoro::Task<Result<BoxStatusEntity>> readBoxStatus(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<BoxConfig>> readBoxConfig(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<QList<BoxSerialNumber>>> readAll(TenantId tenantId) override;
    QCoro::Task<Result<BoxSerialNumber>> createBoxConfig(BoxConfig config) override;
    QCoro::Task<Result<BoxSerialNumber>> updateBoxConfig(BoxConfig config) override;
    QCoro::Task<Result<BoxSerialNumber>> deleteBox(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<bool>> isSerialNumberValid(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<bool>> readBoxIsOnlineAsync(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<BoxSerialNumber>> updateBoxVersion(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<RemoteBoxAccessInfo>> readRemoteAccessBoxInformation(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<bool>> labProfilesAvailable() override;
    QCoro::Task<Result<QList<LabProfileGroup>>> readAvailableLabProfileGroups() override;

private:
    using Api = BoxService::StubInterface::async_interface;

    std::shared_ptr<const BoxDataSourceTulmApi> m_dataSource;
    // Not const, unlike the data source: even a lookup can change the cache, since it removes an
    // expired entry.
    std::shared_ptr<CacheDataSourceInMemory<Box>> m_cache;
};

} // namespace movra
