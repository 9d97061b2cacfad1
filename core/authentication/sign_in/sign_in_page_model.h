#pragma once

#include "core/authentication/oauth/browser_sign_in.h"
#include "core/authentication/previous_accounts/previous_users_cubit.h"
#include "core/authentication/previous_accounts/secure_store.h"
#include "core/authentication/session/authentication_cubit.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "core/authentication/sign_in/sign_in_coordinator.h"
#include "core/config/app_config.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;

namespace movra {

// Everything the sign-in page runs on, without its widgets: built when the
// page is shown, closed with it.
class SignInPageModel : public QObject
{
    Q_OBJECT

public:
    // The platform services the page uses; tests pass fakes.
    struct Platform
    {
        auth::SystemBrowser* browser = nullptr;
        QNetworkAccessManager* network = nullptr;
        std::shared_ptr<SecureStore> secureStore;
        std::shared_ptr<const Clock> clock;
        auth::TimerFactory* timers = nullptr;
        // The backend reads with the fresh token; by default over the environment's backend.
        std::shared_ptr<CurrentUserReader> users;
        std::shared_ptr<TenantBranchReader> tenants;
    };

    SignInPageModel(const AppConfig& config, AuthenticationCubit& session, Platform platform,
                    SignInCoordinator::Hooks hooks = {}, QObject* parent = nullptr);
    ~SignInPageModel() override;

    LoginCubit& login() { return *m_login; }
    PreviousUsersCubit& previousUsers() { return *m_previousUsers; }
    BranchCubit& branches() { return *m_branches; }

    // Closes the three state holders (and ends a waiting browser sign-in).
    void close();

private:
    std::shared_ptr<auth::BrowserSignIn> m_signIn;
    std::unique_ptr<LoginCubit> m_login;
    std::unique_ptr<PreviousUsersCubit> m_previousUsers;
    std::unique_ptr<BranchCubit> m_branches;
    std::unique_ptr<SignInCoordinator> m_coordinator;
};

// The application's session: refreshes at the environment's identity
// provider with its client id, on the system clock.
std::unique_ptr<AuthenticationCubit> makeAuthenticationCubit(const AppConfig& config, QNetworkAccessManager* network,
                                                             QObject* parent = nullptr);

} // namespace movra
