#pragma once

#include "core/authentication/previous_accounts/previous_users_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "core/design/dialogs/movra_simple_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace movra {

namespace auth_ui {

// What the start view can do; each is optional except signIn.
struct LoginViewActions
{
    // Starts a browser sign-in; the e-mail address of a listed account, or empty.
    std::function<void(const QString& email)> signIn;
    std::function<void()> learnMore;
    // Present only on a box PC.
    std::function<void()> recoveryMode;
    // Shows a failure in the error box; `onClosed` runs once it is closed.
    std::function<void(const FailurePtr& failure, std::function<void()> onClosed)> showFailure;
};

// The fixed-size box shown while waiting: "Please wait" at the top and a disabled "Log in".
MovraAuthenticationDialog* makeLoadingView(QWidget* parent = nullptr);

// While the browser is open at the identity provider: "Please wait" with what to do there,
// "Cancel" (back to the start) and "Enter Movra account" (opens the browser anew).
MovraAuthenticationDialog* makeBrowserWaitingView(LoginCubit& login, QWidget* parent = nullptr);

// The start of the sign-in: the loading view while the previous accounts are read, then the
// start view, with the accounts when there are any. Follows the previous-accounts holder.
class LoginView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { loading, empty, loaded };

    // `reportsInitialFailure`: a failure the holder already has when the view is made is shown
    // too (the page's first view: the page's own read failed). A later view shows only new
    // failures, so a failed write during the sign-in is not brought up on the way back.
    LoginView(PreviousUsersCubit& previousUsers, LoginViewActions actions, bool reportsInitialFailure = true,
              QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    MovraAuthenticationDialog* dialog() const { return m_dialog; }

private:
    void render(const PreviousUsersState& state, bool report);
    void showKind(Kind kind, const QList<User>& users);

    LoginViewActions m_actions;
    Kind m_kind = Kind::loading;
    QList<User> m_users;
    bool m_built = false;
    QPointer<MovraAuthenticationDialog> m_dialog;
};

} // namespace auth_ui
} // namespace movra
