/*
 * Abstract interface for reading and changing the notification switches and for registering or
 * deregistering a device token; each operation is an asynchronous task that delivers its value or
 * failure in a Result.
 */
#pragma once

#include "core/repositories/notification/domain/notification_entities.h"
#include "tulm_api/result/result.h"

#include <qcoro/qcorotask.h>

namespace movra {

class NotificationRepository
{
public:
    virtual ~NotificationRepository() = default;

    virtual QCoro::Task<Result<NotificationSettings>> readNotificationSettings() = 0;
    // The switches as the backend stored them.
    virtual QCoro::Task<Result<NotificationSettings>> updateNotificationSettings(NotificationSettings settings) = 0;
    virtual QCoro::Task<Result<void>> registerDevice(DeviceToken token) = 0;
    virtual QCoro::Task<Result<void>> deregisterDevice(DeviceToken token) = 0;
};

} // namespace movra
