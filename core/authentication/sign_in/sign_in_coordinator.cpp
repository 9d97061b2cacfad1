/*
 * Turns state changes of the login and branch cubits into the next sign-in step. The two handlers
 * form a loop: a user who was read leads to the tenant load, the selected branch goes back into
 * the login cubit, and the login state that follows starts the session. The cubits are held by
 * QPointer, so a step whose cubit is gone is skipped.
 */
#include "core/authentication/sign_in/sign_in_coordinator.h"

namespace movra {

SignInCoordinator::SignInCoordinator(LoginCubit& login, PreviousUsersCubit& previousUsers, BranchCubit& branches,
                                     AuthenticationCubit& session, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_login(&login)
    , m_previousUsers(&previousUsers)
    , m_branches(&branches)
    , m_session(&session)
    , m_hooks(std::move(hooks))
{
    login.subscribe(this, [this](const LoginState&, const LoginState& current) { onLoginState(current); });
    branches.subscribe(this, [this](const BranchState&, const BranchState& current) { onBranchState(current); });
}

void SignInCoordinator::onLoginState(const LoginState& state)
{
    if (const auto* user = std::get_if<UserAuthorizedLoginState>(&state)) {
        if (m_hooks.userAuthorized) {
            m_hooks.userAuthorized(user->credentials.accessToken);
        }
        // Not awaited here: the coroutine takes its own copies of the user and token, so a later
        // login state cannot invalidate them.
        rememberThenLoadTenants(user->user, user->credentials.accessToken);
    } else if (const auto* selected = std::get_if<BranchSelectedLoginState>(&state)) {
        if (m_session) {
            m_session->authorized(selected->branch.id, selected->credentials, selected->tenantId,
                                  selected->user.userId);
        }
        if (m_hooks.sessionStarted) {
            m_hooks.sessionStarted();
        }
    } else if (std::holds_alternative<UnauthorizedLoginState>(state)) {
        if (m_session) {
            m_session->unauthorized(false);
        }
    } else if (const auto* failure = std::get_if<FailureLoginState>(&state)) {
        // The empty onClosed asks for no follow-up, unlike a branch failure, which logs out.
        if (m_hooks.showFailure) {
            m_hooks.showFailure(failure->failure, {});
        }
    }
}

void SignInCoordinator::onBranchState(const BranchState& state)
{
    if (const auto* selected = std::get_if<TenantBranchSelectedState>(&state)) {
        if (m_login) {
            // Unless the login is in UserAuthorizedLoginState, this call resets it to
            // unauthorised, which signs the session out.
            m_login->selectTenantBranch(selected->branch, selected->tenant.id);
        }
    } else if (const auto* failure = std::get_if<FailureBranchState>(&state)) {
        // The start view returns once the error box is closed; without a box, at once.
        QPointer<LoginCubit> login = m_login;
        // Captures only the guarded login pointer, because the box may close after the coordinator
        // is gone.
        auto back = [login] {
            if (login) {
                login->logOut();
            }
        };
        if (m_hooks.showFailure) {
            m_hooks.showFailure(failure->failure, back);
        } else {
            back();
        }
    }
}

QCoro::Task<> SignInCoordinator::rememberThenLoadTenants(SignedInUser user, QString accessToken)
{
    QPointer<SignInCoordinator> self(this);
    if (QPointer<PreviousUsersCubit> previousUsers = m_previousUsers) {
        // A failed write is logged by the state holder and does not stop the sign-in.
        co_await previousUsers->addUser(std::move(user));
    }
    // self is tested first: m_branches is a member and must not be read if the coordinator died
    // during the await.
    if (!self || !m_branches) {
        co_return;
    }
    co_await m_branches->loadTenants(accessToken);
}

} // namespace movra
