/*
 * Shows the sign-in as one box on a background and swaps the content of that box as the login
 * state changes. Each change goes to render, which picks one of four contents, builds its widget
 * and retires the previous one. The widgets get callbacks that lead back to the login and branch
 * cubits, so signing in or choosing a branch comes back as a new state. Failures from the views
 * and from the coordinator meet in showFailure. createSignInPage builds model, page and hooks in a
 * fixed order, because they depend on one another.
 */
#include "core/authentication/presentation/authentication_page.h"

#include "core/authentication/presentation/branch_selection_view.h"
#include "core/authentication/presentation/login_view.h"
#include "core/common/logging/log.h"
#include "core/bloc/provider_scope.h"
#include "core/design/dialogs/movra_error_box_presenter.h"
#include "core/design/focus/focus_path.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "kivo_localization/l10n.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include <QCoroTask>

namespace movra {

AuthenticationPage::AuthenticationPage(LoginCubit& login, PreviousUsersCubit& previousUsers, BranchCubit& branches,
                                       AuthenticationPageOptions options, QWidget* parent)
    : QWidget(parent)
    , m_login(login)
    , m_previousUsers(previousUsers)
    , m_branches(branches)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("sign-in-page"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_background = new MovraBackground(nullptr, this);
    l->addWidget(m_background);
    // The boxes fill the background and centre themselves (full screen on small windows).
    m_area = new QWidget(m_background);
    m_area->setObjectName(QStringLiteral("sign-in-area"));
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // The cast is unchecked: it relies on the background having a QGridLayout, and any other
    // layout type here would be undefined behaviour.
    static_cast<QGridLayout*>(m_background->layout())->addWidget(m_area, 0, 0);

    m_branches.subscribe(this, [this](const BranchState&, const BranchState&) { m_branchStateStale = false; });
    // Passing the same state twice means that no transition is seen, so this first call cannot
    // mark the branch state as stale.
    render(m_login.state(), m_login.state());
    m_login.subscribe(this,
                      [this](const LoginState& previous, const LoginState& current) { render(previous, current); });
}

// Members are destroyed before the QWidget base deletes its children. Left to Qt, the views would
// still exist when m_model, and the cubits it holds, are already gone.
AuthenticationPage::~AuthenticationPage()
{
    // The views go before the state holders they watch.
    delete m_background;
    m_background = nullptr;
}

// The hooks are made before the page, so they look into the shared slot only when a failure
// arrives. The QPointer in it turns null when the page is destroyed, which lets the hooks outlive
// the page.
SignInCoordinator::Hooks AuthenticationPage::coordinatorHooks(std::shared_ptr<QPointer<AuthenticationPage>> page,
                                                              const AuthenticationPageOptions& options)
{
    SignInCoordinator::Hooks hooks;
    hooks.userAuthorized = options.userAuthorized;
    hooks.sessionStarted = options.sessionStarted;
    hooks.showFailure = [page](const FailurePtr& failure, std::function<void()> onClosed) {
        if (page && *page) {
            (*page)->showFailure(failure, std::move(onClosed));
        } else if (onClosed) {
            // With no page to show a box, the failure counts as closed at once, so whatever waits
            // for onClosed still goes on.
            onClosed();
        }
    };
    return hooks;
}

void AuthenticationPage::showFailure(const FailurePtr& failure, std::function<void()> onClosed)
{
    // One turn of the event loop later: a failure met while the page is being built is shown
    // once the page sits in its window (and finds the root's error box there).
    QPointer<AuthenticationPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, failure, onClosed = std::move(onClosed)]() mutable {
            if (!self) {
                return;
            }
            ErrorMessageBoxPresenter* presenter = findProvided<ErrorMessageBoxPresenter>(self);
            if (!presenter) {
                if (!self->m_ownPresenter) {
                    self->m_ownPresenter = std::make_unique<MovraErrorBoxPresenter>(self);
                }
                presenter = self->m_ownPresenter.get();
            }
            // With the page as context, the continuation is dropped if the page is destroyed while
            // the box is open, and onClosed then does not run.
            QCoro::connect(presenter->showMovraErrorMessageBox(self, failure), self.data(),
                           [onClosed = std::move(onClosed)] {
                               if (onClosed) {
                                   onClosed();
                               }
                           });
        },
        Qt::QueuedConnection);
}

// The static cast checks no type itself; it holds because render sets m_content and m_current as a
// pair. For any other content the result is null.
auth_ui::LoginView* AuthenticationPage::loginView() const
{
    return m_content == Content::login ? static_cast<auth_ui::LoginView*>(m_current.data()) : nullptr;
}

auth_ui::BranchSelectionView* AuthenticationPage::branchSelectionView() const
{
    return m_content == Content::branchSelection ? static_cast<auth_ui::BranchSelectionView*>(m_current.data())
                                                 : nullptr;
}

QUrl AuthenticationPage::learnMoreUrl()
{
    return QUrl(L10n::current().learn_more_button_link(), QUrl::StrictMode);
}

void AuthenticationPage::learnMore()
{
    const QUrl url = learnMoreUrl();
    // The address comes from a translated text, so it is checked before it reaches the desktop: an
    // http address, an empty text or one that strict parsing rejects ends here with a log entry.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        logWarning(QStringLiteral("The product site address is not an https address; not opened"));
        return;
    }
    if (m_options.openUrl) {
        m_options.openUrl(url);
    } else {
        QDesktopServices::openUrl(url);
    }
}

