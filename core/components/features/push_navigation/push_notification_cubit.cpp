/*
 * Takes a device through push set-up and holds the data of the last notification that opened the
 * application. initialize() runs the service's steps in order, sends the token to the repository
 * and passes the opening message to handleMessage(), as later messages are. The data stays in the
 * state until getLastMessageMedicalCaseId() takes a medical case from it. Without a mobile
 * platform and a service, set-up and deregistration return without doing anything.
 */
#include "core/components/features/push_navigation/push_notification_cubit.h"

#include "core/common/logging/log.h"

#include <QPointer>

namespace movra {

namespace {

const QString kLogName = QStringLiteral("PushNotificationCubit");

// Registration failures are logged by the repository; nobody waits for this.
QCoro::Task<> registerInBackground(std::shared_ptr<NotificationRepository> repository, DeviceToken token)
{
    try {
        co_await repository->registerDevice(std::move(token));
    } catch (...) {
        // No caller awaits this task, so an exception would reach nobody; it ends here as a
        // warning.
        logWarning(QStringLiteral("Registering the device for push notifications failed"), kLogName);
    }
}

} // namespace

// Chosen at compile time; any system other than the four tested counts as linuxDesktop.
TargetPlatform currentTargetPlatform()
{
#if defined(Q_OS_IOS)
    return TargetPlatform::iOS;
#elif defined(Q_OS_ANDROID)
    return TargetPlatform::android;
#elif defined(Q_OS_WIN)
    return TargetPlatform::windows;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::macOS;
#else
    return TargetPlatform::linuxDesktop;
#endif
}

bool supportsPushMessaging(TargetPlatform platform)
{
    return platform == TargetPlatform::iOS || platform == TargetPlatform::android;
}

PushNotificationCubit::PushNotificationCubit(std::shared_ptr<NotificationRepository> repository,
                                             TargetPlatform platform, std::shared_ptr<PushMessagingService> service,
                                             QObject* parent)
    : Cubit(PushNotificationState{}, parent)
    , m_repository(std::move(repository))
    , m_platform(platform)
    , m_service(std::move(service))
{
}

bool PushNotificationCubit::isValidPlatform() const
{
    return supportsPushMessaging(m_platform) && m_service != nullptr;
}

// No load(): starting the push service is no read whose answer the holder shows; its waits are
// guarded so that a closed holder is never touched.
QCoro::Task<> PushNotificationCubit::initialize()
{
    if (!isValidPlatform()) {
        co_return;
    }
    try {
        co_await runInitialize();
    } catch (const OperationCancelled&) {
        // Closed meanwhile: nothing more to do.
    }
}

QCoro::Task<> PushNotificationCubit::runInitialize()
{
    // The coroutine's own reference keeps the service alive through the waits, even when the
    // holder is destroyed during one.
    const auto service = m_service;
    co_await guard([&] { return service->initialize(); });
    co_await guard([&] { return service->requestPermission(); });
    const std::optional<QString> token = co_await guard([&] { return service->token(); });
    if (token && !token->isEmpty() && m_repository) {
        // Not awaited, so a slow or failed registration does not hold up the opening message. The
        // repository and token are passed by value and live in that coroutine, apart from this
        // holder.
        registerInBackground(m_repository, DeviceToken(*token));
    }
    const std::optional<QVariantMap> opening = co_await guard([&] { return service->initialMessage(); });
    if (opening) {
        handleMessage(*opening);
    }
    // initialize() runs again on every authorised state; the flag keeps a later run from handing
    // the service another handler.
    if (!m_listening) {
        m_listening = true;
        // The service is shared and may outlive this holder, so its handler checks before each
        // call.
        const QPointer<PushNotificationCubit> self(this);
        service->onMessageOpenedApp([self](const QVariantMap& data) {
            if (self) {
                self->handleMessage(data);
            }
        });
    }
}

void PushNotificationCubit::handleMessage(const QVariantMap& data)
{
    if (data.isEmpty()) {
        return;
    }
    emitState(PushNotificationState{data});
}

std::optional<MedicalCaseId> PushNotificationCubit::getLastMessageMedicalCaseId()
{
    const std::optional<QVariantMap>& data = state().data;
    // Emptied data is an empty map, not an absent one; it lacks the view key and so gives none as
    // well.
    if (!data || !data->contains(kViewKey) || !data->contains(kIdKey) ||
        data->value(kViewKey).toString() != kMedicalCaseDetailsView) {
        return std::nullopt;
    }
    // The id is copied out first: `data` refers into the state that emitState() replaces.
    const QString id = data->value(kIdKey).toString();
    emitState(PushNotificationState{QVariantMap()});
    return MedicalCaseId(id);
}

QCoro::Task<> PushNotificationCubit::deregisterDeviceToken()
{
    const bool valid = isValidPlatform();
    logDebug(QStringLiteral("Deregistering device token: isValidPlatform ") +
                 (valid ? QStringLiteral("true") : QStringLiteral("false")),
             kLogName);
    if (!valid) {
        co_return;
    }
    // Unlike runInitialize(), the waits here are not guarded: deregistration is to go on after the
    // holder closes, so it works on its own references only.
    const auto service = m_service;
    const auto repository = m_repository;
    // The repository outlives this holder: what follows needs nothing of it.
    const std::optional<QString> token = co_await service->token();
    if (token && !token->isEmpty() && repository) {
        // The failure is logged by the repository; signing out goes on regardless.
        co_await repository->deregisterDevice(DeviceToken(*token));
    }
}

} // namespace movra
