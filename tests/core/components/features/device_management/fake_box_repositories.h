#pragma once

// In-memory box and lab-device repositories whose answers (and their delays) a test sets per
// identifier, counting every call.

#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/lab_device/domain/lab_device_repository.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QHash>
#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>
#include <vector>

namespace movra::testing {

inline FailurePtr grpcFailure(const QString& key)
{
    return std::make_shared<const GrpcFailure>(14, QStringLiteral("unavailable"), key);
}

inline FailurePtr notFound()
{
    return std::make_shared<const GrpcEntityNotFoundFailure>(5, QStringLiteral("not found"));
}

inline Box makeBox(const QString& serial, BoxMode mode, const QString& name = QStringLiteral("Labor"),
                   const QString& version = QStringLiteral("4.2.1"))
{
    Box box;
    box.status.serialNumber = BoxSerialNumber(serial);
    box.status.mode = mode;
    box.status.version = version;
    box.config.serialNumber = BoxSerialNumber(serial);
    box.config.name = name;
    box.config.tenantId = TenantId(QStringLiteral("tenant-1"));
    return box;
}

template<class T>
struct Scripted
{
    Result<T> result;
    std::chrono::milliseconds delay{0};
};

template<class T>
QCoro::Task<Result<T>> answer(Scripted<T> scripted)
{
    if (scripted.delay.count() > 0) {
        co_await QCoro::sleepFor(scripted.delay);
    }
    co_return scripted.result;
}

class FakeBoxRepository final : public BoxRepository
{
public:
    QCoro::Task<Result<Box>> read(BoxSerialNumber serialNumber) override
    {
        readCalls.append(serialNumber.value());
        const Scripted<Box> scripted =
            boxes.value(serialNumber.value(), Scripted<Box>{Result<Box>::failure(notFound()), {}});
        const QString serial = serialNumber.value();
        auto result = co_await answer(scripted);
        finishedReads.append(serial);
        co_return result;
    }
    QCoro::Task<Result<BoxStatusEntity>> readBoxStatus(BoxSerialNumber) override { co_return unused<BoxStatusEntity>(); }
    QCoro::Task<Result<BoxConfig>> readBoxConfig(BoxSerialNumber) override { co_return unused<BoxConfig>(); }
    QCoro::Task<Result<QList<BoxSerialNumber>>> readAll(TenantId) override
    {
        ++readAllCalls;
        // A copy: a returned member would be moved from.
        Result<QList<BoxSerialNumber>> answer = serialNumbers;
        co_return answer;
    }
    QCoro::Task<Result<BoxSerialNumber>> createBoxConfig(BoxConfig config) override
    {
        createdConfigs.append(config);
        co_return writeResult.isSuccess() ? Result<BoxSerialNumber>::success(config.serialNumber) : writeResult;
    }
    QCoro::Task<Result<BoxSerialNumber>> updateBoxConfig(BoxConfig config) override
    {
        updatedConfigs.append(config);
        co_return writeResult.isSuccess() ? Result<BoxSerialNumber>::success(config.serialNumber) : writeResult;
    }
    QCoro::Task<Result<BoxSerialNumber>> deleteBox(BoxSerialNumber serialNumber) override
    {
        deleteCalls.append(serialNumber.value());
        co_return writeResult.isSuccess() ? Result<BoxSerialNumber>::success(serialNumber) : writeResult;
    }
    QCoro::Task<Result<bool>> isSerialNumberValid(BoxSerialNumber serialNumber) override
    {
        serialChecks.append(serialNumber.value());
        Result<bool> answer = serialNumberValid;
        co_return answer;
    }
    QCoro::Task<Result<bool>> readBoxIsOnlineAsync(BoxSerialNumber serialNumber) override
    {
        onlineChecks.append(serialNumber.value());
        Result<bool> answer = boxOnline;
        co_return answer;
    }
    QCoro::Task<Result<BoxSerialNumber>> updateBoxVersion(BoxSerialNumber serialNumber) override
    {
        updateCalls.append(serialNumber.value());
        co_return updateVersionFailure ? Result<BoxSerialNumber>::failure(updateVersionFailure)
                                       : Result<BoxSerialNumber>::success(serialNumber);
    }
    QCoro::Task<Result<RemoteBoxAccessInfo>> readRemoteAccessBoxInformation(BoxSerialNumber serialNumber) override
    {
        remoteCalls.append(serialNumber.value());
        const Scripted<RemoteBoxAccessInfo> scripted = remote;
        Result<RemoteBoxAccessInfo> result = co_await answer(scripted);
        co_return result;
    }
    QCoro::Task<Result<bool>> labProfilesAvailable() override { co_return unused<bool>(); }
    QCoro::Task<Result<QList<LabProfileGroup>>> readAvailableLabProfileGroups() override
    {
        co_return unused<QList<LabProfileGroup>>();
    }

