#include "core/design/avatars/network_image_cache.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace movra {

namespace {
QPointer<NetworkImageCache>& sharedSlot()
{
    static QPointer<NetworkImageCache> cache;
    return cache;
}
} // namespace

NetworkImageCache::NetworkImageCache(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {}

NetworkImageCache::~NetworkImageCache() = default;

NetworkImageCache* NetworkImageCache::shared() { return sharedSlot().data(); }
void NetworkImageCache::setShared(NetworkImageCache* cache) { sharedSlot() = cache; }

bool NetworkImageCache::isAllowed(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() == QLatin1String("http") && allowLoopbackHttp_) {
        const QHostAddress host(url.host());
        return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    }
    return false;
}

QImage NetworkImageCache::cached(const QString& address) const
{
    return images_.value(address);
}

void NetworkImageCache::load(const QString& address, QObject* receiver, std::function<void(const QImage&)> done)
{
    if (const auto it = images_.constFind(address); it != images_.constEnd()) {
        done(*it);
        return;
    }
    const QUrl url(address);
    if (!isAllowed(url)) {
        done(QImage());
        return;
    }
    auto& waiters = pending_[address];
    waiters.append({receiver, std::move(done)});
    if (waiters.size() > 1) {
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    // Redirects may not leave https (or the allowed loopback).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    reply->setProperty("movraAddress", address);
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        if (received > maxBytes_ || total > maxBytes_) {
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
    QImage image;
    const bool ok = reply->error() == QNetworkReply::NoError && !reply->property("movraTooLarge").toBool() &&
                    isAllowed(reply->url());
    if (ok) {
        const QByteArray bytes = reply->read(maxBytes_ + 1);
        if (bytes.size() <= maxBytes_) {
            image = QImage::fromData(bytes);
        }
    }
    if (!image.isNull()) {
        images_.insert(address, image);
    }
    const QList<Waiter> waiters = pending_.take(address);
    for (const Waiter& w : waiters) {
        if (w.receiver) {
            w.done(image);
        }
    }
}

} // namespace movra
