/*
 * Decides whether a picked language or colour scheme needs storing, and reads and saves the user's
 * notification channels and app settings. Each step copies state(), changes the copy and emits it,
 * and takes a new copy after an await because the state may have moved on. A successful full read
 * or save ends in resetFailure(), while a failure returns before it so that the error stays in the
 * state. A saved language or colour reaches the application through the user read back afterwards,
 * not through the pick.
 */
#include "core/components/features/tenant_settings/user_settings_cubit.h"

namespace movra {

std::optional<UserAppSettingsChoice> languageChoice(const HumanUserData& stored, const SystemLanguageReference& picked,
                                                    const SystemLanguageReference& shown)
{
    // All three must agree to skip the save. With German stored and picked but English shown, the
    // pick is still sent; so is any pick of a user without a stored language.
    if (stored.systemLanguageId && *stored.systemLanguageId == picked && shown == picked) {
        return std::nullopt;
    }
    // Language and colour are written together, so the stored colour goes along unchanged.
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
                                     std::shared_ptr<NotificationRepository> notifications,
                                     QPointer<SettingsCubit> settings, QObject* parent)
    : KivoCubitBase<UserSettingsState>(UserSettingsState(), parent)
    , m_users(std::move(users))
    , m_notifications(std::move(notifications))
    , m_settings(std::move(settings))
{
}

QCoro::Task<> UserSettingsCubit::initialize()
{
    return loadInSteps([this](const LoadRun& run) { return readSettings(run); });
}

// Takes `run` by value: a reference could dangle once the coroutine has been suspended.
QCoro::Task<> UserSettingsCubit::readSettings(LoadRun run)
{
    UserSettingsState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    const auto notifications = m_notifications;
    const Result<NotificationSettings> result =
        co_await run.read([&] { return notifications->readNotificationSettings(); });
    UserSettingsState next = state();
    next.isLoading = false;
    if (result.isFailure()) {
        next.failure = result.failure();
        emitState(std::move(next));
        // Returns before resetFailure(), which would wipe out the failure just emitted.
        co_return;
    }
    next.notificationSettings = result.data();
    emitState(std::move(next));
    // Clears an older failure and the saved mark in a second state, after the new channels are
    // out.
    co_await resetFailure();
}

QCoro::Task<> UserSettingsCubit::refresh()
{
    return joinLoad([this](const LoadRun& run) { return readAgain(run); });
}

QCoro::Task<> UserSettingsCubit::readAgain(LoadRun run)
{
    const auto notifications = m_notifications;
    const Result<NotificationSettings> result =
        co_await run.read([&] { return notifications->readNotificationSettings(); });
    // A failed re-read keeps what is shown; the next change tries again.
    if (result.isFailure() || state().isLoading) {
        // An answer that arrives while the state is loading is dropped as well.
        co_return;
    }
    UserSettingsState next = state();
    next.notificationSettings = result.data();
    emitState(std::move(next));
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> UserSettingsCubit::saveNotificationSettings(std::optional<bool> isEmailNotificationActive,
                                                          std::optional<bool> isPushNotificationActive)
{
    try {
        // Before the channels have been read, the defaults of NotificationSettings stand in for
        // the current values.
        const NotificationSettings current = state().notificationSettings.value_or(NotificationSettings{});
        // With email on and push off, a call that gives just push = true sends both as on.
        const NotificationSettings wanted{isEmailNotificationActive.value_or(current.isEmailNotificationActive),
                                          isPushNotificationActive.value_or(current.isPushNotificationActive)};
        const auto notifications = m_notifications;
        const Result<NotificationSettings> result =
            co_await guard([&] { return notifications->updateNotificationSettings(wanted); });
        if (result.isFailure()) {
            // Show what the backend holds, then the failure of the update.
            co_await guard([&] { return initialize(); });
            // Set after initialize(), which clears the failure when its read succeeds. If that
            // read fails too, the failure of the update replaces its own.
            UserSettingsState failed = state();
            failed.isLoading = false;
            failed.failure = result.failure();
            emitState(std::move(failed));
            co_return;
        }
        UserSettingsState next = state();
        next.isLoading = false;
        // Takes over what the backend answered, not what was asked for.
        next.notificationSettings = result.data();
        emitState(std::move(next));
        co_await resetFailure();
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the save above: a write beside the holder's read, whose answer it must not drop.
QCoro::Task<> UserSettingsCubit::saveUserAppSettings(SystemLanguageReference language, SystemColor color)
{
    try {
        UserSettingsState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));
        const auto users = m_users;
        const Result<UserId> result =
            co_await guard([&] { return users->updateCurrentUserSettings(color, std::move(language)); });
        if (result.isFailure()) {
            UserSettingsState next = state();
            next.isLoading = false;
            // Nothing was stored, so the user is not read back and the application stays as it is.
            next.isSaved = false;
            next.failure = result.failure();
            emitState(std::move(next));
            co_return;
        }
        // The application speaks what the backend holds, not the pick: the section shows the
        // language the application shows once it is back, so it stays loading until then.
        const Result<std::shared_ptr<const MovraUserHuman>> stored =
            co_await guard([&] { return users->readCurrentUser<MovraUserHuman>(); });
        // The settings holder is optional and may be gone by now. After a failed read-back it is
        // left alone.
        if (m_settings && !stored.isFailure()) {
            m_settings->initializeUser(stored);
        }
        // The save itself succeeded, so this state is marked saved even when the read-back failed;
        // the failure then follows in a state of its own, without the mark.
        UserSettingsState next = state();
        next.isLoading = false;
        next.isSaved = true;
        emitState(std::move(next));
        if (stored.isFailure()) {
            UserSettingsState failed = state();
            failed.isSaved = false;
            failed.failure = stored.failure();
            emitState(std::move(failed));
            co_return;
        }
        // Takes the saved mark back right after it was emitted, so listeners must react to the
        // state that carries it.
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
    // Makes this function a coroutine, as its return type requires; it has nothing to await.
    co_return;
}

} // namespace movra
