/*
 * Runs the lab device operations against the backend service. Each method wraps its work in a
 * coroutine lambda and hands it to runRepositoryCall; inside, a request is built, the data source
 * is awaited, takeOrThrow unwraps the answer, and the response is turned into entities or
 * identifiers. Exceptions from the mapper arise inside that same lambda. Reading a single device
 * is the one path that may finish without contacting the backend.
 */
#include "core/repositories/lab_device/data/lab_device_repository_tulm_api.h"

#include "core/repositories/lab_device/data/lab_device_mapper.h"
#include "core/repositories/reference_data/data/repository_call.h"

namespace movra {

LabDeviceServiceRepositoryTulmApi::LabDeviceServiceRepositoryTulmApi(
    std::shared_ptr<const LabDeviceServiceDataSourceTulmApi> dataSource,
    std::shared_ptr<CacheDataSourceInMemory<LabDevice>> cache)
    : m_dataSource(std::move(dataSource))
    , m_cache(std::move(cache))
{
}

QCoro::Task<Result<LabDevice>> LabDeviceServiceRepositoryTulmApi::read(LabDeviceId id)
{
    // `this` is captured as a plain pointer, so the repository has to stay alive until the
    // returned task has finished. The id is captured by value because the work can suspend and
    // outlast the caller's argument.
    return runRepositoryCall<LabDevice>(repositoryName(), [this, id]() -> QCoro::Task<LabDevice> {
        if (auto cached = m_cache->getItem(id.value()))
            co_return *cached;
        // Taken before the request goes out and passed on with the answer, so the cache learns in
        // which generation the question was asked, not the one in which the answer arrived.
        // Reading it after the co_await would lose that difference.
        const quint64 asked = m_cache->generation();
        ReadLabDeviceRequest request;
        request.set_device_id(id.value().toStdString());
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadLabDevice, std::move(request)));
        LabDevice device = LabDeviceMapper::toEntity(response.device());
        // Under the identifier asked for, so the next read of it finds the entry.
        m_cache->setItemAskedIn(asked, device, id.value());
        co_return device;
    });
}

QCoro::Task<Result<LabDeviceId>> LabDeviceServiceRepositoryTulmApi::create(LabDevice device)
{
    return runRepositoryCall<LabDeviceId>(repositoryName(), [this, device]() -> QCoro::Task<LabDeviceId> {
        // The mapping comes before the call, so a device whose directory device id does not parse
        // throws without a request being sent.
        CreateLabDeviceRequest request;
        *request.mutable_device() = LabDeviceMapper::toDto(device);
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::CreateLabDevice, std::move(request)));
        co_return LabDeviceId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<LabDeviceId>> LabDeviceServiceRepositoryTulmApi::update(LabDevice device)
{
    return runRepositoryCall<LabDeviceId>(repositoryName(), [this, device]() -> QCoro::Task<LabDeviceId> {
        UpdateLabDeviceRequest request;
        *request.mutable_device() = LabDeviceMapper::toDto(device);
        // The cached entry is not touched here, so `read` can still return the earlier device
        // until the change stream has removed it.
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::UpdateLabDevice, std::move(request)));
        co_return LabDeviceId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<bool>> LabDeviceServiceRepositoryTulmApi::deleteLabDevice(QString id)
{
    return runRepositoryCall<bool>(repositoryName(), [this, id]() -> QCoro::Task<bool> {
        DeleteLabDeviceRequest request;
        request.set_device_id(id.toStdString());
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::DeleteLabDevice, std::move(request)));
        // True only when the backend answers with exactly the same text; an id that comes back in
        // different letter case gives false.
        co_return QString::fromStdString(response.id()) == id;
    });
}

QCoro::Task<Result<QList<LabDeviceId>>> LabDeviceServiceRepositoryTulmApi::readLabDeviceIds(
    BoxSerialNumber serialNumber)
{
    return runRepositoryCall<QList<LabDeviceId>>(
        repositoryName(), [this, serialNumber]() -> QCoro::Task<QList<LabDeviceId>> {
            ReadLabDevicesRequest request;
            request.set_serial_number(serialNumber.value().toStdString());
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadLabDevices, std::move(request)));
            QList<LabDeviceId> ids;
            ids.reserve(response.device_id_list_size());
            // Keeps the backend's order and any duplicates; an answer without ids gives an empty
            // list.
            for (const std::string& id : response.device_id_list())
                ids.push_back(LabDeviceId(QString::fromStdString(id)));
            co_return ids;
        });
}

QCoro::Task<Result<QList<LabDevice>>> LabDeviceServiceRepositoryTulmApi::readSupportedLabDeviceList(
    BoxSerialNumber serialNumber)
{
    return runRepositoryCall<QList<LabDevice>>(
        repositoryName(), [this, serialNumber]() -> QCoro::Task<QList<LabDevice>> {
            ReadSupportedLabDeviceListRequest request;
            request.set_serial_number(serialNumber.value().toStdString());
            const auto response =
                takeOrThrow(co_await m_dataSource->call(&Api::ReadSupportedLabDeviceList, std::move(request)));
            QList<LabDevice> devices;
            devices.reserve(response.lab_devices_size());
            // A single device with a class outside 0 to 9 makes toEntity throw, which loses the
            // whole list and not just that entry.
            for (const auto& device : response.lab_devices())
                devices.push_back(LabDeviceMapper::toEntity(device));
            co_return devices;
        });
}

} // namespace movra
