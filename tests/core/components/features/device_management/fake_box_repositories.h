/*
 * The overrides with a scripted answer note the call first and then reply from a public field, so
 * a test fills the fields before the call and reads the recorded lists afterwards. Single boxes
 * and remote access go through answer(), which can hold a result back; the remaining methods reply
 * at once. Reads that these tests do not script fail with one fixed code.
 */
#pragma once

// The box repository of the box sidebar tests, with answers (and their delays) set per serial
// number and every call counted. Feature tests use `testing::FakeBoxRepository` from
// testing/fakes (through box_store.h); this one stays until the sidebar tests move there too.

#include "core/repositories/box/domain/box_repository.h"
#include "tests/core/components/features/device_management/box_fixtures.h"

#include <QHash>
#include <QStringList>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>
#include <vector>

namespace movra::testing {

template<class T>
struct Scripted
{
    Result<T> result;
    std::chrono::milliseconds delay{0};
};

// Takes the script by value, which places it in the coroutine frame. A reference could dangle or
// change while the timer runs.
template<class T>
QCoro::Task<Result<T>> answer(Scripted<T> scripted)
{
    // With a delay of zero the timer is skipped altogether, so the answer is ready without a turn
    // of the event loop.
    if (scripted.delay.count() > 0) {
        co_await QCoro::sleepFor(scripted.delay);
    }
    co_return scripted.result;
}

class FakeBoxRepository final : public BoxRepository
{
public:
    // Copies its script before waiting, so a setBox() during the delay affects later reads and not
    // this one. The serial number enters readCalls at the start and finishedReads at the end: with
    // QB-1 delayed by 100 ms and QB-2 by none, they are called as 1, 2 and finish as 2, 1. An
    // unknown serial number gives a not-found failure without delay.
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
    // Recorded before the answer is chosen, so a refused creation is listed too. writeResult is
    // shared with updates and deletions: a failure set there makes all three fail.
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
    // Has a failure of its own, apart from writeResult, so a version update can be refused while
    // other writes succeed. Null means success.
    QCoro::Task<Result<BoxSerialNumber>> updateBoxVersion(BoxSerialNumber serialNumber) override
    {
        updateCalls.append(serialNumber.value());
        co_return updateVersionFailure ? Result<BoxSerialNumber>::failure(updateVersionFailure)
                                       : Result<BoxSerialNumber>::success(serialNumber);
    }
    QCoro::Task<Result<RemoteBoxAccessInfo>> readRemoteAccessBoxInformation(BoxSerialNumber serialNumber) override
    {
        remoteCalls.append(serialNumber.value());
        // Copied before the wait, so changing remote meanwhile affects later calls and not this
        // one.
        const Scripted<RemoteBoxAccessInfo> scripted = remote;
        Result<RemoteBoxAccessInfo> result = co_await answer(scripted);
        co_return result;
    }
    QCoro::Task<Result<bool>> labProfilesAvailable() override { co_return unused<bool>(); }
    QCoro::Task<Result<QList<LabProfileGroup>>> readAvailableLabProfileGroups() override
    {
        co_return unused<QList<LabProfileGroup>>();
    }

    // Replaces whatever was set for the serial number, including a failure from failBox(). It does
    // not touch serialNumbers, so a box that should appear in readAll() must be added there as
    // well.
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
    // The code is distinct from those the tests set, so a call that was never scripted is easy to
    // recognise in a failing test.
    template<class T>
    static Result<T> unused()
    {
        return Result<T>::failure(grpcFailure(QStringLiteral("error_not_in_this_test")));
    }
};

} // namespace movra::testing
