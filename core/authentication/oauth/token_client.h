#pragma once

#include "core/authentication/oauth/authorization_code_grant.h"
#include "core/authentication/oauth/sign_in_settings.h"
#include "core/authentication/session/kivo_credentials.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <variant>

class QNetworkAccessManager;

namespace movra::auth {

// A successful answer of the token endpoint (RFC 6749, section 5.1).
struct TokenResponse
{
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<qint64> expiresInSeconds;
    QStringList scopes;
    QString tokenType;
};

// Why a token request failed. `message` is safe to log: it never holds a
// token, a code or a form value.
struct TokenError
{
    enum class Kind {
        Refused,     // the endpoint answered with an OAuth error (e.g. "invalid_grant")
        Network,     // no answer, time-out, TLS failure
        BadResponse, // an answer that is not a token response
        InsecureEndpoint,
    };
    Kind kind = Kind::Network;
    QString message;
};

using TokenResult = std::variant<TokenResponse, TokenError>;

// Parses a token endpoint's JSON body.
TokenResult parseTokenResponse(int httpStatus, const QByteArray& body);

// Credentials from a token response. The expiry is counted from the moment
// the request started, less a margin of 10 s, so that a token is refreshed
// before the backend could see it expire. Without "expires_in" there are
// no credentials.
std::optional<KivoCredentials> credentialsFromResponse(const TokenResponse& response, const QDateTime& requestStart,
                                                       const QUrl& tokenEndpoint,
                                                       const QString& previousRefreshToken = {},
                                                       const QStringList& previousScopes = {});

inline constexpr std::chrono::seconds kExpiryMargin{10};

// Posts form-encoded requests to a token endpoint.
class TokenClient
{
public:
    explicit TokenClient(QNetworkAccessManager* network);

    QCoro::Task<TokenResult> requestToken(QUrl endpoint, FormFields form);

    // The refresh-token grant (RFC 6749, section 6).
    QCoro::Task<TokenResult> refresh(QUrl endpoint, QString refreshToken, QStringList scopes, QString clientId);

    void setTransferTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_timeout{30000};
};

} // namespace movra::auth
