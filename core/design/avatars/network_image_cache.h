#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace movra {

// Loads avatar pictures once per address and keeps the recently used ones. Only https addresses
// are fetched (plain http only to a loopback host, and only when allowed, for tests); each
// download has a time-out and a size cap, a picture's dimensions are checked before it is
// decoded, and the pictures kept are bounded in memory (the least recently used go first). A
// failure simply leaves the avatar's background showing. The session's end empties it.
class NetworkImageCache : public QObject
{
    Q_OBJECT
public:
    explicit NetworkImageCache(QObject* parent = nullptr);
    ~NetworkImageCache() override;

    // The cache that avatars use; the application root installs one (none: no pictures).
    static NetworkImageCache* shared();
    static void setShared(NetworkImageCache* cache);

    void setAllowLoopbackHttp(bool allow) { m_allowLoopbackHttp = allow; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // The largest width or height decoded; a larger picture is not decoded at all.
    void setMaxSide(int side) { m_maxSide = side; }
    // What the decoded pictures kept may take together.
    void setMaxCacheBytes(qint64 bytes);
    // Where pictures are decoded (none: the application's global pool).
    void setDecodePool(QThreadPool* pool) { m_decodePool = pool; }

    bool isAllowed(const QUrl& url) const;
    // The picture when it is loaded, else a null image.
    QImage cached(const QString& address) const;
    // Calls `done` (unless `receiver` is gone) with the picture, or a null image on failure.
    // A cached picture is delivered at once; a second request for a pending address joins it.
    void load(const QString& address, QObject* receiver, std::function<void(const QImage&)> done);
    // Forgets every picture kept (downloads under way still answer their callers, and are not
    // kept either).
    void clear();

private:
    void finish(QNetworkReply* reply);
    void deliver(const QString& address, quint64 generation, const QImage& image);

    struct Waiter
    {
        QPointer<QObject> receiver;
        std::function<void(const QImage&)> done;
    };
    QNetworkAccessManager* m_network;
    QPointer<QThreadPool> m_decodePool;
    // Costs in KiB.
    QCache<QString, QImage> m_images{32 * 1024};
    QHash<QString, QList<Waiter>> m_pending;
    quint64 m_generation = 0;
    bool m_allowLoopbackHttp = false;
    int m_timeoutMs = 15000;
    qint64 m_maxBytes = 5 * 1024 * 1024;
    int m_maxSide = 2048;
};

} // namespace movra
