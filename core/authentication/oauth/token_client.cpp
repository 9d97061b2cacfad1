/*
 * Posts form requests to a token endpoint and turns the answers into either a token response or a
 * typed error. refresh() only builds its form and hands over to requestToken(), which checks the
 * address, waits for the reply without blocking and leaves the body to parseTokenResponse().
 * Turning a response into credentials is a separate step, because it needs the request's start
 * time and the values to fall back on.
 */
#include "core/authentication/oauth/token_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoroNetworkReply>

#include <cmath>
#include <memory>

namespace movra::auth {

namespace {

TokenError error(TokenError::Kind kind, QString message)
{
    return TokenError{kind, std::move(message)};
}

// Accepts "a b" as well as ["a", "b"]. Other types give an empty list, which
// credentialsFromResponse() takes as "keep the previous scopes".
QStringList scopesOf(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    QStringList scopes;
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            if (item.isString()) {
                scopes.append(item.toString());
            }
        }
    }
    return scopes;
}

} // namespace

TokenResult parseTokenResponse(int httpStatus, const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // An unparsable body gives an empty object, so the lookups for an error status below find
    // empty strings. The parse error itself matters only for a 2xx answer: a 502 with an HTML page
    // is reported as Refused with its status, not as BadResponse.
    const QJsonObject object = document.object();

    if (httpStatus < 200 || httpStatus >= 300) {
        // Only the OAuth error code and its description are kept: they carry no secret.
        const QString code = object.value(QStringLiteral("error")).toString();
        if (code.isEmpty()) {
            return error(TokenError::Kind::Refused, QStringLiteral("Token endpoint answered HTTP %1").arg(httpStatus));
        }
        QString message = QStringLiteral("Token endpoint refused: ") + code;
        const QString description = object.value(QStringLiteral("error_description")).toString();
        if (!description.isEmpty()) {
            message += QStringLiteral(": ") + description;
        }
        return error(TokenError::Kind::Refused, message);
    }
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return error(TokenError::Kind::BadResponse, QStringLiteral("Token response is not a JSON object"));
    }
    // An error field wins even with a 2xx status and even if an access token is present.
    if (object.contains(QStringLiteral("error"))) {
        return error(TokenError::Kind::Refused,
                     QStringLiteral("Token endpoint refused: ") + object.value(QStringLiteral("error")).toString());
    }
    const QJsonValue accessToken = object.value(QStringLiteral("access_token"));
    if (!accessToken.isString() || accessToken.toString().isEmpty()) {
        return error(TokenError::Kind::BadResponse, QStringLiteral("Token response without access token"));
    }

    TokenResponse response;
    response.accessToken = accessToken.toString();
    response.tokenType = object.value(QStringLiteral("token_type")).toString();
    const QJsonValue refreshToken = object.value(QStringLiteral("refresh_token"));
    // An empty refresh token counts as absent; otherwise it would replace the previous one in
    // credentialsFromResponse().
    if (refreshToken.isString() && !refreshToken.toString().isEmpty()) {
        response.refreshToken = refreshToken.toString();
    }
    const QJsonValue expiresIn = object.value(QStringLiteral("expires_in"));
    // Some providers send the lifetime as a string; both forms are accepted,
    // anything that is not a sane whole number of seconds is treated as absent.
    std::optional<double> seconds;
    if (expiresIn.isDouble()) {
        seconds = expiresIn.toDouble();
    } else if (expiresIn.isString()) {
        bool ok = false;
        // "3600" is accepted; "1h" fails to convert and leaves the lifetime unset.
        const qint64 parsed = expiresIn.toString().toLongLong(&ok);
        if (ok) {
            seconds = static_cast<double>(parsed);
        }
    }
    // The upper bound is 315,360,000 seconds. Checking the range first also keeps the cast
    // defined, as a double too large for qint64 must not be converted.
    if (seconds && std::isfinite(*seconds) && *seconds >= 0 && *seconds <= 10.0 * 365 * 24 * 3600) {
        response.expiresInSeconds = static_cast<qint64>(*seconds);
    }
    response.scopes = scopesOf(object.value(QStringLiteral("scope")));
    return response;
}

std::optional<KivoCredentials> credentialsFromResponse(const TokenResponse& response, const QDateTime& requestStart,
                                                       const QUrl& tokenEndpoint, const QString& previousRefreshToken,
                                                       const QStringList& previousScopes)
{
    if (!response.expiresInSeconds) {
        return std::nullopt;
    }
    KivoCredentials credentials;
    credentials.accessToken = response.accessToken;
    // A refresh answer may leave out the refresh token, in which case the old one stays in use.
    // With the default argument the field ends up empty.
    credentials.refreshToken = response.refreshToken.value_or(previousRefreshToken);
    credentials.tokenEndpoint = tokenEndpoint.toString(QUrl::FullyEncoded);
    credentials.scopes = response.scopes.isEmpty() ? previousScopes : response.scopes;
    // A request started at 12:00:00 with a lifetime of 3600 expires at 12:59:50. A lifetime under
    // 10 seconds gives a time before the start, so such a token counts as expired at once.
    credentials.expiration = requestStart.addSecs(*response.expiresInSeconds - kExpiryMargin.count());
    return credentials;
}

// The network manager is not owned and has to outlive this client and its running requests.
TokenClient::TokenClient(QNetworkAccessManager* network) : m_network(network) {}

// Arguments are taken by value because the coroutine is suspended while it waits, and references
// to the caller's objects could dangle by then.
QCoro::Task<TokenResult> TokenClient::requestToken(QUrl endpoint, FormFields form)
{
    if (!isAllowedTokenEndpoint(endpoint)) {
        co_return error(TokenError::Kind::InsecureEndpoint,
                        QStringLiteral("Token endpoint is neither https nor loopback"));
    }
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    // Tokens must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // The coroutine can resume from inside the reply's own finished signal, so the reply is
    // released through deleteLater() instead of being deleted directly.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(m_network->post(request, encodeForm(form)),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    co_await qCoro(reply.get()).waitForFinished();

    // The status decides, not the reply's error, because Qt also reports HTTP 400 as an error
    // although its body holds the OAuth code to parse. A redirect is not followed, so it arrives
    // here as a 3xx and becomes Refused.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        co_return error(TokenError::Kind::Network, QStringLiteral("Token request failed: ") + reply->errorString());
    }
    co_return parseTokenResponse(status.toInt(), reply->readAll());
}

QCoro::Task<TokenResult> TokenClient::refresh(QUrl endpoint, QString refreshToken, QStringList scopes, QString clientId)
{
    FormFields form{
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken},
    };
    // An empty scope list or client id is left out of the form altogether, not added as a blank
    // field.
    if (!scopes.isEmpty()) {
        form.append({QStringLiteral("scope"), scopes.join(QLatin1Char(' '))});
    }
    if (!clientId.isEmpty()) {
        form.append({QStringLiteral("client_id"), clientId});
    }
    co_return co_await requestToken(std::move(endpoint), std::move(form));
}

} // namespace movra::auth
