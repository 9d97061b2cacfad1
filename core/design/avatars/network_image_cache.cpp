/*
 * Fetches pictures by address, decodes them on a worker thread and keeps them in a cache of
 * bounded cost. A cached or refused address is answered before load returns; otherwise the caller
 * is queued and only the first one starts a download, which passes through finish to deliver.
 * Every download has to end in deliver, because only that clears the pending entry, and later
 * callers for the address would otherwise wait for good. The tables have no lock, so load and
 * clear belong on the cache's own thread.
 */
#include "core/design/avatars/network_image_cache.h"

#include "core/design/images/picture_decoding.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace movra {

namespace {
// The QPointer turns null when the installed cache is destroyed, so shared() then returns null.
// The slot does not own the cache.
QPointer<NetworkImageCache>& sharedSlot()
{
    static QPointer<NetworkImageCache> cache;
    return cache;
}
} // namespace

NetworkImageCache::NetworkImageCache(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

NetworkImageCache::~NetworkImageCache() = default;

NetworkImageCache* NetworkImageCache::shared()
{
    return sharedSlot().data();
}
void NetworkImageCache::setShared(NetworkImageCache* cache)
{
    sharedSlot() = cache;
}

bool NetworkImageCache::isAllowed(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() == QLatin1String("http") && m_allowLoopbackHttp) {
        const QHostAddress host(url.host());
        // No name is looked up: apart from localhost, the host must itself be a loopback address.
        return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    }
    return false;
}

namespace {

qint64 costOf(const QImage& image)
{
    // The minimum of 1 makes even a tiny picture count. One of 512 by 512 at 4 bytes a pixel costs
    // 1024.
    return std::max<qint64>(1, image.sizeInBytes() / 1024);
}

} // namespace

void NetworkImageCache::setMaxCacheBytes(qint64 bytes)
{
    m_images.setMaxCost(std::max<qint64>(0, bytes / 1024));
}

QImage NetworkImageCache::cached(const QString& address) const
{
    const QImage* image = m_images.object(address);
    return image ? *image : QImage();
}

void NetworkImageCache::clear()
{
    m_images.clear();
    // Downloads under way carry the old number, by which deliver knows not to keep their pictures.
    ++m_generation;
}

void NetworkImageCache::load(const QString& address, QObject* receiver, std::function<void(const QImage&)> done)
{
    if (const QImage* image = m_images.object(address)) {
        done(*image);
        return;
    }
    const QUrl url(address);
    if (!isAllowed(url)) {
        done(QImage());
        return;
    }
    auto& waiters = m_pending[address];
    waiters.append({receiver, std::move(done)});
    // A download for this address is already running, and its deliver will answer this caller too.
    if (waiters.size() > 1) {
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // Redirects may not leave https (or the allowed loopback).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    reply->setProperty("movraAddress", address);
    reply->setProperty("movraGeneration", QVariant::fromValue(m_generation));
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        // The total is -1 when the server announces no size, so the bytes received are checked as
        // well.
        if (received > m_maxBytes || total > m_maxBytes) {
            // Set before the abort, which can run finish before it returns.
            reply->setProperty("movraTooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void NetworkImageCache::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    const QString address = reply->property("movraAddress").toString();
    const quint64 generation = reply->property("movraGeneration").toULongLong();
    // After redirects the reply's URL is the final one, so it is checked again.
    const bool ok = reply->error() == QNetworkReply::NoError && !reply->property("movraTooLarge").toBool() &&
                    isAllowed(reply->url());
    QByteArray bytes;
    if (ok) {
        // One byte over the limit is enough to tell a body that is too large from one that just
        // fits.
        bytes = reply->read(m_maxBytes + 1);
    }
    if (bytes.isEmpty() || bytes.size() > m_maxBytes) {
        deliver(address, generation, QImage());
        return;
    }
    // Decoded on a worker thread, so a picture never holds the interface; the answer comes back
    // to this thread, and not at all once the cache is gone.
    const PictureLimits limits{m_maxBytes, m_maxSide, qint64(m_maxSide) * m_maxSide};
    QThreadPool* pool = m_decodePool ? m_decodePool.data() : QThreadPool::globalInstance();
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before the future is set, so that a quick result is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, address, generation] {
        watcher->deleteLater();
        deliver(address, generation, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(pool, [bytes, limits] { return decodeBoundedPicture(bytes, limits); }));
}

void NetworkImageCache::deliver(const QString& address, quint64 generation, const QImage& image)
{
    // A picture asked for before the cache was emptied is not kept for whoever comes next.
    if (!image.isNull() && generation == m_generation) {
        // QCache owns the copy and deletes it at once if it costs more than the limit, so the
        // waiters get the argument and not the entry.
        m_images.insert(address, new QImage(image), costOf(image));
    }
    // Taken out before the callbacks run, since one of them may call load again and change the
    // table.
    const QList<Waiter> waiters = m_pending.take(address);
    for (const Waiter& w : waiters) {
        if (w.receiver) {
            w.done(image);
        }
    }
}

} // namespace movra
