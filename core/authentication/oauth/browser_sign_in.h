#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "core/authentication/oauth/authorization_code_grant.h"
#include "core/authentication/oauth/sign_in_settings.h"
#include "core/authentication/oauth/token_client.h"
#include "core/authentication/platform/timers.h"
#include "core/authentication/platform/system_browser.h"
#include "core/authentication/session/kivo_credentials.h"

#include <QCoroTask>

#include <chrono>
#include <map>
#include <memory>

class QNetworkAccessManager;

namespace movra::auth {

class LoopbackRedirectListener;

// How one browser sign-in ended.
struct SignInOutcome
{
    enum class Kind {
        SignedIn,     // credentials hold the new tokens
        Cancelled,    // cancelled, or a newer sign-in took over
        TimedOut,     // no redirect within the time-out
        AccessDenied, // the user cancelled at the identity provider
        Failed,       // anything else; `error` says what (never a token or code)
    };
    Kind kind = Kind::Failed;
    KivoCredentials credentials;
    QString error;

    // The failure text, "Authentication failure: " + error.
    QString failureMessage() const { return QStringLiteral("Authentication failure: ") + error; }
};

inline constexpr std::chrono::seconds kBrowserSignInTimeout{300};

// The browser part of the sign-in, as the sign-in state holder sees it.
class SignInFlowInterface
{
public:
    virtual ~SignInFlowInterface() = default;
    virtual QCoro::Task<SignInOutcome> signIn(QString loginHint) = 0;
    // Ends a sign-in still waiting for the browser (as cancelled) and frees the redirect port.
    virtual void cancel() = 0;
};

// The authorization-code flow with PKCE through the system browser and a
// loopback redirect. One instance serves the sign-in page; a new sign-in
// ends the one still waiting (as cancelled).
class BrowserSignIn : public QObject, public SignInFlowInterface
{
    Q_OBJECT

public:
    struct Dependencies
    {
        SystemBrowser* browser = nullptr;
        QNetworkAccessManager* network = nullptr;
        const Clock* clock = nullptr;
        TimerFactory* timers = nullptr;
    };

    BrowserSignIn(SignInSettings settings, Dependencies dependencies, QObject* parent = nullptr);
    ~BrowserSignIn() override;

    // Runs one sign-in. `loginHint` is the e-mail address of a previous
    // account, or empty.
    QCoro::Task<SignInOutcome> signIn(QString loginHint) override;
    void cancel() override;

    // Port actually bound (for tests that listen on a free port).
    void setListenPort(quint16 port) { m_listenPort = port; }
    quint16 boundPort() const;
    // Sign-ins whose verifier is still kept (at most the one under way).
    std::size_t pendingGrants() const { return m_grants.size(); }

    // Scopes requested: the client id (an access token for our own API) and
    // offline access (a refresh token).
    QStringList scopes() const;

private:
    QCoro::Task<SignInOutcome> exchange(QUrl redirect);
    static SignInOutcome cancelled();
    static SignInOutcome timedOut();
    static SignInOutcome failed(QString error);

    SignInSettings m_settings;
    Dependencies m_deps;
    TokenClient m_tokenClient;
    quint16 m_listenPort = kLoopbackRedirectPort;
    // The grant of the sign-in under way, by state; a redirect only finds its own.
    std::map<QString, AuthorizationCodeGrant> m_grants;
    QPointer<LoopbackRedirectListener> m_listener;
    std::unique_ptr<OneShotTimer> m_timeout;
    // The listener whose wait the time-out ended.
    QPointer<LoopbackRedirectListener> m_timedOut;
};

} // namespace movra::auth
