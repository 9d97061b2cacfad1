#pragma once

#include "core/repositories/lab_profile/domain/lab_profile.h"
#include "tulm_api/proto/box_lab_device.pb.h"

namespace movra {

struct LabProfileMapper
{
    static LabProfile toEntity(const LabProfile_BoxServiceDto& message);
    // A device-specific parameter.
    static LabProfileParameter toSubEntity(const LabDeviceTypeSpecificLabParameter_BoxServiceDto& message);
};

struct LabProfileGroupMapper
{
    static LabProfileGroup toEntity(const LabProfileGroup_BoxServiceDto& message);
    // A parameter of the standard profile, as the reference data defines it.
    static LabProfileParameter toSubEntity(const LabParameter_ReferenceDataServiceDto& message);
};

} // namespace movra
