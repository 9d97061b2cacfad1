/*
 * Reads and changes the notification settings and registers or deregisters a device token through
 * one data source. Each method hands runRepositoryCall a lambda that builds the request, awaits
 * the call and passes the answer through takeOrThrow. The settings methods then map the answer to
 * the domain type.
 */
#include "core/repositories/notification/data/notification_repository_tulm_api.h"

#include "core/repositories/reference_data/data/repository_call.h"

#include <google/protobuf/empty.pb.h>

namespace movra {

QCoro::Task<Result<NotificationSettings>> NotificationRepositoryTulmApi::readNotificationSettings()
{
    return runRepositoryCall<NotificationSettings>(repositoryName(), [this]() -> QCoro::Task<NotificationSettings> {
        const google::protobuf::Empty request;
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadNotificationSettings, request));
        co_return NotificationSettingsMapper::toEntity(response.settings());
    });
}

// The settings are captured by value because this method returns a task and its parameter may be
// gone before the lambda has finished. The captured this means that the repository must outlive
// the task.
QCoro::Task<Result<NotificationSettings>> NotificationRepositoryTulmApi::updateNotificationSettings(
    NotificationSettings settings)
{
    return runRepositoryCall<NotificationSettings>(
        repositoryName(), [this, settings]() -> QCoro::Task<NotificationSettings> {
            UpdateNotificationSettingsRequest request;
            *request.mutable_settings() = NotificationSettingsMapper::toDto(settings);
            const auto response =
                takeOrThrow(co_await m_dataSource->call(&Api::UpdateNotificationSettings, std::move(request)));
            // Returns the settings from the backend's answer, not the ones passed in.
            co_return NotificationSettingsMapper::toEntity(response.settings());
        });
}

QCoro::Task<Result<void>> NotificationRepositoryTulmApi::registerDevice(DeviceToken token)
{
    return runRepositoryCall<void>(repositoryName(), [this, token]() -> QCoro::Task<> {
        RegisterDeviceRequest request;
        request.mutable_device()->set_device_token(token.value().toStdString());
        // The answer has no content to map, but it still goes through takeOrThrow so that a failed
        // call is not ignored.
        takeOrThrow(co_await m_dataSource->call(&Api::RegisterDevice, std::move(request)));
    });
}

QCoro::Task<Result<void>> NotificationRepositoryTulmApi::deregisterDevice(DeviceToken token)
{
    return runRepositoryCall<void>(repositoryName(), [this, token]() -> QCoro::Task<> {
        DeregisterDeviceRequest request;
        request.mutable_device()->set_device_token(token.value().toStdString());
        takeOrThrow(co_await m_dataSource->call(&Api::DeregisterDevice, std::move(request)));
    });
}

} // namespace movra
