#include "core/components/features/tenant_settings/user_settings_cubit.h"

namespace movra {

std::optional<UserAppSettingsChoice> languageChoice(const HumanUserData& stored, const SystemLanguageReference& picked)
{
    if (stored.systemLanguageId && *stored.systemLanguageId == picked) {
        return std::nullopt;
    }
    return UserAppSettingsChoice{picked, stored.systemColor};
}

std::optional<UserAppSettingsChoice> colorChoice(const HumanUserData& stored, SystemColor picked,
                                                 const SystemLanguageReference& fallbackLanguage)
{
    if (stored.systemColor == picked) {
        return std::nullopt;
    }
    return UserAppSettingsChoice{stored.systemLanguageId.value_or(fallbackLanguage), picked};
}

UserSettingsCubit::UserSettingsCubit(std::shared_ptr<MovraUserRepository> users,
                                     std::shared_ptr<NotificationRepository> notifications, QObject* parent)
    : KivoCubitBase<UserSettingsState>(UserSettingsState(), parent)
    , m_users(std::move(users))
    , m_notifications(std::move(notifications))
{
}

QCoro::Task<> UserSettingsCubit::initialize()
{
    try {
        UserSettingsState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));
        const auto notifications = m_notifications;
        const Result<NotificationSettings> result = co_await guard(notifications->readNotificationSettings());
        UserSettingsState next = state();
        next.isLoading = false;
        if (result.isFailure()) {
            next.failure = result.failure();
            emitState(std::move(next));
            co_return;
        }
        next.notificationSettings = result.data();
        emitState(std::move(next));
        co_await resetFailure();
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> UserSettingsCubit::refresh()
{
    try {
        const auto notifications = m_notifications;
        const Result<NotificationSettings> result = co_await guard(notifications->readNotificationSettings());
        // A failed re-read keeps what is shown; the next change tries again.
        if (result.isFailure() || state().isLoading) {
            co_return;
        }
        UserSettingsState next = state();
        next.notificationSettings = result.data();
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> UserSettingsCubit::saveNotificationSettings(std::optional<bool> isEmailNotificationActive,
                                                          std::optional<bool> isPushNotificationActive)
{
    try {
        const NotificationSettings current = state().notificationSettings.value_or(NotificationSettings{});
        const NotificationSettings wanted{isEmailNotificationActive.value_or(current.isEmailNotificationActive),
                                          isPushNotificationActive.value_or(current.isPushNotificationActive)};
        const auto notifications = m_notifications;
        const Result<NotificationSettings> result = co_await guard(notifications->updateNotificationSettings(wanted));
        if (result.isFailure()) {
            // Show what the backend holds, then the failure of the update.
            co_await guard(initialize());
            UserSettingsState failed = state();
            failed.isLoading = false;
            failed.failure = result.failure();
            emitState(std::move(failed));
            co_return;
        }
        UserSettingsState next = state();
        next.isLoading = false;
        next.notificationSettings = result.data();
        emitState(std::move(next));
        co_await resetFailure();
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> UserSettingsCubit::saveUserAppSettings(SystemLanguageReference language, SystemColor color)
{
    try {
        UserSettingsState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));
        const auto users = m_users;
        const Result<UserId> result = co_await guard(users->updateCurrentUserSettings(color, std::move(language)));
        UserSettingsState next = state();
        next.isLoading = false;
        if (result.isFailure()) {
            next.isSaved = false;
            next.failure = result.failure();
            emitState(std::move(next));
            co_return;
        }
        next.isSaved = true;
        emitState(std::move(next));
        co_await resetFailure();
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> UserSettingsCubit::resetFailure()
{
    UserSettingsState next = state();
    next.failure.reset();
    next.isSaved = false;
    emitState(std::move(next));
    co_return;
}

} // namespace movra
