/*
 * Replaces the lab device repository with scripted answers and keeps no devices of its own. A
 * device passed to create or update is recorded, but a later read answers only with what its own
 * FakeCall was given. A test that needs the two to agree has to script both.
 */
#pragma once

// Lab devices of the boxes, each call scriptable and recorded.

#include "core/repositories/lab_device/domain/lab_device_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeLabDeviceRepository : public LabDeviceRepository
{
public:
    FakeCall<LabDevice, LabDeviceId> onRead{QStringLiteral("LabDeviceRepository::read")};
    FakeCall<LabDeviceId, LabDevice> onCreate{QStringLiteral("LabDeviceRepository::create")};
    FakeCall<LabDeviceId, LabDevice> onUpdate{QStringLiteral("LabDeviceRepository::update")};
    // The id is a QString here, unlike the LabDeviceId of a read, so recorded ids compare as text.
    // returns(false) is a successful result that carries false; a failed request needs fails().
    FakeCall<bool, QString> onDeleteLabDevice{QStringLiteral("LabDeviceRepository::deleteLabDevice")};
    FakeCall<QList<LabDeviceId>, BoxSerialNumber> onReadLabDeviceIds{
        QStringLiteral("LabDeviceRepository::readLabDeviceIds")};
    FakeCall<QList<LabDevice>, BoxSerialNumber> onReadSupportedLabDeviceList{
        QStringLiteral("LabDeviceRepository::readSupportedLabDeviceList")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onRead.after(delay);
        onCreate.after(delay);
        onUpdate.after(delay);
        onDeleteLabDevice.after(delay);
        onReadLabDeviceIds.after(delay);
        onReadSupportedLabDeviceList.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        // Clearing the recorded calls does not lower these counters: after one create and two
        // reads have been answered this stays 3, even if count() is back at 0.
        return onRead.answered() + onCreate.answered() + onUpdate.answered() + onDeleteLabDevice.answered() +
               onReadLabDeviceIds.answered() + onReadSupportedLabDeviceList.answered();
    }

    QCoro::Task<Result<LabDevice>> read(LabDeviceId id) override { return onRead(std::move(id)); }
    QCoro::Task<Result<LabDeviceId>> create(LabDevice device) override { return onCreate(std::move(device)); }
    QCoro::Task<Result<LabDeviceId>> update(LabDevice device) override { return onUpdate(std::move(device)); }
    QCoro::Task<Result<bool>> deleteLabDevice(QString id) override { return onDeleteLabDevice(std::move(id)); }
    QCoro::Task<Result<QList<LabDeviceId>>> readLabDeviceIds(BoxSerialNumber serialNumber) override
    {
        return onReadLabDeviceIds(std::move(serialNumber));
    }
    QCoro::Task<Result<QList<LabDevice>>> readSupportedLabDeviceList(BoxSerialNumber serialNumber) override
    {
        return onReadSupportedLabDeviceList(std::move(serialNumber));
    }
};

} // namespace movra::testing
