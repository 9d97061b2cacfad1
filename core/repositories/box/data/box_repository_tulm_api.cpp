/*
 * Runs the box operations as asynchronous calls to the backend and hands back each outcome as a
 * Result. Apart from read, the methods share one path: a lambda fills the request, awaits the data
 * source, unwraps the answer and maps it, while runRepositoryCall turns the lambda's outcome into
 * the Result. read sits on top of two of them and is the one method that looks into the cache or
 * fills it. The writing methods leave the cache alone; a changed box leaves it through the change
 * events the cache receives, a clear, or expiry.
 */
#include "core/repositories/box/data/box_repository_tulm_api.h"

#include "core/repositories/box/data/box_mappers.h"
#include "core/repositories/lab_profile/data/lab_profile_mappers.h"
#include "core/repositories/reference_data/data/repository_call.h"

#include <google/protobuf/empty.pb.h>

#include <algorithm>

namespace movra {

namespace {
std::string wire(const UniqueId& id)
{
    return id.value().toStdString();
}
BoxSerialNumber serialOf(const std::string& value)
{
    return BoxSerialNumber(QString::fromStdString(value));
}
} // namespace

BoxRepositoryTulmApi::BoxRepositoryTulmApi(std::shared_ptr<const BoxDataSourceTulmApi> dataSource,
                                           std::shared_ptr<CacheDataSourceInMemory<Box>> cache)
    : m_dataSource(std::move(dataSource))
    , m_cache(std::move(cache))
{
}

// Answers from the cache when a valid entry exists, without any call. Otherwise it joins the
// status and the configuration into one box, which needs both: if either fails, nothing is stored
// and the next read asks again. It goes on using this object after each await, so the repository
// must outlive the running task.
QCoro::Task<Result<Box>> BoxRepositoryTulmApi::read(BoxSerialNumber serialNumber)
{
    if (auto cached = m_cache->getItem(serialNumber.value()))
        co_return Result<Box>::success(*cached);
    // Must be taken before the first await, because the cache can be cleared while the calls are
    // under way. Example: asked is 3, a clear raises the generation to 4, and setItemAskedIn then
    // drops the box; the caller still receives it, but the next session does not find it.
    const quint64 asked = m_cache->generation();
    // One after the other, and both always: each logs its own failure.
    const Result<BoxStatusEntity> status = co_await readBoxStatus(serialNumber);
    const Result<BoxConfig> config = co_await readBoxConfig(serialNumber);
    // Tested only after both calls have ended. When both failed, the caller gets the
    // configuration's failure, although the status was asked first.
    if (config.isFailure())
        co_return logAndReturnFailure<Box>(repositoryName(), config.failure());
    if (status.isFailure())
        co_return logAndReturnFailure<Box>(repositoryName(), status.failure());
    Box box{status.data(), config.data()};
    // Stored under the serial number from the configuration's answer, while the lookup above uses
    // the one asked for, so a later hit needs the two texts to be equal. The box is passed as an
    // lvalue and copied into the cache; the move in the next line must therefore stay behind this
    // one.
    m_cache->setItemAskedIn(asked, box, box.config.serialNumber.value());
    co_return Result<Box>::success(std::move(box));
}

QCoro::Task<Result<BoxStatusEntity>> BoxRepositoryTulmApi::readBoxStatus(BoxSerialNumber serialNumber)
{
    // The method itself is no coroutine: its parameter is gone once the task is returned, possibly
    // before the answer is there. The lambda therefore captures the serial number by value, as the
    // methods below do with their arguments.
    return runRepositoryCall<BoxStatusEntity>(repositoryName(), [this, serialNumber]() -> QCoro::Task<BoxStatusEntity> {
        ReadBoxStatusRequest request;
        request.set_serial_number(wire(serialNumber));
        // takeOrThrow leaves the lambda by exception when the call failed, so the mapper sees only
        // a real answer.
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadBoxStatus, std::move(request)));
        co_return BoxStatusMapper::toEntity(response.box());
    });
}

// Asks the backend even when the cache holds the box, and does not refresh that entry.
QCoro::Task<Result<BoxConfig>> BoxRepositoryTulmApi::readBoxConfig(BoxSerialNumber serialNumber)
{
    return runRepositoryCall<BoxConfig>(repositoryName(), [this, serialNumber]() -> QCoro::Task<BoxConfig> {
        ReadBoxRequest request;
        request.set_serial_number(wire(serialNumber));
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadBox, std::move(request)));
        co_return BoxConfigMapper::toEntity(response.box());
    });
}

QCoro::Task<Result<QList<BoxSerialNumber>>> BoxRepositoryTulmApi::readAll(TenantId tenantId)
{
    return runRepositoryCall<QList<BoxSerialNumber>>(
        repositoryName(), [this, tenantId]() -> QCoro::Task<QList<BoxSerialNumber>> {
            ReadAllBoxesForTenantRequest request;
            request.set_tenant_id(wire(tenantId));
            const auto response =
                takeOrThrow(co_await m_dataSource->call(&Api::ReadAllBoxesForTenant, std::move(request)));
            // Keeps the order of the answer; a tenant without boxes gives a successful, empty
            // list.
            QList<BoxSerialNumber> serials;
            serials.reserve(response.serial_number_list_size());
            for (const std::string& serial : response.serial_number_list())
                serials.push_back(serialOf(serial));
            co_return serials;
        });
}

