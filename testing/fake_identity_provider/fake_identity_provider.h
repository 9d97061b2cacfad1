#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace movra::testing {

// An OAuth 2.0 identity provider for tests and the local "dev" environment:
// authorization code with PKCE and the refresh grant, over plain HTTP on
// 127.0.0.1. It consents at once: the authorize endpoint redirects straight
// back to the client's redirect address.
class FakeIdentityProvider : public QObject
{
    Q_OBJECT

public:
    enum class AuthorizeAnswer {
        Grant,        // code + state
        AccessDenied, // error=access_denied + state
        WrongState,   // code + a state the client never sent
        NoCode,       // state only
    };

    struct Options
    {
        AuthorizeAnswer authorize = AuthorizeAnswer::Grant;
        bool issueRefreshToken = true;
        std::optional<int> expiresIn = 3600;
        bool refuseRefresh = false;
        bool refuseCodeExchange = false;
        bool rotateRefreshToken = true;
        // Accepted client id; empty accepts any.
        QString clientId;
        // Who consents from now on: the tokens issued end in "." and this user's identifier, by
        // which the fake backend knows the caller. Empty: tokens without a user (the backend's
        // signed-in user).
        QString subject;
    };

    using Form = QList<QPair<QString, QString>>;

    struct TokenRequest
    {
        QString path;
        Form form;
        QString value(const QString& key) const;
        bool has(const QString& key) const;
    };

    explicit FakeIdentityProvider(QObject* parent = nullptr);
    ~FakeIdentityProvider() override;

    bool start(quint16 port = 0);
    quint16 port() const;
    // "127.0.0.1:<port>", the value of the identity-provider host setting.
    QString host() const;

    Options& options() { return m_options; }

    const QList<QUrl>& authorizeRequests() const { return m_authorizeRequests; }
    const QList<TokenRequest>& tokenRequests() const { return m_tokenRequests; }
    int codeExchanges() const { return m_codeExchanges; }
    int refreshes() const { return m_refreshes; }
    QString lastAccessToken() const { return m_lastAccessToken; }
    QString lastRefreshToken() const { return m_lastRefreshToken; }
    // Makes every token issued so far unusable for the refresh grant.
    void revokeRefreshTokens() { m_refreshTokens.clear(); }

private:
    struct PendingCode
    {
        QString clientId;
        QString redirectUri;
        QString challenge;
        QString scope;
        QString subject;
    };
    struct Request
    {
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const Request& request);
    void handleAuthorize(QTcpSocket* socket, const QUrl& url);
    void handleToken(QTcpSocket* socket, const QString& path, const QByteArray& body);
    void issueTokens(QTcpSocket* socket, const QString& scope, const QString& subject);
    static void send(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& contentType,
                     const QByteArray& body, const QByteArray& extraHeaders = {});
    static void sendError(QTcpSocket* socket, const QByteArray& error);

    QTcpServer* m_server = nullptr;
    Options m_options;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QString, PendingCode> m_codes;
    QSet<QString> m_refreshTokens;
    QList<QUrl> m_authorizeRequests;
    QList<TokenRequest> m_tokenRequests;
    int m_codeExchanges = 0;
    int m_refreshes = 0;
    int m_serial = 0;
    QString m_lastAccessToken;
    QString m_lastRefreshToken;
};

} // namespace movra::testing
