/*
 * Runs a small HTTP server on the loopback interface that waits for a single matching redirect.
 * Accepted sockets are tracked in m_open and their bytes gathered in m_buffers until a request
 * head is complete; onReadyRead() then judges it, answer() replies and closes the connection, and
 * a match goes on to finish(). cancel() ends in finish() too, so m_finished is set in one place
 * and never cleared, which makes an object good for one wait. Call listen() first, then wait for
 * finished() and read result().
 */
#include "core/authentication/oauth/loopback_redirect_listener.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace movra::auth {

namespace {

// A request line plus headers larger than this is not a browser redirect.
constexpr qsizetype kMaxRequestHeadBytes = 16 * 1024;

const QByteArray kGrantedPage =
    QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Access Granted</title></head>"
                      "<body><p>You may now close this page</p></body></html>");
const QByteArray kBadRequestPage =
    QByteArrayLiteral("<!DOCTYPE html><html><head><title>Bad Request</title></head><body></body></html>");
const QByteArray kNotFoundPage =
    QByteArrayLiteral("<!DOCTYPE html><html><head><title>Not Found</title></head><body></body></html>");

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener(QUrl redirectUri, QString expectedState, QObject* parent)
    : QObject(parent)
    , m_redirectUri(std::move(redirectUri))
    , m_expectedState(std::move(expectedState))
{
}

LoopbackRedirectListener::~LoopbackRedirectListener() = default;

bool LoopbackRedirectListener::listen(quint16 port)
{
    if (m_finished) {
        return false;
    }
    // The server is created once, so calling listen() again after a failed bind reuses it and does
    // not connect onNewConnection() twice.
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::onNewConnection);
    }
    // Loopback only: the redirect must never be reachable from the network.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackRedirectListener::port() const
{
    // After listening on port 0 this gives the port the system picked; it is 0 before listen() and
    // once the server is closed.
    return m_server ? m_server->serverPort() : 0;
}

bool LoopbackRedirectListener::isListening() const
{
    return m_server && m_server->isListening();
}

void LoopbackRedirectListener::cancel()
{
    finish(std::nullopt);
}

void LoopbackRedirectListener::onNewConnection()
{
    // One signal may stand for several queued connections, so the queue is drained.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        // The newest connection is the likeliest to be the browser coming back.
        while (m_open.size() >= kMaxOpenConnections) {
            QTcpSocket* oldest = m_open.takeFirst();
            // Both records go before abort(), which emits disconnected() at once; that handler
            // then finds nothing left to remove. With 32 sockets open, the 33rd closes the first.
            m_buffers.remove(oldest);
            oldest->abort();
            oldest->deleteLater();
        }
        m_open.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_open.removeOne(socket);
            socket->deleteLater();
        });
        // The timer is the socket's child and dies with it. It starts on accept and is not
        // restarted by incoming bytes, so sending a head slowly does not extend the time.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            m_buffers.remove(socket);
            m_open.removeOne(socket);
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(m_connectionTimeout);
        // Data may have arrived before readyRead was connected, and no further signal would
        // announce it.
        if (socket->bytesAvailable() > 0) {
            onReadyRead(socket);
        }
    }
}

void LoopbackRedirectListener::onReadyRead(QTcpSocket* socket)
{
    // Once answered, a socket is closing; later bytes must not create a new buffer for it or get a
    // second reply.
    if (m_finished || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    // answer() removes this entry, so the reference must not be used after calling it.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd > kMaxRequestHeadBytes || (headEnd < 0 && buffer.size() > kMaxRequestHeadBytes)) {
        answer(socket, 400, "Bad Request", kBadRequestPage);
        return;
    }
    // The head may arrive in pieces; keep what is there and wait for the next readyRead.
    if (headEnd < 0) {
        return;
    }
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || parts[0] != "GET" || !parts[2].startsWith("HTTP/1.")) {
        answer(socket, 404, "Not Found", kNotFoundPage);
        return;
    }
    // For "GET /auth.html?code=a&state=b HTTP/1.1" the path is "/auth.html" and the raw query
    // "code=a&state=b".
    const QByteArray& target = parts[1];
    const qsizetype queryStart = target.indexOf('?');
    const QByteArray path = queryStart < 0 ? target : target.left(queryStart);
    const QByteArray rawQuery = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
    const QUrlQuery query(QString::fromLatin1(rawQuery));
    // A missing state reads as an empty string, so its presence is tested separately from its
    // value.
    const bool stateMatches = query.hasQueryItem(QStringLiteral("state")) &&
                              query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == m_expectedState;
    if (path != m_redirectUri.path(QUrl::FullyEncoded).toLatin1() || !stateMatches) {
        answer(socket, 404, "Not Found", kNotFoundPage);
        return;
    }

    // Scheme, host, port and path come from the configured address and only the query from the
    // request. A query with an error instead of a code ends the wait just the same.
    QUrl received = m_redirectUri;
    received.setQuery(QString::fromLatin1(rawQuery), QUrl::TolerantMode);
    answer(socket, 200, "OK", kGrantedPage);
    finish(received);
}

void LoopbackRedirectListener::answer(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& html)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    response += "Content-Type: text/html; charset=utf-8\r\n";
    response += "Content-Length: " + QByteArray::number(html.size()) + "\r\n";
    response += "Cache-Control: no-store\r\n";
    response += "Connection: close\r\n\r\n";
    response += html;
    m_buffers.remove(socket);
    socket->write(response);
    // Unlike abort(), this sends the pending response before closing.
    socket->disconnectFromHost();
}

void LoopbackRedirectListener::finish(std::optional<QUrl> result)
{
    // The first result stands: cancel() after a redirect changes nothing.
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_result = std::move(result);
    if (m_server) {
        // Closing frees the port but leaves accepted sockets open, so a reply already written can
        // still go out.
        m_server->close();
    }
    // Announced from the event loop, so that whoever reacts may delete us
    // without pulling the socket out from under its own handler.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT finished(m_result.has_value()); }, Qt::QueuedConnection);
}

} // namespace movra::auth
