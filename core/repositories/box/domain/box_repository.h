/*
 * Defines what the application can ask about boxes, independent of where the answers come from.
 * Every operation returns a task that yields a Result, so callers await it and test for failure
 * before using the data. Arguments are taken by value because a task can outlive the caller's
 * variables.
 */
#pragma once

#include "core/repositories/box/domain/box_entities.h"
#include "core/repositories/lab_profile/domain/lab_profile.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

class BoxRepository
{
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~BoxRepository() = default;

    // Status and configuration together, through the box cache.
    virtual QCoro::Task<Result<Box>> read(BoxSerialNumber serialNumber) = 0;
    virtual QCoro::Task<Result<BoxStatusEntity>> readBoxStatus(BoxSerialNumber serialNumber) = 0;
    virtual QCoro::Task<Result<BoxConfig>> readBoxConfig(BoxSerialNumber serialNumber) = 0;
    virtual QCoro::Task<Result<QList<BoxSerialNumber>>> readAll(TenantId tenantId) = 0;
    // The creating, updating and deleting operations yield a serial number, not the changed box;
    // read it again for its new state.
    virtual QCoro::Task<Result<BoxSerialNumber>> createBoxConfig(BoxConfig config) = 0;
    virtual QCoro::Task<Result<BoxSerialNumber>> updateBoxConfig(BoxConfig config) = 0;
    virtual QCoro::Task<Result<BoxSerialNumber>> deleteBox(BoxSerialNumber serialNumber) = 0;
    // False is a valid answer here; a call that did not succeed shows up as a failed Result.
    virtual QCoro::Task<Result<bool>> isSerialNumberValid(BoxSerialNumber serialNumber) = 0;
    virtual QCoro::Task<Result<bool>> readBoxIsOnlineAsync(BoxSerialNumber serialNumber) = 0;
    virtual QCoro::Task<Result<BoxSerialNumber>> updateBoxVersion(BoxSerialNumber serialNumber) = 0;
    virtual QCoro::Task<Result<RemoteBoxAccessInfo>> readRemoteAccessBoxInformation(BoxSerialNumber serialNumber) = 0;
    // True when at least one group offers a device-specific profile.
    virtual QCoro::Task<Result<bool>> labProfilesAvailable() = 0;
    virtual QCoro::Task<Result<QList<LabProfileGroup>>> readAvailableLabProfileGroups() = 0;
};

} // namespace movra
