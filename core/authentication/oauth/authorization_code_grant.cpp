/*
 * Builds both ends of an authorization-code grant with PKCE: the address that sends the user to
 * the provider, and the form that trades the returned code for tokens. authorizationUrl has to run
 * first, because it stores the redirect address and the state that the later steps compare with or
 * send again. handleCallback then sorts the redirect into a code, a provider error or an invalid
 * answer, and leaves the grant unchanged.
 */
#include "core/authentication/oauth/authorization_code_grant.h"

#include "core/authentication/oauth/pkce.h"

#include <QList>
#include <QPair>

namespace movra::auth {

QString AuthorizationCallback::message() const
{
    switch (kind) {
    case Kind::Code: return QStringLiteral("Authorization code received");
    case Kind::ProviderError: {
        QString text = QStringLiteral("Authorization error: ") + error;
        if (!description.isEmpty()) {
            text += QStringLiteral(": ") + description;
        }
        return text;
    }
    case Kind::Invalid: return error;
    }
    return error;
}

AuthorizationCodeGrant::AuthorizationCodeGrant(QString clientId, QUrl authorizationEndpoint, QUrl tokenEndpoint,
                                               QString codeVerifier)
    : m_clientId(std::move(clientId))
    , m_authorizationEndpoint(std::move(authorizationEndpoint))
    , m_tokenEndpoint(std::move(tokenEndpoint))
    , m_codeVerifier(std::move(codeVerifier))
{
}

QString encodeFormValue(const QString& value)
{
    // The encoder works on UTF-8 bytes and yields plain ASCII, so Latin-1 loses nothing: "a b"
    // becomes "a%20b".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray encodeForm(const FormFields& form)
{
    QByteArray body;
    for (const auto& [key, value] : form) {
        // Each field adds at least "=", so the body is empty only before the first one and no "&"
        // leads.
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

std::optional<QUrl> AuthorizationCodeGrant::authorizationUrl(const QUrl& redirectUri, const QStringList& scopes,
                                                             const QString& state, const FormFields& endpointParameters)
{
    // A refused second call leaves the stored redirect address and state alone, so the first
    // request can still be answered.
    if (m_urlProduced) {
        return std::nullopt;
    }
    m_urlProduced = true;
    m_redirectUri = redirectUri;
    m_state = state;

    // The endpoint's own parameters come first, then the grant's, in a fixed order.
    FormFields items = QUrlQuery(m_authorizationEndpoint).queryItems(QUrl::FullyDecoded);
    items.append(endpointParameters);
    items.append({QStringLiteral("response_type"), QStringLiteral("code")});
    items.append({QStringLiteral("client_id"), m_clientId});
    items.append({QStringLiteral("redirect_uri"), redirectUri.toString(QUrl::FullyEncoded)});
    items.append({QStringLiteral("code_challenge"), pkce::codeChallengeS256(m_codeVerifier)});
    items.append({QStringLiteral("code_challenge_method"), QStringLiteral("S256")});
    items.append({QStringLiteral("state"), state});
    items.append({QStringLiteral("scope"), scopes.join(QLatin1Char(' '))});

    QString query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty()) {
            query += QLatin1Char('&');
        }
        // The endpoint's own items were decoded above so that they are encoded only once here; a
        // "%20" kept as it was would turn into "%2520".
        query += encodeFormValue(key) + QLatin1Char('=') + encodeFormValue(value);
    }
    QUrl url = m_authorizationEndpoint;
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

AuthorizationCallback AuthorizationCodeGrant::handleCallback(const QUrlQuery& query) const
{
    AuthorizationCallback result;
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // The state is checked before the error and the code, so neither counts without it. A missing
    // item reads as empty and m_state starts empty, so without the other two tests a bare redirect
    // would match a grant that was never used.
    if (!m_urlProduced || !query.hasQueryItem(QStringLiteral("state")) || state != m_state) {
        result.error = QStringLiteral("State mismatch");
        return result;
    }
    if (query.hasQueryItem(QStringLiteral("error"))) {
        result.kind = AuthorizationCallback::Kind::ProviderError;
        result.error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        result.description = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        result.errorUri = query.queryItemValue(QStringLiteral("error_uri"), QUrl::FullyDecoded);
        return result;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        result.error = QStringLiteral("Missing authorization code");
        return result;
    }
    result.kind = AuthorizationCallback::Kind::Code;
    result.code = code;
    return result;
}

// The provider expects the redirect address of the authorization request again, hence the same
// fully encoded form. It hashes the verifier and compares the result with the earlier challenge.
FormFields AuthorizationCodeGrant::tokenRequestForm(const QString& code) const
{
    return {
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), m_redirectUri.toString(QUrl::FullyEncoded)},
        {QStringLiteral("code_verifier"), m_codeVerifier},
        {QStringLiteral("client_id"), m_clientId},
    };
}

} // namespace movra::auth
