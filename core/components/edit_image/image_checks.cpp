/*
 * Decides whether the bytes of a chosen picture may be used, and reads those bytes from a dropped
 * file. The tests go from cheap to costly and stop at the first refusal, so the outcome carries
 * one failure at most. The two functions share the byte limit: the reader stops just past it, and
 * the check then refuses what was read.
 */
#include "core/components/edit_image/image_checks.h"

#include "core/components/edit_image/image_failures.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace movra {

namespace {

FailurePtr unknown(const QString& text)
{
    return makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(text));
}

} // namespace

// Both bounds are inclusive: a logo of 768 x 256 passes, one of 767 x 256 does not.
bool isImageSizeSufficient(QSize size, int minimumWidth)
{
    return size.width() >= minimumWidth && size.height() >= kMinImageHeight;
}

ImageCheckOutcome checkImageBytes(const QByteArray& bytes, bool isAvatar)
{
    const ImageFormat format = detectImageFormat(bytes);
    if (format == ImageFormat::unsupported) {
        return {makeFailure<UnsupportedFileFormatFailure>(), std::nullopt};
    }
    if (bytes.size() > kMaxImageBytes) {
        return {makeFailure<FileSizeToLargeFailure>(), std::nullopt};
    }
    const std::optional<QSize> size = readImageHeaderSize(bytes);
    if (!size) {
        return {unknown(QStringLiteral("The image header cannot be read")), std::nullopt};
    }
    // The product is formed in 64 bits because 50000 x 50000 is 2.5 billion, more than a 32-bit
    // int holds.
    if (qint64(size->width()) * size->height() > kMaxImagePixels) {
        return {makeFailure<FileSizeToLargeFailure>(), size};
    }
    if (!isImageSizeSufficient(*size, minimumImageWidth(isAvatar))) {
        // Each kind names its own minimum: a logo refused with the avatar's 256 x 256 would
        // tell the user a size that still fails.
        return {makeFailure<PictureDimensionToSmall>(isAvatar ? PictureDimensionToSmall::avatarErrorCode()
                                                              : PictureDimensionToSmall::logoErrorCode()),
                size};
    }
    // A readable header says nothing about the pixel data behind it, so a truncated or damaged
    // picture is found out here.
    const QImage decoded = QImage::fromData(bytes, imageFormatName(format));
    if (decoded.isNull()) {
        return {unknown(QStringLiteral("The image cannot be decoded")), size};
    }
    return {nullptr, decoded.size()};
}

std::optional<QByteArray> readImageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxImageBytes + 1);
    // A failed read also gives an empty or short array, so the error state has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace movra
