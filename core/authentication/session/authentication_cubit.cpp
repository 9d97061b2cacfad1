#include "core/authentication/session/authentication_cubit.h"

namespace movra {

OAuthTokenRefresher::OAuthTokenRefresher(QNetworkAccessManager* network, QString clientId)
    : m_client(network)
    , m_clientId(std::move(clientId))
{
}

QCoro::Task<auth::TokenResult> OAuthTokenRefresher::refresh(QUrl tokenEndpoint, QString refreshToken,
                                                            QStringList scopes)
{
    co_return co_await m_client.refresh(std::move(tokenEndpoint), std::move(refreshToken), std::move(scopes),
                                        m_clientId);
}

AuthenticationCubit::AuthenticationCubit(std::shared_ptr<TokenRefresher> refresher, std::shared_ptr<const Clock> clock,
                                         QObject* parent)
    : Cubit<AuthenticationState>(UnauthorizedState{false}, parent)
    , m_refresher(std::move(refresher))
    , m_clock(std::move(clock))
{
}

void AuthenticationCubit::authorized(std::optional<BranchId> branchId, KivoCredentials credentials,
                                     std::optional<TenantId> tenantId, std::optional<UserId> userId)
{
    emitState(AuthorizedState{std::move(credentials), std::move(tenantId), std::move(branchId), std::move(userId)});
}

void AuthenticationCubit::unauthorized(bool deleteLogInData)
{
    // No saved browser sign-in options exist to forget, whatever the flag says.
    Q_UNUSED(deleteLogInData);
    emitState(UnauthorizedState{true});
}

std::optional<QString> AuthenticationCubit::tenantId() const
{
    const auto* authorized = std::get_if<AuthorizedState>(&state());
    if (!authorized || !authorized->tenantId) {
        return std::nullopt;
    }
    return authorized->tenantId->value();
}

std::optional<QString> AuthenticationCubit::branchId() const
{
    const auto* authorized = std::get_if<AuthorizedState>(&state());
    if (!authorized || !authorized->branchId) {
        return std::nullopt;
    }
    return authorized->branchId->value();
}

std::optional<SessionProvider::Credentials> AuthenticationCubit::credentials() const
{
    const auto* authorized = std::get_if<AuthorizedState>(&state());
    if (!authorized) {
        return std::nullopt;
    }
    return SessionProvider::Credentials{authorized->credentials.accessToken, authorized->credentials.expiration};
}

QCoro::Task<std::optional<SessionProvider::Credentials>> AuthenticationCubit::refreshCredentials()
{
    const std::optional<KivoCredentials> refreshed = co_await refreshKivoCredentials();
    if (!refreshed) {
        co_return std::nullopt;
    }
    co_return SessionProvider::Credentials{refreshed->accessToken, refreshed->expiration};
}

QCoro::Task<std::optional<KivoCredentials>> AuthenticationCubit::refreshKivoCredentials()
{
    const auto* authorized = std::get_if<AuthorizedState>(&state());
    if (isClosed() || !authorized) {
        co_return std::nullopt;
    }
    if (!authorized->credentials.isExpiredAt(m_clock->now())) {
        co_return authorized->credentials;
    }
    if (std::shared_ptr<Flight> flight = m_flight) {
        FlightAwaiter joined{flight}; // named: GCC 12 destroys a braced co_await operand twice
        co_await joined;
        // A copy: QCoro moves from an lvalue handed to co_return, and every joined caller reads it.
        std::optional<KivoCredentials> result = flight->result;
        co_return result;
    }
    const AuthorizedState snapshot = *authorized;
    co_return co_await runRefresh(snapshot);
}

// No load(): the refresh answers every caller that joined its flight with the new credentials
// (a load shows its answer only), and it applies only while the session it began in lasts.
QCoro::Task<std::optional<KivoCredentials>> AuthenticationCubit::runRefresh(AuthorizedState snapshot)
{
    auto flight = std::make_shared<Flight>();
    m_flight = flight;
    const auto life = lifetime();
    const std::shared_ptr<TokenRefresher> refresher = m_refresher;
    const std::shared_ptr<const Clock> clock = m_clock;

    const QDateTime requestStart = clock->now();
    const KivoCredentials& old = snapshot.credentials;
    const QUrl endpoint(old.tokenEndpoint);
    const auth::TokenResult result =
        co_await owned([&] { return refresher->refresh(endpoint, old.refreshToken, old.scopes); });

    std::optional<KivoCredentials> outcome;
    if (life->open) {
        const auto* current = std::get_if<AuthorizedState>(&state());
        if (!current || *current != snapshot) {
            // Signed out or signed in anew meanwhile: this refresh no longer applies.
            if (current && !current->credentials.isExpiredAt(clock->now())) {
                outcome = current->credentials;
            }
        } else if (const auto* response = std::get_if<auth::TokenResponse>(&result)) {
            outcome = auth::credentialsFromResponse(*response, requestStart, endpoint, old.refreshToken, old.scopes);
        }
        if (current && *current == snapshot) {
            if (outcome) {
                // Tenant, branch and user stay as they were.
                emitState(AuthorizedState{*outcome, snapshot.tenantId, snapshot.branchId, snapshot.userId});
            } else {
                // Refused, unreachable, or an answer without expiry: the session ends quietly.
                emitState(UnauthorizedState{false});
            }
        }
        if (m_flight == flight) {
            m_flight.reset();
        }
    }

    flight->done = true;
    flight->result = outcome;
    std::vector<std::coroutine_handle<>> waiters = std::move(flight->waiters);
    for (std::coroutine_handle<> waiter : waiters) {
        waiter.resume();
    }
    co_return outcome;
}

} // namespace movra
