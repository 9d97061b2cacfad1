#pragma once

#include "core/authentication/oauth/token_client.h"
#include "core/authentication/platform/timers.h"
#include "core/authentication/session/kivo_credentials.h"
#include "core/bloc/state_holder.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/session/session_provider.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace movra {

struct AuthorizedState
{
    KivoCredentials credentials;
    std::optional<TenantId> tenantId;
    std::optional<BranchId> branchId;
    // The user the sign-in read; nothing when the session was started without one.
    std::optional<UserId> userId;
    bool operator==(const AuthorizedState&) const = default;
};

struct UnauthorizedState
{
    // True when the user signed out or left the sign-in; false at start-up
    // and after a failed token refresh.
    bool isLoggedOut = false;
    bool operator==(const UnauthorizedState&) const = default;
};

using AuthenticationState = std::variant<UnauthorizedState, AuthorizedState>;

// Renews an access token with the refresh-token grant.
class TokenRefresher
{
public:
    virtual ~TokenRefresher() = default;
    virtual QCoro::Task<auth::TokenResult> refresh(QUrl tokenEndpoint, QString refreshToken, QStringList scopes) = 0;
};

// The refresh grant at the identity provider, carrying the application's client id.
class OAuthTokenRefresher final : public TokenRefresher
{
public:
    OAuthTokenRefresher(QNetworkAccessManager* network, QString clientId);
    QCoro::Task<auth::TokenResult> refresh(QUrl tokenEndpoint, QString refreshToken, QStringList scopes) override;

private:
    auth::TokenClient m_client;
    QString m_clientId;
};

// The one application-wide session: signed out at first, authorised by the
// sign-in with tokens, tenant and branch, refreshed when a call finds the
// token expired. Lives in memory only.
class AuthenticationCubit : public Cubit<AuthenticationState>, public SessionProvider
{
public:
    AuthenticationCubit(std::shared_ptr<TokenRefresher> refresher, std::shared_ptr<const Clock> clock,
                        QObject* parent = nullptr);

    void authorized(std::optional<BranchId> branchId, KivoCredentials credentials, std::optional<TenantId> tenantId,
                    std::optional<UserId> userId = std::nullopt);
    // Signs out. `deleteLogInData` would forget saved browser sign-in
    // options; this application saves none.
    void unauthorized(bool deleteLogInData = true);

    // The current credentials, refreshed first when expired. Nothing when
    // signed out or when the refresh failed (which ends the session).
    // Calls that find the token expired together share one refresh.
    QCoro::Task<std::optional<KivoCredentials>> refreshKivoCredentials();

    // SessionProvider, read by the backend client at every call.
    std::optional<QString> tenantId() const override;
    std::optional<QString> branchId() const override;
    std::optional<SessionProvider::Credentials> credentials() const override;
    QCoro::Task<std::optional<SessionProvider::Credentials>> refreshCredentials() override;

private:
    struct Flight
    {
        bool done = false;
        std::optional<KivoCredentials> result;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct FlightAwaiter
    {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<std::optional<KivoCredentials>> runRefresh(AuthorizedState snapshot);

    std::shared_ptr<TokenRefresher> m_refresher;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<Flight> m_flight;
};

} // namespace movra
