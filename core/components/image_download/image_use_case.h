#pragma once

#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace movra {

// What a download may do. Images come over https only; plain http is allowed only to the
// loopback interface and only when a test asks for it.
struct ImageDownloadPolicy
{
    bool allowLoopbackHttp = false;
    std::chrono::milliseconds timeout{30'000};
    qint64 maxBytes = 10 * 1024 * 1024;
};

// Fetches the image behind a link that the backend stores (a practice's logo, say).
class ImageUseCase
{
public:
    ImageUseCase() = delete;

    // Success without bytes for an empty link (nothing is sent); the body's bytes for status 200;
    // otherwise an ApiFailure (code 2000): "Api failure: " with the body for another status, or
    // with the error for a refused link, a connection or read error, a time-out or a body over
    // the size cap. Redirects are followed only to links the policy allows.
    static QCoro::Task<Result<std::optional<QByteArray>>> downloadImageAsUint8List(QString link,
                                                                                   ImageDownloadPolicy policy = {});

    // Whether the policy lets a request (or a redirect) go to `url`.
    static bool isAllowedUrl(const QUrl& url, const ImageDownloadPolicy& policy);
};

} // namespace movra
