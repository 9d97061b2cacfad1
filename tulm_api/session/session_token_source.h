#pragma once

#include "tulm_api/session/session_provider.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace movra {

// The access token for the next call. Refreshes an expired token once for all the calls that
// need it at the same time: the identity provider rotates the refresh token, so a second, parallel
// refresh would present a spent token and end the session.
class SessionTokenSource
{
public:
    struct Token
    {
        enum class Kind { None, Token, RefreshFailed };
        Kind kind = Kind::None;
        QString accessToken;
    };

    explicit SessionTokenSource(
        SessionProvider& session, std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); });

    // None when signed out; RefreshFailed when the token had expired and could not be refreshed.
    QCoro::Task<Token> accessToken();

private:
    struct Flight
    {
        bool done = false;
        std::optional<SessionProvider::Credentials> result;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct FlightAwaiter
    {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };

    static Token tokenFrom(const std::optional<SessionProvider::Credentials>& credentials);

    SessionProvider& m_session;
    std::function<QDateTime()> m_clock;
    std::shared_ptr<Flight> m_flight;
};

} // namespace movra
