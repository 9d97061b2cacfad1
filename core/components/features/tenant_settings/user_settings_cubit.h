#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/notification/domain/notification_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"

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
// what the user has stored. A user without a stored language sends `fallbackLanguage` (the
// application's current one) with a new colour scheme.
struct UserAppSettingsChoice
{
    SystemLanguageReference language;
    SystemColor color;
    bool operator==(const UserAppSettingsChoice&) const = default;
};
std::optional<UserAppSettingsChoice> languageChoice(const HumanUserData& stored, const SystemLanguageReference& picked);
std::optional<UserAppSettingsChoice> colorChoice(const HumanUserData& stored, SystemColor picked,
                                                 const SystemLanguageReference& fallbackLanguage);

// The signed-in user's own settings: notification channels, and language with colour scheme.
class UserSettingsCubit : public KivoCubitBase<UserSettingsState>
{
public:
    UserSettingsCubit(std::shared_ptr<MovraUserRepository> users, std::shared_ptr<NotificationRepository> notifications,
                      QObject* parent = nullptr);

    QCoro::Task<> initialize();
    // Re-reads the notification channels without a loading state, after a change of the user
    // elsewhere: the state changes only when the channels did.
    QCoro::Task<> refresh();
    // A flag not given keeps the state's current value; both are always sent.
    QCoro::Task<> saveNotificationSettings(std::optional<bool> isEmailNotificationActive = std::nullopt,
                                           std::optional<bool> isPushNotificationActive = std::nullopt);
    QCoro::Task<> saveUserAppSettings(SystemLanguageReference language, SystemColor color);
    // Clears the failure and the saved mark.
    QCoro::Task<> resetFailure() override;

private:
    std::shared_ptr<MovraUserRepository> m_users;
    std::shared_ptr<NotificationRepository> m_notifications;
};

} // namespace movra
