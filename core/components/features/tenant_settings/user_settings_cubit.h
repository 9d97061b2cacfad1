#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/settings/settings_cubit.h"
#include "core/repositories/notification/domain/notification_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

struct UserSettingsState : KivoCubitBaseState
{
    bool isSaved = false;
    std::optional<NotificationSettings> notificationSettings;

    bool operator==(const UserSettingsState&) const = default;
};

// What to store when the user picks a language or a colour scheme: nothing when the pick equals
// what the user has stored (and, for the language, the one the application shows: what the page
// holds as stored may be older than what the application read back). A user without a stored
// language sends `fallbackLanguage` (the application's current one) with a new colour scheme.
struct UserAppSettingsChoice
{
    SystemLanguageReference language;
    SystemColor color;
    bool operator==(const UserAppSettingsChoice&) const = default;
};
std::optional<UserAppSettingsChoice> languageChoice(const HumanUserData& stored, const SystemLanguageReference& picked,
                                                    const SystemLanguageReference& shown);
std::optional<UserAppSettingsChoice> colorChoice(const HumanUserData& stored, SystemColor picked,
                                                 const SystemLanguageReference& fallbackLanguage);

// The signed-in user's own settings: notification channels, and language with colour scheme.
// A saved language or scheme is applied to the application (`settings`) from the user read back
// afterwards; the save counts as loading until that read has answered.
class UserSettingsCubit : public KivoCubitBase<UserSettingsState>
{
public:
    UserSettingsCubit(std::shared_ptr<MovraUserRepository> users, std::shared_ptr<NotificationRepository> notifications,
                      QPointer<SettingsCubit> settings = nullptr, QObject* parent = nullptr);

    QCoro::Task<> initialize();
    // Re-reads the notification channels without a loading state, after a change of the user
    // elsewhere: the state changes only when the channels did.
    QCoro::Task<> refresh();
    // A flag not given keeps the state's current value; both are always sent.
    QCoro::Task<> saveNotificationSettings(std::optional<bool> isEmailNotificationActive = std::nullopt,
                                           std::optional<bool> isPushNotificationActive = std::nullopt);
    // Marks the state saved once the backend has stored the pick; a failed read-back afterwards is
    // the state's failure (the application keeps its language and scheme).
    QCoro::Task<> saveUserAppSettings(SystemLanguageReference language, SystemColor color);
    // Clears the failure and the saved mark.
    QCoro::Task<> resetFailure() override;

private:
    QCoro::Task<> readAgain(LoadRun run);
    QCoro::Task<> readSettings(LoadRun run);
    std::shared_ptr<MovraUserRepository> m_users;
    std::shared_ptr<NotificationRepository> m_notifications;
    QPointer<SettingsCubit> m_settings;
};

} // namespace movra
