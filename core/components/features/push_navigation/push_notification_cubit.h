#pragma once

#include "core/bloc/state_holder.h"
#include "core/repositories/notification/domain/notification_repository.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// The platform the application runs on. Push messaging exists on the mobile ones only.
enum class TargetPlatform { windows, linuxDesktop, macOS, iOS, android };

TargetPlatform currentTargetPlatform();
bool supportsPushMessaging(TargetPlatform platform);

// The platform's push-messaging service (mobile platforms only; the desktop has none).
class PushMessagingService
{
public:
    using MessageHandler = std::function<void(const QVariantMap& data)>;

    virtual ~PushMessagingService() = default;
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> requestPermission() = 0;
    // This device's token, none when the service has none.
    virtual QCoro::Task<std::optional<QString>> token() = 0;
    // The data of the notification that opened the application, if any.
    virtual QCoro::Task<std::optional<QVariantMap>> initialMessage() = 0;
    // Every later notification that opens the application.
    virtual void onMessageOpenedApp(MessageHandler handler) = 0;
};

// The data of the last notification that opened the application; absent at first.
struct PushNotificationState
{
    std::optional<QVariantMap> data;
    bool operator==(const PushNotificationState&) const = default;
};

// Registers a signed-in device for push notifications and keeps the data of the last
// notification that opened the application, which leads to the medical case it names. On a
// platform without push messaging (every desktop) nothing is registered or received.
class PushNotificationCubit : public Cubit<PushNotificationState>
{
public:
    static inline const QString kViewKey = QStringLiteral("view");
    static inline const QString kIdKey = QStringLiteral("id");
    static inline const QString kMedicalCaseDetailsView = QStringLiteral("medical_case_details");

    // `service` may be null where the platform has no push messaging.
    PushNotificationCubit(std::shared_ptr<NotificationRepository> repository, TargetPlatform platform,
                          std::shared_ptr<PushMessagingService> service, QObject* parent = nullptr);

    bool isValidPlatform() const;

    QCoro::Task<> initialize();
    // Non-empty data becomes the state; empty data is ignored.
    void handleMessage(const QVariantMap& data);
    // The medical case of a "medical_case_details" notification, used once: the state's data
    // is emptied. None (and the state left alone) for any other data.
    std::optional<MedicalCaseId> getLastMessageMedicalCaseId();
    QCoro::Task<> deregisterDeviceToken();

private:
    QCoro::Task<> runInitialize();

    std::shared_ptr<NotificationRepository> m_repository;
    TargetPlatform m_platform;
    std::shared_ptr<PushMessagingService> m_service;
    bool m_listening = false;
};

} // namespace movra
