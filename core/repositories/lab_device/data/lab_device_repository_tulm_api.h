/*
 * Declares the lab device repository that works on a backend data source and an in-memory cache.
 * Both are handed in as shared pointers, so their ownership is shared and the cache can be changed
 * by its other holders while a call is suspended. Every operation returns a coroutine task
 * carrying a Result.
 */
#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/lab_device/domain/lab_device_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <memory>

namespace movra {

// LabDeviceRepository on the LabDeviceService. Only `read` uses the lab-device cache; saved
// changes leave it through the change stream.
class LabDeviceServiceRepositoryTulmApi final : public LabDeviceRepository
{
public:
    // The name under which each method runs its repository call.
    static QString repositoryName() { return QStringLiteral("LabDeviceServiceRepositoryTulmApi"); }

    LabDeviceServiceRepositoryTulmApi(std::shared_ptr<const LabDeviceServiceDataSourceTulmApi> dataSource,
                                      std::shared_ptr<CacheDataSourceInMemory<LabDevice>> cache);

    QCoro::Task<Result<LabDevice>> read(LabDeviceId id) override;
    QCoro::Task<Result<LabDeviceId>> create(LabDevice device) override;
    QCoro::Task<Result<LabDeviceId>> update(LabDevice device) override;
    QCoro::Task<Result<bool>> deleteLabDevice(QString id) override;
    QCoro::Task<Result<QList<LabDeviceId>>> readLabDeviceIds(BoxSerialNumber serialNumber) override;
    QCoro::Task<Result<QList<LabDevice>>> readSupportedLabDeviceList(BoxSerialNumber serialNumber) override;

private:
    using Api = LabDeviceService::StubInterface::async_interface;

    std::shared_ptr<const LabDeviceServiceDataSourceTulmApi> m_dataSource;
    // Looked up and filled by the text of the device id.
    std::shared_ptr<CacheDataSourceInMemory<LabDevice>> m_cache;
};

} // namespace movra
