/*
 * Declares a notification repository whose calls go through a shared data source, plus the
 * stateless mapper that turns the email and push switches into their protobuf message and back.
 * The four overrides are coroutines whose outcome arrives in a Result.
 */
#pragma once

#include "core/repositories/notification/domain/notification_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <memory>

namespace movra {

struct NotificationSettingsMapper
{
    static NotificationSettings toEntity(const NotificationSetting_NotificationServiceDto& message)
    {
        // Aggregate initialization goes by position, email first and push second. Both are bool,
        // so a swap here or in the struct would still compile.
        return NotificationSettings{message.isemailnotificationactive(), message.ispushnotificationactive()};
    }
    static NotificationSetting_NotificationServiceDto toDto(const NotificationSettings& entity)
    {
        NotificationSetting_NotificationServiceDto message;
        message.set_isemailnotificationactive(entity.isEmailNotificationActive);
        message.set_ispushnotificationactive(entity.isPushNotificationActive);
        return message;
    }
};

class NotificationRepositoryTulmApi final : public NotificationRepository
{
public:
    static QString repositoryName() { return QStringLiteral("NotificationRepositoryTulmApi"); }

    explicit NotificationRepositoryTulmApi(std::shared_ptr<const NotificationDataSourceTulmApi> dataSource)
        : m_dataSource(std::move(dataSource))
    {
    }

    QCoro::Task<Result<NotificationSettings>> readNotificationSettings() override;
    QCoro::Task<Result<NotificationSettings>> updateNotificationSettings(NotificationSettings settings) override;
    QCoro::Task<Result<void>> registerDevice(DeviceToken token) override;
    QCoro::Task<Result<void>> deregisterDevice(DeviceToken token) override;

private:
    using Api = NotificationService::StubInterface::async_interface;

    // Shared ownership keeps the data source alive as long as this repository; the pointer to
    // const limits it to const calls.
    std::shared_ptr<const NotificationDataSourceTulmApi> m_dataSource;
};

} // namespace movra
