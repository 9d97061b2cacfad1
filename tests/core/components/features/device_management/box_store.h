/*
 * Answers repository calls from hashes keyed by identifier, looked up at the time of the call, so
 * a reply set between two reads counts for the second. Box writes are answered from one failure
 * pointer and do not touch the hash: a box that was created, updated or deleted still reads as
 * before until the test sets it anew.
 */
#pragma once

// The shared box and lab-device fakes with answers (and their delays) set per identifier: an
// unknown box or device is not found. Writes echo the serial number unless `failWrites` is set.

#include "testing/fakes/fake_box_repository.h"
#include "testing/fakes/fake_lab_device_repository.h"
#include "tests/core/components/features/device_management/box_fixtures.h"

#include <QHash>
#include <QStringList>

#include <chrono>

namespace movra::testing {

// The serial numbers a box call was asked for, in order.
template<class Call>
QStringList serialsOf(const Call& call)
{
    QStringList serials;
    // Call is a template parameter, so the word template is needed for the compiler to read the <
    // as the start of template arguments.
    for (const BoxSerialNumber& serial : call.template arguments<0>()) {
        serials.append(serial.value());
    }
    return serials;
}

class BoxStore final : public FakeBoxRepository
{
public:
    BoxStore()
    {
        // The lambdas capture this, so a store must not be copied or moved once it is built.
        onRead.repliesWith([this](const BoxSerialNumber& serial) {
            return m_boxes.value(serial.value(), Reply<Box>{Result<Box>::failure(notFound()), {}});
        });
        // The list does not follow setBox: it stays empty until a test gives onReadAll another
        // answer.
        onReadAll.returns({});
        onCreateBoxConfig.answersWith([this](const BoxConfig& config) { return written(config.serialNumber); });
        onUpdateBoxConfig.answersWith([this](const BoxConfig& config) { return written(config.serialNumber); });
        onDeleteBox.answersWith([this](const BoxSerialNumber& serial) { return written(serial); });
        onIsSerialNumberValid.returns(true);
        onReadBoxIsOnlineAsync.returns(true);
        // Does not go through written(), so a failure set with failWrites leaves version updates
        // succeeding.
        onUpdateBoxVersion.answersWith(
            [](const BoxSerialNumber& serial) { return Result<BoxSerialNumber>::success(serial); });
        onReadRemoteAccessBoxInformation.returns({});
    }

    // Filed under the serial number of the configuration, not of the status; a second call for the
    // same number replaces the reply and its delay.
    void setBox(const Box& box, std::chrono::milliseconds delay = {})
    {
        m_boxes.insert(box.config.serialNumber.value(), {Result<Box>::success(box), delay});
    }
    void failBox(const QString& serial, FailurePtr failure, std::chrono::milliseconds delay = {})
    {
        m_boxes.insert(serial, {Result<Box>::failure(std::move(failure)), delay});
    }
    // Creating, updating and deleting fail with `failure`; null lets them succeed again.
    void failWrites(FailurePtr failure) { m_writeFailure = std::move(failure); }

    const BoxConfig& created(int index) const { return std::get<0>(onCreateBoxConfig.call(index)); }
    const BoxConfig& updated(int index) const { return std::get<0>(onUpdateBoxConfig.call(index)); }

private:
    Result<BoxSerialNumber> written(const BoxSerialNumber& serial) const
    {
        return m_writeFailure ? Result<BoxSerialNumber>::failure(m_writeFailure)
                              : Result<BoxSerialNumber>::success(serial);
    }

    QHash<QString, Reply<Box>> m_boxes;
    FailurePtr m_writeFailure;
};

class LabDeviceStore final : public FakeLabDeviceRepository
{
public:
    LabDeviceStore()
    {
        onRead.repliesWith([this](const LabDeviceId& id) {
            return m_devices.value(id.value(), Reply<LabDevice>{Result<LabDevice>::failure(notFound()), {}});
        });
        onReadLabDeviceIds.returns({});
    }

    LabDevice setDevice(const QString& id, const QString& name, std::chrono::milliseconds delay = {})
    {
        LabDevice device = LabDevice::create(BoxSerialNumber(QStringLiteral("QB-1")), DeviceClass::ip,
                                             QStringLiteral("type-") + name, name, QStringLiteral("1.0"));
        // Replaces the id from create(), so the device carries the same id it is filed under.
        device.id = LabDeviceId(id);
        m_devices.insert(id, {Result<LabDevice>::success(device), delay});
        return device;
    }
    void clearDevices() { m_devices.clear(); }

private:
    QHash<QString, Reply<LabDevice>> m_devices;
};

} // namespace movra::testing
