/*
 * Answers the OAuth authorization-code and refresh grants over loopback HTTP. Bytes gather per
 * socket until one whole request is there, which then goes by method and path to the authorize or
 * the token handler. An authorize request stores a one-time code together with its PKCE challenge,
 * and a later token request has to match that entry before tokens are issued. The options are read
 * while a request is handled, so changing them between requests changes the next answer. Every
 * response closes its connection.
 */
#include "testing/fake_identity_provider/fake_identity_provider.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

namespace movra::testing {

namespace {

// Bounds head and body together, because it is compared with the whole buffer of a socket.
constexpr qsizetype kMaxRequestBytes = 64 * 1024;

// Plus signs become spaces before the percent escapes are decoded, so an escaped plus survives:
// "a+b%2Bc" gives "a b+c". In the other order both would end up as spaces.
QString decode(const QByteArray& value)
{
    QByteArray copy = value;
    copy.replace('+', ' ');
    return QUrl::fromPercentEncoding(copy);
}

// Keeps the order and any repeated keys. Each pair is cut at its first equals sign, so
// "a=1&&b&c=x=y" gives a with "1", b with an empty value and c with "x=y"; the empty piece is
// dropped.
FakeIdentityProvider::Form parseForm(const QByteArray& body)
{
    FakeIdentityProvider::Form form;
    const QList<QByteArray> pairs = body.split('&');
    for (const QByteArray& pair : pairs) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0) {
            form.append({decode(pair), QString()});
        } else {
            form.append({decode(pair.left(equals)), decode(pair.mid(equals + 1))});
        }
    }
    return form;
}

// Escapes separators such as "&" and "=", so a value cannot end its query parameter early.
QByteArray encode(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

// The PKCE S256 transform: the SHA-256 digest of the verifier in URL-safe base64 without padding,
// 43 characters for the 32 bytes. With padding left on, it would not equal the challenge a client
// sends.
QString challengeOf(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The first match wins when a key is repeated. A missing key and a key with an empty value both
// give an empty string; has() tells them apart.
QString FakeIdentityProvider::TokenRequest::value(const QString& key) const
{
    for (const auto& [k, v] : form) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

bool FakeIdentityProvider::TokenRequest::has(const QString& key) const
{
    for (const auto& pair : form) {
        if (pair.first == key) {
            return true;
        }
    }
    return false;
}

FakeIdentityProvider::FakeIdentityProvider(QObject* parent) : QObject(parent) {}

FakeIdentityProvider::~FakeIdentityProvider() = default;

// Port 0 lets the system pick a free port, which port() then reports. The server object is created
// once and kept, so a second call does not connect the signal twice. Returns false when listening
// fails, for instance because the port is taken.
bool FakeIdentityProvider::start(quint16 port)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &FakeIdentityProvider::onNewConnection);
    }
    return m_server->listen(QHostAddress::LocalHost, port);
}

// Gives 0 until the server is listening, so host() is only useful after a successful start().
quint16 FakeIdentityProvider::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString FakeIdentityProvider::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FakeIdentityProvider::onNewConnection()
{
    // Drains the queue, so no connection is left waiting if several have arrived by the time this
    // slot runs.
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Dropping the buffer here keeps an unfinished request from leaving an entry under a dead
        // socket's address. The socket is deleted later because it is still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each chunk that arrives. While the head or the body is incomplete it returns and leaves
// the bytes in the buffer for the next call, so a request may be split at any point.
void FakeIdentityProvider::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        send(socket, 413, "Payload Too Large", "text/plain", "too large");
        return;
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    // Splitting at the line feed leaves a carriage return at the end of each line, which trimming
    // removes.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        send(socket, 400, "Bad Request", "text/plain", "bad request line");
        return;
    }
    // Stays 0 without the header, so a plain GET is complete at the blank line. Header names are
    // matched in lower case because HTTP ignores their case; 15 is the length of
    // "content-length:".
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.toLower().startsWith("content-length:")) {
            contentLength = line.mid(15).trimmed().toLongLong();
        }
    }
    // The 4 is the blank-line separator: with the head ending at 120 and a length of 30, the
    // request is complete at 154 bytes.
    if (buffer.size() < headEnd + 4 + contentLength) {
        return;
    }
    // The parts are taken before the entry is removed, because buffer refers into the hash and
    // must not be used after that.
    Request request{requestLine[0], requestLine[1], buffer.mid(headEnd + 4, contentLength)};
    m_buffers.remove(socket);
    handle(socket, request);
}