QCoro::Task<Result<BoxSerialNumber>> BoxRepositoryTulmApi::createBoxConfig(BoxConfig config)
{
    return runRepositoryCall<BoxSerialNumber>(repositoryName(), [this, config]() -> QCoro::Task<BoxSerialNumber> {
        CreateBoxRequest request;
        *request.mutable_box() = BoxConfigMapper::toDto(config);
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::CreateBox, std::move(request)));
        // The result is the serial number the backend answers with, not the one from the given
        // configuration.
        co_return serialOf(response.serial_number());
    });
}

// Sends the whole configuration, not just the changed fields, so the caller should start from one
// that was read. A cached box keeps its old configuration until an updated event for it, a clear
// or its expiry.
QCoro::Task<Result<BoxSerialNumber>> BoxRepositoryTulmApi::updateBoxConfig(BoxConfig config)
{
    return runRepositoryCall<BoxSerialNumber>(repositoryName(), [this, config]() -> QCoro::Task<BoxSerialNumber> {
        UpdateBoxRequest request;
        *request.mutable_box() = BoxConfigMapper::toDto(config);
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::UpdateBox, std::move(request)));
        co_return serialOf(response.serial_number());
    });
}

// The cached box is not removed here: until the deleted event arrives, read can still answer with
// it.
QCoro::Task<Result<BoxSerialNumber>> BoxRepositoryTulmApi::deleteBox(BoxSerialNumber serialNumber)
{
    return runRepositoryCall<BoxSerialNumber>(repositoryName(), [this, serialNumber]() -> QCoro::Task<BoxSerialNumber> {
        DeleteBoxRequest request;
        request.set_serial_number(wire(serialNumber));
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::DeleteBox, std::move(request)));
        co_return serialOf(response.serial_number());
    });
}

// Two levels of answer: a number the backend rejects is a success holding false, while a failure
// means that the question itself got no answer.
QCoro::Task<Result<bool>> BoxRepositoryTulmApi::isSerialNumberValid(BoxSerialNumber serialNumber)
{
    return runRepositoryCall<bool>(repositoryName(), [this, serialNumber]() -> QCoro::Task<bool> {
        IsSerialNumberValidRequest request;
        request.set_serial_number(wire(serialNumber));
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::IsSerialNumberValid, std::move(request)));
        co_return response.is_valid();
    });
}

QCoro::Task<Result<bool>> BoxRepositoryTulmApi::readBoxIsOnlineAsync(BoxSerialNumber serialNumber)
{
    return runRepositoryCall<bool>(repositoryName(), [this, serialNumber]() -> QCoro::Task<bool> {
        ReadBoxIsOnlineRequest request;
        request.set_serial_number(wire(serialNumber));
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadBoxIsOnline, std::move(request)));
        co_return response.is_online();
    });
}

// Only the serial number is taken from the answer; the version after the update has to be read
// through the box's status.
QCoro::Task<Result<BoxSerialNumber>> BoxRepositoryTulmApi::updateBoxVersion(BoxSerialNumber serialNumber)
{
    return runRepositoryCall<BoxSerialNumber>(repositoryName(), [this, serialNumber]() -> QCoro::Task<BoxSerialNumber> {
        UpdateBoxVersionRequest request;
        request.set_serial_number(wire(serialNumber));
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::UpdateBoxVersion, std::move(request)));
        co_return serialOf(response.serial_number());
    });
}

QCoro::Task<Result<RemoteBoxAccessInfo>> BoxRepositoryTulmApi::readRemoteAccessBoxInformation(
    BoxSerialNumber serialNumber)
{
    return runRepositoryCall<RemoteBoxAccessInfo>(
        repositoryName(), [this, serialNumber]() -> QCoro::Task<RemoteBoxAccessInfo> {
            ReadBoxTeamviewerRequest request;
            request.set_serial_number(wire(serialNumber));
            const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadBoxTeamviewer, std::move(request)));
            co_return BoxTeamViewerAccessMapper::toEntity(response.data());
        });
}

// Groups alone are not enough. With profile counts of 0 and 3 the result is true; with a single
// group of 0, or no group at all, it is false.
QCoro::Task<Result<bool>> BoxRepositoryTulmApi::labProfilesAvailable()
{
    return runRepositoryCall<bool>(repositoryName(), [this]() -> QCoro::Task<bool> {
        const google::protobuf::Empty request;
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadAvailableLabProfilesV2, request));
        co_return std::any_of(response.lab_profiles().begin(), response.lab_profiles().end(),
                              [](const auto& group) { return group.device_specific_lab_profiles_size() > 0; });
    });
}

// Makes the same call as labProfilesAvailable but keeps groups without device-specific profiles,
// so a filled list here does not mean that method gives true.
QCoro::Task<Result<QList<LabProfileGroup>>> BoxRepositoryTulmApi::readAvailableLabProfileGroups()
{
    return runRepositoryCall<QList<LabProfileGroup>>(repositoryName(), [this]() -> QCoro::Task<QList<LabProfileGroup>> {
        const google::protobuf::Empty request;
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadAvailableLabProfilesV2, request));
        QList<LabProfileGroup> groups;
        groups.reserve(response.lab_profiles_size());
        for (const auto& group : response.lab_profiles())
            groups.push_back(LabProfileGroupMapper::toEntity(group));
        co_return groups;
    });
}

} // namespace movra
