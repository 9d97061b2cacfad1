#include "tulm_api/session/session_token_source.h"

namespace movra {

SessionTokenSource::SessionTokenSource(SessionProvider& session, std::function<QDateTime()> clock)
    : m_session(session)
    , m_clock(std::move(clock))
{
}

SessionTokenSource::Token SessionTokenSource::tokenFrom(const std::optional<SessionProvider::Credentials>& credentials)
{
    if (!credentials)
        return {Token::Kind::RefreshFailed, {}};
    return {Token::Kind::Token, credentials->accessToken};
}

QCoro::Task<SessionTokenSource::Token> SessionTokenSource::accessToken()
{
    const std::optional<SessionProvider::Credentials> current = m_session.credentials();
    if (!current)
        co_return Token{};
    if (current->expiresAt > m_clock())
        co_return Token{Token::Kind::Token, current->accessToken};

    if (std::shared_ptr<Flight> flight = m_flight) {
        FlightAwaiter joined{flight}; // named: GCC 12 destroys a temporary co_await operand twice
        co_await joined;
        co_return tokenFrom(flight->result);
    }

    auto flight = std::make_shared<Flight>();
    m_flight = flight;
    std::optional<SessionProvider::Credentials> refreshed;
    try {
        refreshed = co_await m_session.refreshCredentials();
    } catch (...) {
        // The session promises not to throw; a throw still counts as a failed refresh.
        refreshed.reset();
    }
    flight->done = true;
    flight->result = refreshed;
    if (m_flight == flight)
        m_flight.reset();
    // Waiters resume on this (the Qt) thread, in the order they asked.
    std::vector<std::coroutine_handle<>> waiters = std::move(flight->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
    co_return tokenFrom(refreshed);
}

} // namespace movra
