#pragma once

#include "core/repositories/box/domain/box_entities.h"
#include "tulm_api/proto/box_lab_device.pb.h"

namespace movra {

struct BoxStatusMapper
{
    // Never fails; an unknown status number reads as online.
    static BoxStatusEntity toEntity(const BoxStatus_BoxServiceDto& message);
    static BoxMode toMode(int wireStatus);
};

struct BoxConfigMapper
{
    static BoxConfig toEntity(const Box_BoxServiceDto& message);
    // Every wrapper present; the DHCP switch is never sent.
    static Box_BoxServiceDto toDto(const BoxConfig& entity);
};

struct BoxTeamViewerAccessMapper
{
    static RemoteBoxAccessInfo toEntity(const BoxTeamViewer_BoxServiceDto& message);
};

} // namespace movra
