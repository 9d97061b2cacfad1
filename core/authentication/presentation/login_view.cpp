/*
 * Builds the boxes at the start of the sign-in: a loading box, a box for the time the browser is
 * open, and LoginView, which follows the previous-users cubit. In LoginView each state goes
 * through render, which maps it to a Kind, and showKind replaces the dialog when the kind or the
 * users differ. A reported failure goes out through the showFailure action, and a view still
 * loading turns into the empty start view once the message is closed. The buttons only call the
 * given actions or the login cubit; they do not change the view themselves.
 */
#include "core/authentication/presentation/login_view.h"

#include "core/authentication/presentation/previous_user_list_view.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra::auth_ui {

MovraAuthenticationDialog* makeLoadingView(QWidget* parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* progress = new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label(), content);
    progress->setObjectName(QStringLiteral("sign-in-loading-progress"));
    column->addWidget(progress, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    MovraAuthenticationDialogOptions options;
    options.content = content;
    // Nothing to press yet: the action is shown, without a callback, so it is disabled.
    options.primaryAction = MovraBottomButtonBarAction(L10n::current().branch_selection_start_app(), nullptr);
    auto* dialog = new MovraAuthenticationDialog(std::move(options), parent);
    dialog->setObjectName(QStringLiteral("sign-in-loading-view"));
    return dialog;
}

MovraAuthenticationDialog* makeBrowserWaitingView(LoginCubit& login, QWidget* parent)
{
    const L10nInternal& texts = L10n::current();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* progress = new MovraProgressIndicator(false, std::nullopt, texts.common_loading_label(), content);
    progress->setObjectName(QStringLiteral("sign-in-browser-progress"));
    column->addWidget(progress, 0, Qt::AlignHCenter | Qt::AlignTop);
    auto* text = new MovraText(MovraTextDef::bodyLarge(texts.authentication_waiting_for_browser_text(),
                                                       MovraTextOptions().withColor(TextColor::secondary)),
                               content);
    text->setObjectName(QStringLiteral("sign-in-browser-text"));
    column->addWidget(text);
    column->addStretch(1);

    // A replaced box lives on until its deferred deletion, so its buttons check whether the cubit
    // still exists.
    QPointer<LoginCubit> cubit(&login);
    MovraAuthenticationDialogOptions options;
    options.title = texts.authentication_layout_select_account_title();
    options.content = content;
    options.primaryAction = MovraBottomButtonBarAction(texts.authentication_initial_login_button_label(), [cubit] {
        if (cubit) {
            cubit->login();
        }
    });
    options.secondaryAction = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), [cubit] {
        if (cubit) {
            cubit->cancelSignIn();
        }
    });
    auto* dialog = new MovraAuthenticationDialog(std::move(options), parent);
    dialog->setObjectName(QStringLiteral("sign-in-browser-view"));
    return dialog;
}

LoginView::LoginView(PreviousUsersCubit& previousUsers, LoginViewActions actions, bool reportsInitialFailure,
                     QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("sign-in-login-view"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // m_actions is already set at this point, which matters because a failure state can call
    // showFailure from inside this constructor. Later changes are reported whatever
    // reportsInitialFailure says.
    render(previousUsers.state(), reportsInitialFailure);
    previousUsers.subscribe(
        this, [this](const PreviousUsersState&, const PreviousUsersState& current) { render(current, true); });
}

void LoginView::render(const PreviousUsersState& state, bool report)
{
    if (const auto* failure = std::get_if<PreviousUsersFailureState>(&state)) {
        // The view stays as it is while the box is open. A read that failed before any list
        // was shown leaves the empty start view behind, so signing in stays possible.
        if (!report) {
            // A failure that is not to be reported still needs a view the user can sign in from,
            // so it goes straight to the empty one.
            showKind(Kind::empty, {});
            return;
        }
        // Only a view that has shown nothing yet gets the loading box behind the message; one with
        // a list keeps it.
        if (!m_built) {
            showKind(Kind::loading, {});
        }
        if (m_actions.showFailure) {
            QPointer<LoginView> self(this);
            m_actions.showFailure(failure->failure, [self] {
                // Checked at closing time: if a list arrived while the message was open, the kind
                // is loaded by now and must not be replaced by the empty view.
                if (self && self->m_kind == Kind::loading) {
                    self->showKind(Kind::empty, {});
                }
            });
        } else if (m_kind == Kind::loading) {
            // Without a showFailure action nobody will call back, so loading is ended at once.
            showKind(Kind::empty, {});
        }
        return;
    }
    if (const auto* loaded = std::get_if<PreviousUsersLoadedState>(&state)) {
        showKind(Kind::loaded, loaded->users);
    } else if (std::holds_alternative<PreviousUsersEmptyState>(state)) {
        showKind(Kind::empty, {});
    } else {
        // Whatever is neither a failure, loaded nor empty counts as still loading.
        showKind(Kind::loading, {});
    }
}

void LoginView::showKind(Kind kind, const QList<User>& users)
{
    // m_kind starts as loading, so m_built is what lets the first loading box be built. After
    // that, the same kind with equal users keeps the dialog as it is.
    if (m_built && kind == m_kind && users == m_users) {
        return;
    }
    m_built = true;
    m_kind = kind;
    m_users = users;

    MovraAuthenticationDialog* next = nullptr;
    if (kind == Kind::loading) {
        next = makeLoadingView();
    } else {
        const L10nInternal& texts = L10n::current();
        QWidget* content = nullptr;
        if (kind == Kind::loaded) {
            // Copied out of m_actions so that the button callbacks do not touch this view, which
            // may be on its way out when they run.
            auto signIn = m_actions.signIn;
            content = new PreviousUserListView(users, [signIn](const User& user) {
                if (signIn) {
                    signIn(user.email);
                }
            });
        } else {
            // Line separators: the paragraph's own breaks (a blank line between its two parts).
            QString text = texts.authentication_initial_login_text();
            // Two newlines between A and B become two line separators, which leaves one empty line
            // within a single paragraph.
            text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
            content = new MovraText(MovraTextDef::bodyLarge(text, MovraTextOptions().withColor(TextColor::secondary)));
            content->setObjectName(QStringLiteral("sign-in-initial-text"));
        }
        MovraAuthenticationDialogOptions options;
        options.title = texts.authentication_layout_select_account_title();
        options.content = content;
        auto signIn = m_actions.signIn;
        options.primaryAction = MovraBottomButtonBarAction(texts.authentication_initial_login_button_label(), [signIn] {
            if (signIn) {
                signIn(QString());
            }
        });
        auto learnMore = m_actions.learnMore;
        options.secondaryAction = MovraBottomButtonBarAction(texts.login_dialog_learn_more_button(), [learnMore] {
            if (learnMore) {
                learnMore();
            }
        });
        // Passed on as it is: when no recoveryMode was given, onAdvancedFunctions is empty too.
        options.onAdvancedFunctions = m_actions.recoveryMode;
        next = new MovraAuthenticationDialog(std::move(options));
        next->setObjectName(kind == Kind::loaded ? QStringLiteral("sign-in-start-view-accounts")
                                                 : QStringLiteral("sign-in-start-view-empty"));
    }

    // The old box may be the sender of the press that led here: it goes once the press is over.
    if (m_dialog) {
        // Hidden at once because the deletion is deferred, and both boxes would otherwise share
        // the layout until then.
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_dialog = next;
    next->setParent(this);
    layout()->addWidget(next);
    next->show();
}

} // namespace movra::auth_ui
