#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <QList>
#include <QPair>

#include <optional>

namespace movra::auth {

// Fields of a form-encoded request body, in order.
using FormFields = QList<QPair<QString, QString>>;

// What the provider's redirect said about one authorization request.
struct AuthorizationCallback
{
    enum class Kind {
        Code,          // a code for this grant
        ProviderError, // the provider answered with "error" (e.g. "access_denied")
        Invalid,       // wrong state or no code
    };
    Kind kind = Kind::Invalid;
    QString code;        // Kind::Code only; never logged
    QString error;       // provider error code, or what was wrong
    QString description; // provider's "error_description", when given
    QString errorUri;    // provider's "error_uri", when given

    // Text for failures and logs; never contains the code.
    QString message() const;
};

// One OAuth 2.0 authorization-code grant with PKCE (RFC 6749, RFC 7636)
// for a public client: no client secret.
class AuthorizationCodeGrant
{
public:
    AuthorizationCodeGrant(QString clientId, QUrl authorizationEndpoint, QUrl tokenEndpoint, QString codeVerifier);

    const QString& clientId() const { return m_clientId; }
    const QUrl& tokenEndpoint() const { return m_tokenEndpoint; }
    const QString& codeVerifier() const { return m_codeVerifier; }
    const QUrl& redirectUri() const { return m_redirectUri; }

    // The address to open in the browser. A grant produces it only once:
    // a second call returns nothing.
    // `endpointParameters` are the authorization endpoint's own query
    // parameters; they come before the grant's.
    std::optional<QUrl> authorizationUrl(const QUrl& redirectUri, const QStringList& scopes, const QString& state,
                                         const FormFields& endpointParameters = {});

    // Checks the redirect's query against this grant's state.
    AuthorizationCallback handleCallback(const QUrlQuery& query) const;

    // Form fields of the code-for-token request.
    FormFields tokenRequestForm(const QString& code) const;

private:
    QString m_clientId;
    QUrl m_authorizationEndpoint;
    QUrl m_tokenEndpoint;
    QString m_codeVerifier;
    QUrl m_redirectUri;
    QString m_state;
    bool m_urlProduced = false;
};

// Percent-encodes every character but the unreserved ones, so that
// delimiters inside values (":", "/", "+", "@", blanks) survive intact.
QString encodeFormValue(const QString& value);
QByteArray encodeForm(const FormFields& form);

} // namespace movra::auth
