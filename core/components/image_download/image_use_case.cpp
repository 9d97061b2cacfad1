/*
 * Downloads an image as a coroutine and reports the outcome as a Result instead of throwing. The
 * link is checked against the policy before the request, and again for each redirect target. While
 * data arrives, signal handlers may abort the reply and leave their reason in a string shared with
 * the coroutine. After the wait the checks run from the most specific cause to the most general,
 * so that the message names what really ended the download.
 */
#include "core/components/image_download/image_use_case.h"

#include "core/repositories/tenant/domain/tenant_entities.h"
#include "tulm_api/grpc/call_owner.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <exception>
#include <memory>

namespace movra {

namespace {

using DownloadResult = Result<std::optional<QByteArray>>;

DownloadResult apiFailure(const QString& text)
{
    return DownloadResult::failure(makeFailure<ApiFailure>(std::make_shared<ExceptionError>(text)));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

// Https is accepted for any host; http needs both the policy's permission and a loopback host.
bool ImageUseCase::isAllowedUrl(const QUrl& url, const ImageDownloadPolicy& policy)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    return scheme == QLatin1String("http") && policy.allowLoopbackHttp && isLoopbackHost(url.host());
}

QCoro::Task<Result<std::optional<QByteArray>>> ImageUseCase::downloadImageAsUint8List(QString link,
                                                                                      ImageDownloadPolicy policy)
{
    // No link means no image, which is a success without a value and not a failure.
    if (link.isEmpty()) {
        co_return DownloadResult::success(std::nullopt);
    }
    try {
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid()) {
            co_return apiFailure(QStringLiteral("Invalid link: ") + url.errorString());
        }
        if (!isAllowedUrl(url, policy)) {
            // User name and password are stripped so that they do not show up in the message.
            co_return apiFailure(QStringLiteral("Images are only downloaded over https: ") +
                                 url.toDisplayString(QUrl::RemoveUserInfo));
        }

        // One manager per download: the operation keeps no state between calls.
        auto manager = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest request(url);
        // With this policy Qt follows a redirect only after redirectAllowed is emitted, which
        // gives the handler below its chance to check the target.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setTransferTimeout(int(policy.timeout.count()));
        QPointer<QNetworkReply> reply = manager->get(request);
        auto refusal = std::make_shared<QString>();

        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, policy, refusal](const QUrl& target) {
            if (isAllowedUrl(target, policy)) {
                Q_EMIT reply->redirectAllowed();
            } else {
                *refusal = QStringLiteral("Redirect to a link that is not allowed");
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, policy, refusal](qint64 received, qint64 total) {
                             // `total` is -1 while the size is unknown, so then only `received`
                             // can exceed the limit. With a limit of 1000, 1000 bytes pass and
                             // 1001 abort.
                             if (received > policy.maxBytes || total > policy.maxBytes) {
                                 *refusal = QStringLiteral("The image is larger than %1 bytes").arg(policy.maxBytes);
                                 reply->abort();
                             }
                         });

        // A reply that has already finished will not emit the signal again, and waiting for it
        // would never end.
        if (!reply->isFinished()) {
            co_await keepingOwner(qCoro(reply.data(), &QNetworkReply::finished));
        }
        // The QPointer turns null if the reply was destroyed during the wait.
        if (!reply) {
            co_return apiFailure(QStringLiteral("The download was cancelled"));
        }
        reply->deleteLater();
        // Comes before the status and error checks, because abort() reports the same
        // OperationCanceledError as a timeout.
        if (!refusal->isEmpty()) {
            co_return apiFailure(*refusal);
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP response arrived.
        if (!status.isValid()) {
            const QString reason = reply->error() == QNetworkReply::OperationCanceledError
                                       ? QStringLiteral("The download timed out")
                                       : reply->errorString();
            co_return apiFailure(reason);
        }
        const QByteArray body = reply->readAll();
        if (body.size() > policy.maxBytes) {
            co_return apiFailure(QStringLiteral("The image is larger than %1 bytes").arg(policy.maxBytes));
        }
        if (status.toInt() != 200) {
            // What a server answers with a failure is its own text (a page, anything at all), not a
            // message for the user: only the status is told.
            co_return apiFailure(
                QStringLiteral("The image could not be downloaded (HTTP status %1)").arg(status.toInt()));
        }
        // Catches a transfer that broke off after a 200 had arrived, whose body would be
        // incomplete.
        if (reply->error() != QNetworkReply::NoError) {
            co_return apiFailure(reply->errorString());
        }
        co_return DownloadResult::success(body);
    } catch (const std::exception& error) {
        co_return apiFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        co_return apiFailure(QStringLiteral("Unknown error"));
    }
}

} // namespace movra
