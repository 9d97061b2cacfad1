#pragma once

#include "core/authentication/oauth/browser_sign_in.h"
#include "core/authentication/platform/timers.h"
#include "core/authentication/session/kivo_credentials.h"
#include "core/authentication/sign_in/signed_in_user.h"
#include "core/authentication/sign_in/tenant_branch.h"
#include "core/bloc/state_holder.h"
#include "tulm_api/result/result.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <variant>

namespace movra {

struct UnauthorizedLoginState
{
    bool operator==(const UnauthorizedLoginState&) const = default;
};
struct LoadingLoginState
{
    bool operator==(const LoadingLoginState&) const = default;
};
// The browser is open at the identity provider; the page says so and offers to cancel.
struct WaitingForBrowserLoginState
{
    bool operator==(const WaitingForBrowserLoginState&) const = default;
};
struct AuthorizedLoginState
{
    KivoCredentials credentials;
    bool operator==(const AuthorizedLoginState&) const = default;
};
struct UserAuthorizedLoginState
{
    KivoCredentials credentials;
    SignedInUser user;
    bool operator==(const UserAuthorizedLoginState&) const = default;
};
struct BranchSelectedLoginState
{
    KivoCredentials credentials;
    SignedInUser user;
    TenantId tenantId;
    auth::Branch branch;
    bool operator==(const BranchSelectedLoginState&) const = default;
};
struct FailureLoginState
{
    FailurePtr failure;
    bool operator==(const FailureLoginState& other) const { return sameFailure(failure, other.failure); }
};

using LoginState =
    std::variant<UnauthorizedLoginState, LoadingLoginState, AuthorizedLoginState, UserAuthorizedLoginState,
                 BranchSelectedLoginState, FailureLoginState, WaitingForBrowserLoginState>;

using SignInFlow = auth::SignInFlowInterface;

// Reads the signed-in human user with a fresh access token (there is no
// session yet).
class CurrentUserReader
{
public:
    virtual ~CurrentUserReader() = default;
    virtual QCoro::Task<Result<SignedInUser>> readCurrentUser(QString accessToken) = 0;
};

// Signs a team member in on the sign-in page: browser sign-in, tokens, the
// user, and finally the chosen tenant and branch.
class LoginCubit : public Cubit<LoginState>
{
public:
    // While the browser is open the page shows that it waits for it after this long.
    static constexpr std::chrono::seconds kResetDelay{1};

    LoginCubit(std::shared_ptr<SignInFlow> flow, std::shared_ptr<CurrentUserReader> users, auth::TimerFactory& timers,
               QObject* parent = nullptr);
    ~LoginCubit() override;

    // Starts a browser sign-in; ignored while one has just started. While the browser is open
    // a new start replaces the sign-in under way.
    QCoro::Task<> login(QString email = {});
    // Stops waiting for the browser: back to the start, the redirect port freed.
    void cancelSignIn();
    void selectTenantBranch(auth::Branch branch, TenantId tenantId);
    void logOut();
    void close() override;

private:
    void transition(LoginState next);
    QCoro::Task<> readUser(KivoCredentials credentials);

    std::shared_ptr<SignInFlow> m_flow;
    std::shared_ptr<CurrentUserReader> m_users;
    std::unique_ptr<auth::OneShotTimer> m_resetTimer;
    quint64 m_generation = 0;
};

} // namespace movra
