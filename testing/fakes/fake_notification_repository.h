#pragma once

// Notification settings and device registrations, each call scriptable and recorded.

#include "core/repositories/notification/domain/notification_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeNotificationRepository : public NotificationRepository
{
public:
    FakeCall<NotificationSettings> onReadNotificationSettings{
        QStringLiteral("NotificationRepository::readNotificationSettings")};
    FakeCall<NotificationSettings, NotificationSettings> onUpdateNotificationSettings{
        QStringLiteral("NotificationRepository::updateNotificationSettings")};
    FakeCall<void, DeviceToken> onRegisterDevice{QStringLiteral("NotificationRepository::registerDevice")};
    FakeCall<void, DeviceToken> onDeregisterDevice{QStringLiteral("NotificationRepository::deregisterDevice")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onReadNotificationSettings.after(delay);
        onUpdateNotificationSettings.after(delay);
        onRegisterDevice.after(delay);
        onDeregisterDevice.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        return onReadNotificationSettings.answered() + onUpdateNotificationSettings.answered() +
               onRegisterDevice.answered() + onDeregisterDevice.answered();
    }

    QCoro::Task<Result<NotificationSettings>> readNotificationSettings() override
    {
        return onReadNotificationSettings();
    }
    QCoro::Task<Result<NotificationSettings>> updateNotificationSettings(NotificationSettings settings) override
    {
        return onUpdateNotificationSettings(std::move(settings));
    }
    QCoro::Task<Result<void>> registerDevice(DeviceToken token) override { return onRegisterDevice(std::move(token)); }
    QCoro::Task<Result<void>> deregisterDevice(DeviceToken token) override
    {
        return onDeregisterDevice(std::move(token));
    }
};

} // namespace movra::testing