void AuthenticationPage::render(const LoginState& previous, const LoginState& state)
{
    // Leaving UserAuthorizedLoginState for anything but BranchSelectedLoginState makes the held
    // branch list a leftover. Going on to BranchSelectedLoginState is the way forward and leaves
    // the flag alone.
    if (std::holds_alternative<UserAuthorizedLoginState>(previous) &&
        !std::holds_alternative<UserAuthorizedLoginState>(state) &&
        !std::holds_alternative<BranchSelectedLoginState>(state)) {
        m_branchStateStale = true;
    }

    Content next = Content::login;
    if (std::holds_alternative<LoadingLoginState>(state)) {
        next = Content::waiting;
    } else if (std::holds_alternative<WaitingForBrowserLoginState>(state)) {
        next = Content::browser;
    } else if (std::holds_alternative<UserAuthorizedLoginState>(state)) {
        next = Content::branchSelection;
    }
    // m_content starts as login, so without m_built a first render for the login content would
    // look already done and the page would stay empty. Later, a state that maps to the same
    // content keeps its widget.
    if (m_built && next == m_content) {
        return;
    }
    m_built = true;
    m_content = next;

    QWidget* widget = nullptr;
    switch (next) {
    case Content::waiting: {
        widget = new QWidget;
        widget->setObjectName(QStringLiteral("sign-in-waiting"));
        auto* l = new QVBoxLayout(widget);
        l->addWidget(new MovraProgressIndicator(true, std::nullopt, std::nullopt, widget), 0, Qt::AlignCenter);
        break;
    }
    case Content::browser: widget = auth_ui::makeBrowserWaitingView(m_login); break;
    case Content::login: {
        QPointer<LoginCubit> login(&m_login);
        QPointer<AuthenticationPage> self(this);
        auth_ui::LoginViewActions actions;
        actions.signIn = [login](const QString& email) {
            if (login) {
                login->login(email);
            }
        };
        actions.learnMore = [self] {
            if (self) {
                self->learnMore();
            }
        };
        actions.recoveryMode = m_options.recoveryMode;
        actions.showFailure = [self](const FailurePtr& failure, std::function<void()> onClosed) {
            if (!self) {
                return;
            }
            // Remembering the account after the user is known may fail; that is logged and
            // does not stop (nor interrupt) the sign-in.
            const LoginState& state = self->m_login.state();
            if (std::holds_alternative<UserAuthorizedLoginState>(state) ||
                std::holds_alternative<BranchSelectedLoginState>(state)) {
                // Calling onClosed without a box lets the login view carry on as if the user had
                // closed one.
                if (onClosed) {
                    onClosed();
                }
                return;
            }
            self->showFailure(failure, std::move(onClosed));
        };
        widget = new auth_ui::LoginView(m_previousUsers, std::move(actions), !m_loginViewShown);
        m_loginViewShown = true;
        break;
    }
    case Content::branchSelection: {
        QPointer<LoginCubit> login(&m_login);
        QPointer<BranchCubit> branches(&m_branches);
        // The choice goes through the branch holder; the coordinator hands it to the sign-in.
        widget = new auth_ui::BranchSelectionView(
            m_branches, m_branchStateStale,
            [branches](const auth::Tenant& tenant, const auth::Branch& branch) {
                if (branches) {
                    // The callback gives tenant then branch, while selectTenantBranch takes branch
                    // then tenant.
                    branches->selectTenantBranch(branch, tenant);
                }
            },
            [login] {
                if (login) {
                    login->logOut();
                }
            });
        break;
    }
    }

    // The keyboard was on this page (or on nothing, the user back from the browser): the choice
    // of practice starts at its first field once it is there, not at the back arrow.
    QWidget* focus = window()->focusWidget();
    // This must be worked out before the old content is hidden, because Qt moves the focus away
    // from a widget that gets hidden.
    const bool keyboardHere = focus == nullptr || focus == this || isAncestorOf(focus);
    // The old content may hold the button whose press led here: it goes once the press is over.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = widget;
    widget->setParent(m_area);
    m_area->layout()->addWidget(widget);
    // setParent hides a widget, so it needs an explicit show even when the page is already
    // visible.
    widget->show();
    if (next == Content::branchSelection && keyboardHere) {
        focusOnArrival(widget);
    }
}

std::unique_ptr<AuthenticationPage> createSignInPage(const AppConfig& config, AuthenticationCubit& session,
                                                     SignInPageModel::Platform platform,
                                                     AuthenticationPageOptions options)
{
    auto slot = std::make_shared<QPointer<AuthenticationPage>>();
    // The hooks copy from options, so this must come before options is moved into the page below.
    // A failure during this construction finds the slot empty and goes straight to onClosed.
    auto model = std::make_unique<SignInPageModel>(config, session, std::move(platform),
                                                   AuthenticationPage::coordinatorHooks(slot, options));
    auto page = std::make_unique<AuthenticationPage>(model->login(), model->previousUsers(), model->branches(),
                                                     std::move(options));
    *slot = page.get();
    // Only the pointer moves; the model stays at its address, so the cubit references given to the
    // page remain valid.
    page->adopt(std::move(model));
    return page;
}

} // namespace movra
