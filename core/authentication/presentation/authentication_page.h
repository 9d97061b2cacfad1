#pragma once

#include "core/authentication/previous_accounts/previous_users_cubit.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "core/authentication/sign_in/sign_in_coordinator.h"
#include "core/authentication/sign_in/sign_in_page_model.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

class MovraBackground;
class MovraErrorBoxPresenter;

namespace auth_ui {
class BranchSelectionView;
class LoginView;
} // namespace auth_ui

struct AuthenticationPageOptions
{
    // Present only on a box PC: opens the recovery mode.
    std::function<void()> recoveryMode;
    // Opens the product's web site for "Learn more"; the desktop's browser by default.
    std::function<void(const QUrl&)> openUrl;
    // The user is known: read the user's settings with this fresh token.
    std::function<void(const QString& accessToken)> userAuthorized;
    // The session has just become authorised (check the reference-lab accounts, read the
    // user's settings, now through the session).
    std::function<void()> sessionStarted;
};

// The page of "/login": one box on the branded background whose content follows the sign-in
// state (start view with the previous accounts, waiting, practice and location). It renders
// the state holders and reports intent to them; the steps between them are connected by the
// sign-in coordinator, which this page serves with the error box.
class AuthenticationPage : public QWidget
{
    Q_OBJECT
public:
    enum class Content { waiting, browser, login, branchSelection };

    AuthenticationPage(LoginCubit& login, PreviousUsersCubit& previousUsers, BranchCubit& branches,
                       AuthenticationPageOptions options, QWidget* parent = nullptr);
    ~AuthenticationPage() override;

    // Hooks for the coordinator of this page: the error box is this page's, the rest passed on.
    static SignInCoordinator::Hooks coordinatorHooks(std::shared_ptr<QPointer<AuthenticationPage>> page,
                                                     const AuthenticationPageOptions& options);

    // Shows the failure in the error box (of the root, or the page's own when none is
    // provided); `onClosed` runs once the box is closed, if the page is still there.
    void showFailure(const FailurePtr& failure, std::function<void()> onClosed = {});

    Content content() const { return m_content; }
    QWidget* currentContent() const { return m_current; }
    auth_ui::LoginView* loginView() const;
    auth_ui::BranchSelectionView* branchSelectionView() const;

    // Keeps what the page runs on alive as long as the page.
    void adopt(std::unique_ptr<SignInPageModel> model) { m_model = std::move(model); }

    // The product site's address, from the catalogue; only https is opened.
    static QUrl learnMoreUrl();

private:
    void render(const LoginState& previous, const LoginState& state);
    void learnMore();

    LoginCubit& m_login;
    PreviousUsersCubit& m_previousUsers;
    BranchCubit& m_branches;
    AuthenticationPageOptions m_options;
    MovraBackground* m_background = nullptr;
    QWidget* m_area = nullptr;
    QPointer<QWidget> m_current;
    Content m_content = Content::login;
    bool m_built = false;
    // Set when the sign-in returns to its start: whatever the branch holder still holds
    // belongs to the earlier sign-in.
    bool m_branchStateStale = false;
    bool m_loginViewShown = false;
    std::unique_ptr<MovraErrorBoxPresenter> m_ownPresenter;
    std::unique_ptr<SignInPageModel> m_model;
};

// The sign-in page with everything it runs on, for the route "/login". The page owns its
// state holders and closes them when it is destroyed. The session becomes authorised from
// inside the page's own callbacks, so whoever leaves the page removes it with deleteLater().
std::unique_ptr<AuthenticationPage> createSignInPage(const AppConfig& config, AuthenticationCubit& session,
                                                     SignInPageModel::Platform platform,
                                                     AuthenticationPageOptions options = {});

} // namespace movra
