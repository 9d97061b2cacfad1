#pragma once

#include "core/repositories/lab_device/domain/lab_device.h"
#include "tulm_api/proto/box_lab_device.pb.h"

#include <QtGlobal>

namespace movra {

struct LabDeviceMapper
{
    // Throws std::invalid_argument for an unknown device class.
    static LabDevice toEntity(const LabDevice_LabDeviceServiceDto& message);
    // Throws std::invalid_argument when the directory device id is not an unsigned 32-bit decimal.
    static LabDevice_LabDeviceServiceDto toDto(const LabDevice& entity);
    // 0 to 9; anything else throws "Invalid integer for a DeviceClass: <number>".
    static DeviceClass intToDeviceClass(qint64 number);
    // The number of a directory device id: plain decimal digits only, at most 4294967295.
    static quint32 parseDirectoryDeviceId(const QString& text);
};

} // namespace movra
