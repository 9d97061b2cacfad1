#pragma once

#include "core/repositories/lab_device/domain/lab_device.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

class LabDeviceRepository
{
public:
    virtual ~LabDeviceRepository() = default;

    // Through the lab-device cache.
    virtual QCoro::Task<Result<LabDevice>> read(LabDeviceId id) = 0;
    virtual QCoro::Task<Result<LabDeviceId>> create(LabDevice device) = 0;
    virtual QCoro::Task<Result<LabDeviceId>> update(LabDevice device) = 0;
    // True when the backend confirms this identifier as deleted.
    virtual QCoro::Task<Result<bool>> deleteLabDevice(QString id) = 0;
    virtual QCoro::Task<Result<QList<LabDeviceId>>> readLabDeviceIds(BoxSerialNumber serialNumber) = 0;
    // Templates for a new device: the devices the box supports.
    virtual QCoro::Task<Result<QList<LabDevice>>> readSupportedLabDeviceList(BoxSerialNumber serialNumber) = 0;
};

} // namespace movra
