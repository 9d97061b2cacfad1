/*
 * Signs the user in through the system browser: signIn opens the provider's page, waits for a
 * loopback listener to receive the redirect, and exchange turns that redirect into credentials.
 * The attempts share one grant map keyed by state, one current listener and one timer, so a new
 * attempt first ends the one before it. Both coroutines can outlive this object while they are
 * suspended, so they check a QPointer to it before touching members again. Every ending, failures
 * included, is reported as a SignInOutcome.
 */
#include "core/authentication/oauth/browser_sign_in.h"

#include "core/authentication/oauth/loopback_redirect_listener.h"
#include "core/authentication/oauth/pkce.h"

#include <QUrlQuery>
#include <QUuid>

#include <QCoroSignal>

namespace movra::auth {

// The port is read from m_settings, not from the moved-from parameter, so m_settings has to be
// declared before m_listenPort. A redirect address without a port falls back to
// kLoopbackRedirectPort.
BrowserSignIn::BrowserSignIn(SignInSettings settings, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_deps(dependencies)
    , m_tokenClient(dependencies.network)
    // The listener takes the port the redirect address names: the browser is sent there.
    , m_listenPort(quint16(m_settings.redirectUri.port(kLoopbackRedirectPort)))
    , m_timeout(dependencies.timers->createTimer())
{
}

BrowserSignIn::~BrowserSignIn()
{
    // The timer's callback captures this and must not fire once the object is gone.
    m_timeout->cancel();
}

void BrowserSignIn::cancel()
{
    m_timeout->cancel();
    m_grants.clear();
    if (m_listener) {
        m_listener->cancel();
    }
}

quint16 BrowserSignIn::boundPort() const
{
    // Zero means that there is no listener, for example before the first sign-in.
    return m_listener ? m_listener->port() : 0;
}

QStringList BrowserSignIn::scopes() const
{
    // offline_access asks for a refresh token, without which exchange reports a failure.
    return {m_settings.clientId, QStringLiteral("offline_access")};
}

SignInOutcome BrowserSignIn::cancelled()
{
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::Cancelled;
    outcome.error = QStringLiteral("CANCELED: User canceled login");
    return outcome;
}

SignInOutcome BrowserSignIn::timedOut()
{
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::TimedOut;
    outcome.error = QStringLiteral("No answer from the browser within %1 s").arg(kBrowserSignInTimeout.count());
    return outcome;
}

SignInOutcome BrowserSignIn::failed(QString error)
{
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::Failed;
    outcome.error = std::move(error);
    return outcome;
}

QCoro::Task<SignInOutcome> BrowserSignIn::signIn(QString loginHint)
{
    // The state ties the redirect to this very request. It must not be
    // guessable, so it is random rather than time-based.
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AuthorizationCodeGrant grant(m_settings.clientId, m_settings.authorizationEndpoint(), m_settings.tokenEndpoint(),
                                 pkce::generateCodeVerifier());
    const std::optional<QUrl> url = grant.authorizationUrl(
        m_settings.redirectUri, scopes(), state,
        {{QStringLiteral("prompt"), QStringLiteral("login")}, {QStringLiteral("login_hint"), loginHint}});
    // One sign-in at a time: the verifier of an earlier attempt is of no use any more and does
    // not stay in memory.
    m_grants.clear();
    m_grants.insert_or_assign(state, std::move(grant));
    // However this attempt ends, its verifier goes with it.
    struct ForgetGrant
    {
        QPointer<BrowserSignIn> owner;
        QString state;
        ~ForgetGrant()
        {
            // The owner may be destroyed while the coroutine waits. If a newer attempt has already
            // cleared the map, erasing this state does nothing, and the newer grant stays because
            // it has another key.
            if (owner) {
                owner->m_grants.erase(state);
            }
        }
    } forget{this, state};

    // A sign-in still waiting ends now; its listener frees the port.
    if (m_listener) {
        m_listener->cancel();
        m_listener->deleteLater();
    }
    m_timeout->cancel();

    QPointer<LoopbackRedirectListener> listener = new LoopbackRedirectListener(m_settings.redirectUri, state, this);
    m_listener = listener;
    // Listening starts before the browser opens, so that a quick redirect finds the port open.
    if (!url || !listener->listen(m_listenPort)) {
        listener->cancel();
        co_return failed(QStringLiteral("PlatformException"));
    }
    if (!m_deps.browser->open(*url)) {
        listener->cancel();
        co_return failed(QStringLiteral("PlatformException"));
    }
    m_timeout->start(kBrowserSignInTimeout, [this, listener] {
        if (listener) {
            // A timeout and a cancellation both leave the listener without a result; remembering
            // which listener timed out lets the waiting coroutine tell them apart.
            m_timedOut = listener;
            listener->cancel();
        }
    });

    QPointer<BrowserSignIn> self(this);
    // If the listener has already finished, its signal is past and waiting for it would never end.
    if (!listener->isFinished()) {
        co_await qCoro(listener.data(), &LoopbackRedirectListener::finished);
    }
    if (!self || !listener) {
        co_return cancelled();
    }
    // When a newer sign-in has replaced the listener, the shared timer belongs to that one and
    // must keep running.
    if (m_listener == listener) {
        m_timeout->cancel();
    }
    const std::optional<QUrl> redirect = listener->result();
    if (!redirect) {
        co_return m_timedOut == listener ? timedOut() : cancelled();
    }
    m_deps.browser->raiseApplication();
    co_return co_await exchange(*redirect);
}

QCoro::Task<SignInOutcome> BrowserSignIn::exchange(QUrl redirect)
{
    const QUrlQuery query(redirect);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // The lookup fails once the grant has been cleared, so a late redirect cannot be exchanged for
    // tokens.
    const auto found = m_grants.find(state);
    if (!query.hasQueryItem(QStringLiteral("state")) || found == m_grants.end()) {
        co_return failed(QStringLiteral("Unknown state"));
    }
    const AuthorizationCodeGrant& grant = found->second;
    const AuthorizationCallback callback = grant.handleCallback(query);
    // A refusal at the provider has its own outcome, so callers can tell it from a failure.
    if (callback.kind == AuthorizationCallback::Kind::ProviderError &&
        callback.error == QLatin1String("access_denied")) {
        SignInOutcome denied;
        denied.kind = SignInOutcome::Kind::AccessDenied;
        co_return denied;
    }
    if (callback.kind != AuthorizationCallback::Kind::Code) {
        co_return failed(callback.message());
    }

    // grant refers into m_grants, which cancel or a new sign-in may clear during the request. The
    // endpoint is therefore copied and the form built before the wait, and grant is not used after
    // it.
    const QUrl tokenEndpoint = grant.tokenEndpoint();
    // Taken before the request is sent, so that a lifetime counted from it ends early rather than
    // late: with 3600 s and an answer after 2 s, 3598 s remain.
    const QDateTime requestStart = m_deps.clock->now();
    QPointer<BrowserSignIn> self(this);
    FormFields form = grant.tokenRequestForm(callback.code);
    const TokenResult result = co_await m_tokenClient.requestToken(tokenEndpoint, std::move(form));
    if (!self) {
        co_return failed(QStringLiteral("Sign-in closed"));
    }
    if (const auto* tokenError = std::get_if<TokenError>(&result)) {
        co_return failed(tokenError->message);
    }
    const TokenResponse& response = std::get<TokenResponse>(result);
    if (!response.refreshToken) {
        co_return failed(QStringLiteral("No refresh token"));
    }
    const std::optional<KivoCredentials> credentials = credentialsFromResponse(response, requestStart, tokenEndpoint);
    if (!credentials) {
        co_return failed(QStringLiteral("Token response without expiry"));
    }
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::SignedIn;
    outcome.credentials = *credentials;
    co_return outcome;
}

} // namespace movra::auth
