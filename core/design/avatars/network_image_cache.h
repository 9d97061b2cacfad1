#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace movra {

// Loads avatar pictures once per address and keeps them for the run. Only https addresses are
// fetched (plain http only to a loopback host, and only when allowed, for tests); each download
// has a time-out and a size cap, and a failure simply leaves the avatar's background showing.
class NetworkImageCache : public QObject
{
    Q_OBJECT
public:
    explicit NetworkImageCache(QObject* parent = nullptr);
    ~NetworkImageCache() override;

    // The cache that avatars use; the application root installs one (none: no pictures).
    static NetworkImageCache* shared();
    static void setShared(NetworkImageCache* cache);

    void setAllowLoopbackHttp(bool allow) { allowLoopbackHttp_ = allow; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

    bool isAllowed(const QUrl& url) const;
    // The picture when it is loaded, else a null image.
    QImage cached(const QString& address) const;
    // Calls `done` (unless `receiver` is gone) with the picture, or a null image on failure.
    // A cached picture is delivered at once; a second request for a pending address joins it.
    void load(const QString& address, QObject* receiver, std::function<void(const QImage&)> done);

private:
    void finish(QNetworkReply* reply);

    struct Waiter
    {
        QPointer<QObject> receiver;
        std::function<void(const QImage&)> done;
    };
    QNetworkAccessManager* network_;
    QHash<QString, QImage> images_;
    QHash<QString, QList<Waiter>> pending_;
    bool allowLoopbackHttp_ = false;
    int timeoutMs_ = 15000;
    qint64 maxBytes_ = 5 * 1024 * 1024;
};

} // namespace movra
