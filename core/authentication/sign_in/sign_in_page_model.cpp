/*
 * Builds the objects behind the sign-in page and closes its cubits together. The constructor fills
 * in missing readers, puts the browser sign-in into the login cubit and hands the cubits to the
 * coordinator, while the session belongs to the caller. A separate factory makes the session
 * cubit.
 */
#include "core/authentication/sign_in/sign_in_page_model.h"

#include "core/authentication/previous_accounts/local_user_repository_secure_storage.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"
#include "core/authentication/sign_in/backend_sign_in_reader.h"

namespace movra {

SignInPageModel::SignInPageModel(const AppConfig& config, AuthenticationCubit& session, Platform platform,
                                 SignInCoordinator::Hooks hooks, QObject* parent)
    : QObject(parent)
{
    // One reader serves both roles when neither is given; with only users supplied, just tenants
    // falls back to the backend.
    if (!platform.users || !platform.tenants) {
        auto reader = std::make_shared<BackendSignInReader>(config.grpcConfig);
        if (!platform.users) {
            platform.users = reader;
        }
        if (!platform.tenants) {
            platform.tenants = reader;
        }
    }
    // Browser, network, clock and timers go in as raw pointers, so the caller keeps them alive;
    // timers is dereferenced below and must not be null.
    m_signIn = std::make_shared<auth::BrowserSignIn>(
        auth::SignInSettings::fromConfig(config),
        auth::BrowserSignIn::Dependencies{platform.browser, platform.network, platform.clock.get(), platform.timers});
    m_login = std::make_unique<LoginCubit>(m_signIn, platform.users, *platform.timers);
    m_previousUsers = std::make_unique<PreviousUsersCubit>(std::make_shared<LocalUserRepositorySecureStorage>(
        std::make_shared<UserDataSourceSecureStorage>(platform.secureStore)));
    m_branches = std::make_unique<BranchCubit>(platform.tenants);
    m_coordinator =
        std::make_unique<SignInCoordinator>(*m_login, *m_previousUsers, *m_branches, session, std::move(hooks));
}

SignInPageModel::~SignInPageModel()
{
    // After an explicit close() this is a second pass, in which LoginCubit no longer cancels the
    // flow.
    close();
}

void SignInPageModel::close()
{
    m_login->close();
    m_previousUsers->close();
    m_branches->close();
}

std::unique_ptr<AuthenticationCubit> makeAuthenticationCubit(const AppConfig& config, QNetworkAccessManager* network,
                                                             QObject* parent)
{
    return std::make_unique<AuthenticationCubit>(
        std::make_shared<OAuthTokenRefresher>(network, config.oAuthConfig.clientId), std::make_shared<SystemClock>(),
        parent);
}

} // namespace movra