void FakeIdentityProvider::handle(QTcpSocket* socket, const Request& request)
{
    // The request target holds only path and query, so scheme and host are put in front to parse
    // it as a full URL.
    QUrl url(QStringLiteral("http://") + host() + QString::fromLatin1(request.target));
    const QString path = url.path();
    // Only the end of the path is compared, so any leading segments are accepted, as in
    // "/abc/oauth2/v2.0/authorize".
    if (request.method == "GET" && path.endsWith(QLatin1String("/oauth2/v2.0/authorize"))) {
        handleAuthorize(socket, url);
    } else if (request.method == "POST" && path.endsWith(QLatin1String("/oauth2/v2.0/token"))) {
        handleToken(socket, path, request.body);
    } else {
        send(socket, 404, "Not Found", "text/plain", "not found");
    }
}

void FakeIdentityProvider::handleAuthorize(QTcpSocket* socket, const QUrl& url)
{
    // Recorded before validation, so a test can also inspect requests that were refused.
    m_authorizeRequests.append(url);
    const QUrlQuery query(url);
    auto item = [&query](const char* key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    const QString clientId = item("client_id");
    const QUrl redirect(item("redirect_uri"));
    // Answered directly with 400 instead of a redirect, since the redirect address may itself be
    // what is wrong. Only the code flow with an S256 challenge and a plain http redirect passes.
    if (!redirect.isValid() || redirect.scheme() != QLatin1String("http") ||
        item("response_type") != QLatin1String("code") || item("code_challenge_method") != QLatin1String("S256") ||
        item("code_challenge").isEmpty() || (!m_options.clientId.isEmpty() && clientId != m_options.clientId)) {
        send(socket, 400, "Bad Request", "text/plain", "invalid authorization request");
        return;
    }

    QByteArray query2;
    const QString state = item("state");
    switch (m_options.authorize) {
    case AuthorizeAnswer::Grant:
    case AuthorizeAnswer::WrongState: {
        const QString code = QStringLiteral("code-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The subject is fixed here, so changing the option later does not change whom this code
        // stands for. The redirect address is kept as the text the client sent, because the
        // exchange compares text.
        m_codes.insert(code, PendingCode{clientId, item("redirect_uri"), item("code_challenge"), item("scope"),
                                         m_options.subject});
        // With WrongState the code is stored and usable as usual; only the state differs, "abc"
        // coming back as "forged-abc".
        const QString sentState = m_options.authorize == AuthorizeAnswer::WrongState ? QStringLiteral("forged-") + state
                                                                                     : state;
        query2 = "code=" + encode(code) + "&state=" + encode(sentState);
        break;
    }
    case AuthorizeAnswer::AccessDenied:
        query2 = "error=access_denied&error_description=" + encode(QStringLiteral("The user cancelled")) +
                 "&state=" + encode(state);
        break;
    case AuthorizeAnswer::NoCode: query2 = "state=" + encode(state); break;
    }
    const QByteArray location = redirect.toString(QUrl::FullyEncoded).toLatin1() + '?' + query2;
    send(socket, 302, "Found", "text/plain", "", "Location: " + location + "\r\n");
}

void FakeIdentityProvider::handleToken(QTcpSocket* socket, const QString& path, const QByteArray& body)
{
    TokenRequest request{path, parseForm(body)};
    // Recorded before any check, so refused token requests show up in the list but not in the
    // exchange and refresh counters.
    m_tokenRequests.append(request);
    const QString grantType = request.value(QStringLiteral("grant_type"));
    const QString clientId = request.value(QStringLiteral("client_id"));
    if (!m_options.clientId.isEmpty() && clientId != m_options.clientId) {
        sendError(socket, "invalid_client");
        return;
    }
    if (grantType == QLatin1String("authorization_code")) {
        const QString code = request.value(QStringLiteral("code"));
        const auto found = m_codes.constFind(code);
        if (found == m_codes.constEnd()) {
            sendError(socket, "invalid_grant");
            return;
        }
        // Copied because the removal below invalidates the iterator. The code is removed before
        // the checks, so a failed exchange uses it up too and a retry gets invalid_grant.
        const PendingCode pending = *found;
        m_codes.remove(code); // a code is good for one exchange only
        // The client and redirect address must equal those of the authorize request, and the
        // verifier must hash to the stored challenge.
        if (m_options.refuseCodeExchange || pending.clientId != clientId ||
            pending.redirectUri != request.value(QStringLiteral("redirect_uri")) ||
            challengeOf(request.value(QStringLiteral("code_verifier"))) != pending.challenge) {
            sendError(socket, "invalid_grant");
            return;
        }
        ++m_codeExchanges;
        issueTokens(socket, pending.scope, pending.subject);
        return;
    }
    if (grantType == QLatin1String("refresh_token")) {
        const QString refreshToken = request.value(QStringLiteral("refresh_token"));
        if (m_options.refuseRefresh || !m_refreshTokens.contains(refreshToken)) {
            sendError(socket, "invalid_grant");
            return;
        }
        ++m_refreshes;
        // With rotation the presented token stops working here and issueTokens() makes a new one
        // if refresh tokens are enabled. Without rotation it stays valid, and the answer carries
        // no refresh token while the set still holds one.
        if (m_options.rotateRefreshToken) {
            m_refreshTokens.remove(refreshToken);
        }
        // The refreshed tokens are the same user's.
        const qsizetype dot = refreshToken.lastIndexOf(QLatin1Char('.'));
        // The subject travels inside the token, after the last dot: "refresh-3-<uuid>.user7" gives
        // "user7", and a token without a dot gives no subject. The current subject option
        // therefore has no effect on a refresh.
        issueTokens(socket, request.value(QStringLiteral("scope")), dot < 0 ? QString() : refreshToken.mid(dot + 1));
        return;
    }
    sendError(socket, "unsupported_grant_type");
}

void FakeIdentityProvider::issueTokens(QTcpSocket* socket, const QString& scope, const QString& subject)
{
    // Counts answers, not tokens: the access and refresh token of one answer share the number.
    ++m_serial;
    QJsonObject answer;
    const QString user = subject.isEmpty() ? QString() : QLatin1Char('.') + subject;
    m_lastAccessToken = QStringLiteral("access-%1-").arg(m_serial) +
                        QUuid::createUuid().toString(QUuid::WithoutBraces) + user;
    answer.insert(QStringLiteral("access_token"), m_lastAccessToken);
    answer.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
    // An unset lifetime leaves the field out altogether, which is different from sending 0.
    if (m_options.expiresIn) {
        answer.insert(QStringLiteral("expires_in"), *m_options.expiresIn);
    }
    if (!scope.isEmpty()) {
        answer.insert(QStringLiteral("scope"), scope);
    }
    // Without rotation a new refresh token is made only while none is held, so after
    // revokeRefreshTokens() the next code exchange issues one again.
    if (m_options.issueRefreshToken && (m_options.rotateRefreshToken || m_refreshTokens.isEmpty())) {
        m_lastRefreshToken = QStringLiteral("refresh-%1-").arg(m_serial) +
                             QUuid::createUuid().toString(QUuid::WithoutBraces) + user;
        m_refreshTokens.insert(m_lastRefreshToken);
        answer.insert(QStringLiteral("refresh_token"), m_lastRefreshToken);
    }
    send(socket, 200, "OK", "application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

// The extra headers are inserted as they are, so each must bring its own line ending.
void FakeIdentityProvider::send(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& contentType,
                                const QByteArray& body, const QByteArray& extraHeaders)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\n";
    response += extraHeaders;
    response += "Connection: close\r\n\r\n";
    response += body;
    socket->write(response);
    // Qt first writes out the pending bytes and then closes, so the response is not cut off.
    socket->disconnectFromHost();
}

void FakeIdentityProvider::sendError(QTcpSocket* socket, const QByteArray& error)
{
    QJsonObject answer;
    answer.insert(QStringLiteral("error"), QString::fromLatin1(error));
    // Every OAuth error goes out as status 400, invalid_client included; callers tell them apart
    // by the JSON field.
    send(socket, 400, "Bad Request", "application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace movra::testing
