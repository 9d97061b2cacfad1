#include "core/authentication/sign_in/login_cubit.h"

#include "core/authentication/failures/authentication_failures.h"
#include "core/common/logging/log.h"

namespace movra {

namespace {
const QString kLogName = QStringLiteral("LoginCubit");
}

LoginCubit::LoginCubit(std::shared_ptr<SignInFlow> flow, std::shared_ptr<CurrentUserReader> users,
                       auth::TimerFactory& timers, QObject* parent)
    : Cubit<LoginState>(UnauthorizedLoginState{}, parent)
    , m_flow(std::move(flow))
    , m_users(std::move(users))
    , m_resetTimer(timers.createTimer())
{
}

LoginCubit::~LoginCubit()
{
    m_resetTimer->cancel();
}

void LoginCubit::close()
{
    m_resetTimer->cancel();
    // The page is going away: a browser sign-in still waiting must not keep
    // the redirect port for the next sign-in page.
    if (!isClosed()) {
        m_flow->cancel();
    }
    Cubit<LoginState>::close();
}

void LoginCubit::transition(LoginState next)
{
    if (isClosed() || next == state()) {
        return;
    }
    if (const auto* failure = std::get_if<FailureLoginState>(&next); failure && failure->failure) {
        logError(failure->failure->message(), failure->failure, kLogName);
    }
    emitState(next);
    if (const auto* authorized = std::get_if<AuthorizedLoginState>(&next)) {
        readUser(authorized->credentials);
    }
}

// No load(): every state goes through transition(), which logs a failure and reads the user once
// the browser signed in, and the sign-in waits for the browser beside a timer that changes the
// state meanwhile. A newer sign-in or a cancel drops the flow's late end by the generation.
QCoro::Task<> LoginCubit::login(QString email)
{
    if (isClosed() || std::holds_alternative<LoadingLoginState>(state())) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    transition(LoadingLoginState{});
    // After a second the page says that it waits for the browser and offers to cancel or to
    // start again; the flow's result still applies when it comes.
    m_resetTimer->start(kResetDelay, [this] { transition(WaitingForBrowserLoginState{}); });

    const auto life = lifetime();
    const std::shared_ptr<SignInFlow> flow = m_flow;
    const auth::SignInOutcome outcome = co_await owned([&] { return flow->signIn(email); });
    if (!life->open || generation != m_generation) {
        // Closed, or a newer sign-in took over: this result no longer counts.
        co_return;
    }
    m_resetTimer->cancel();

    using Kind = auth::SignInOutcome::Kind;
    switch (outcome.kind) {
    case Kind::SignedIn: transition(AuthorizedLoginState{outcome.credentials}); break;
    case Kind::Cancelled:
        logError(QStringLiteral("Exception: ") + outcome.error, nullptr, kLogName);
        transition(UnauthorizedLoginState{});
        break;
    case Kind::TimedOut:
        // The browser never came back (the identity provider did not answer, or the sign-in
        // there was left): the page says that it cannot go on.
        transition(FailureLoginState{AuthenticationFailure::unanswered(outcome.error)});
        break;
    case Kind::AccessDenied:
        // The user cancelled at the provider: back to the start, nothing to report.
        transition(UnauthorizedLoginState{});
        break;
    case Kind::Failed:
        if (outcome.error == QLatin1String("No refresh token")) {
            logWarning(QStringLiteral("No refresh token"), kLogName);
        }
        transition(FailureLoginState{AuthenticationFailure::withText(outcome.error)});
        break;
    }
}

QCoro::Task<> LoginCubit::readUser(KivoCredentials credentials)
{
    const auto life = lifetime();
    const std::shared_ptr<CurrentUserReader> users = m_users;
    const Result<SignedInUser> result = co_await owned([&] { return users->readCurrentUser(credentials.accessToken); });
    if (!life->open) {
        co_return;
    }
    // Only the sign-in that asked may go on; a restart or log-out meanwhile wins.
    const auto* authorized = std::get_if<AuthorizedLoginState>(&state());
    if (!authorized || authorized->credentials != credentials) {
        co_return;
    }
    if (result.isFailure()) {
        transition(FailureLoginState{result.failure()});
    } else {
        transition(UserAuthorizedLoginState{credentials, result.data()});
    }
}

void LoginCubit::selectTenantBranch(auth::Branch branch, TenantId tenantId)
{
    if (const auto* user = std::get_if<UserAuthorizedLoginState>(&state())) {
        transition(BranchSelectedLoginState{user->credentials, user->user, std::move(tenantId), std::move(branch)});
    } else {
        transition(UnauthorizedLoginState{});
    }
}

void LoginCubit::cancelSignIn()
{
    if (!std::holds_alternative<LoadingLoginState>(state()) &&
        !std::holds_alternative<WaitingForBrowserLoginState>(state())) {
        return;
    }
    // The flow's late end no longer counts.
    ++m_generation;
    m_resetTimer->cancel();
    m_flow->cancel();
    transition(UnauthorizedLoginState{});
}

void LoginCubit::logOut()
{
    transition(UnauthorizedLoginState{});
}

} // namespace movra