    void setBox(const Box& box, std::chrono::milliseconds delay = {})
    {
        boxes.insert(box.config.serialNumber.value(), {Result<Box>::success(box), delay});
    }
    void failBox(const QString& serial, FailurePtr failure, std::chrono::milliseconds delay = {})
    {
        boxes.insert(serial, {Result<Box>::failure(std::move(failure)), delay});
    }

    Result<QList<BoxSerialNumber>> serialNumbers = Result<QList<BoxSerialNumber>>::success({});
    QHash<QString, Scripted<Box>> boxes;
    Scripted<RemoteBoxAccessInfo> remote{Result<RemoteBoxAccessInfo>::success({}), {}};
    // The answer of updates and deletions: a success echoes the serial number.
    Result<BoxSerialNumber> writeResult = Result<BoxSerialNumber>::success(BoxSerialNumber(QString()));
    QList<BoxConfig> updatedConfigs;
    QList<BoxConfig> createdConfigs;
    // The answers of the two checks of a new box, and the serial numbers they were asked for.
    Result<bool> serialNumberValid = Result<bool>::success(true);
    Result<bool> boxOnline = Result<bool>::success(true);
    QStringList serialChecks;
    QStringList onlineChecks;
    QStringList deleteCalls;
    int readAllCalls = 0;
    QStringList readCalls;
    QStringList finishedReads;
    QStringList updateCalls;
    FailurePtr updateVersionFailure;
    QStringList remoteCalls;

private:
    template<class T>
    static Result<T> unused()
    {
        return Result<T>::failure(grpcFailure(QStringLiteral("error_not_in_this_test")));
    }
};

class FakeLabDeviceRepository final : public LabDeviceRepository
{
public:
    QCoro::Task<Result<LabDevice>> read(LabDeviceId id) override
    {
        readCalls.append(id.value());
        const Scripted<LabDevice> scripted =
            devices.value(id.value(), Scripted<LabDevice>{Result<LabDevice>::failure(notFound()), {}});
        Result<LabDevice> result = co_await answer(scripted);
        co_return result;
    }
    QCoro::Task<Result<LabDeviceId>> create(LabDevice) override { co_return Result<LabDeviceId>::failure(notFound()); }
    QCoro::Task<Result<LabDeviceId>> update(LabDevice) override { co_return Result<LabDeviceId>::failure(notFound()); }
    QCoro::Task<Result<bool>> deleteLabDevice(QString) override { co_return Result<bool>::failure(notFound()); }
    QCoro::Task<Result<QList<LabDeviceId>>> readLabDeviceIds(BoxSerialNumber) override
    {
        ++readIdsCalls;
        const Scripted<QList<LabDeviceId>> scripted = ids;
        Result<QList<LabDeviceId>> result = co_await answer(scripted);
        co_return result;
    }
    QCoro::Task<Result<QList<LabDevice>>> readSupportedLabDeviceList(BoxSerialNumber) override
    {
        co_return Result<QList<LabDevice>>::failure(notFound());
    }

    LabDevice setDevice(const QString& id, const QString& name, std::chrono::milliseconds delay = {})
    {
        LabDevice device = LabDevice::create(BoxSerialNumber(QStringLiteral("QB-1")), DeviceClass::ip,
                                             QStringLiteral("type-") + name, name, QStringLiteral("1.0"));
        device.id = LabDeviceId(id);
        devices.insert(id, {Result<LabDevice>::success(device), delay});
        return device;
    }

    Scripted<QList<LabDeviceId>> ids{Result<QList<LabDeviceId>>::success({}), {}};
    QHash<QString, Scripted<LabDevice>> devices;
    int readIdsCalls = 0;
    QStringList readCalls;
};

} // namespace movra::testing

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace movra::testing {

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool processUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace movra::testing
