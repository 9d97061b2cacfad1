#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace movra::auth {

// Waits on 127.0.0.1 for the identity provider's redirect back to the
// application. Only `GET <path>?...state=<expected>...` completes the wait;
// every other request is answered 404 (400 when its head is too large) and the
// listener keeps waiting, so a stray local process or a forged link cannot end
// or hijack a sign-in. Nor can it wear the listener down: a connection that has
// not sent a whole request head in time is closed, and beyond a handful of
// open connections the oldest is closed to make room for the newest.
class LoopbackRedirectListener : public QObject
{
    Q_OBJECT

public:
    LoopbackRedirectListener(QUrl redirectUri, QString expectedState, QObject* parent = nullptr);
    ~LoopbackRedirectListener() override;

    // Binds 127.0.0.1:`port` (the redirect address's port when 0 is not given).
    bool listen(quint16 port);
    quint16 port() const;
    bool isListening() const;

    // How long one connection may take to send its request head (10 s unless set).
    void setConnectionTimeout(std::chrono::milliseconds timeout) { m_connectionTimeout = timeout; }
    // Connections held at once; a new one beyond this closes the oldest.
    static constexpr int kMaxOpenConnections = 32;
    int openConnections() const { return int(m_open.size()); }

    // Stops listening; the wait ends as cancelled.
    void cancel();

    bool isFinished() const { return m_finished; }
    // The full redirect address the browser requested (with the provider's
    // query), once received. Contains the authorization code: never log it.
    const std::optional<QUrl>& result() const { return m_result; }

Q_SIGNALS:
    // Emitted once, from the event loop (never from inside a socket handler):
    // `received` is true for a matching redirect, false when cancelled.
    void finished(bool received);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& html);
    void finish(std::optional<QUrl> result);

    QUrl m_redirectUri;
    QString m_expectedState;
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QTcpSocket*> m_open; // oldest first
    std::chrono::milliseconds m_connectionTimeout{10000};
    std::optional<QUrl> m_result;
    bool m_finished = false;
};

} // namespace movra::auth
