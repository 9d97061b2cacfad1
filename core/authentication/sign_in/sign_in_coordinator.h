#pragma once

#include "core/authentication/previous_accounts/previous_users_cubit.h"
#include "core/authentication/session/authentication_cubit.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace movra {

// Connects the steps of the sign-in page, without any widget: a user read
// after the browser sign-in is remembered as a previous account, then the
// tenants are loaded; a choice made (by hand or because there was only one)
// makes the session authorised; a return to the start signs the session out.
class SignInCoordinator : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The user is known (read the user's settings with this token).
        std::function<void(const QString& accessToken)> userAuthorized;
        // The session has just become authorised.
        std::function<void()> sessionStarted;
        // A failure to show in the error box; `onClosed` runs once it is closed.
        std::function<void(const FailurePtr& failure, std::function<void()> onClosed)> showFailure;
    };

    SignInCoordinator(LoginCubit& login, PreviousUsersCubit& previousUsers, BranchCubit& branches,
                      AuthenticationCubit& session, Hooks hooks = {}, QObject* parent = nullptr);

private:
    void onLoginState(const LoginState& state);
    void onBranchState(const BranchState& state);
    QCoro::Task<> rememberThenLoadTenants(SignedInUser user, QString accessToken);

    QPointer<LoginCubit> m_login;
    QPointer<PreviousUsersCubit> m_previousUsers;
    QPointer<BranchCubit> m_branches;
    QPointer<AuthenticationCubit> m_session;
    Hooks m_hooks;
};

} // namespace movra
