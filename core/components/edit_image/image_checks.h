#pragma once

#include "core/design/images/picture_decoding.h"
#include "tulm_api/failures/failure.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace movra {

// What an uploaded image must be: at most 3 MiB, at least 256 high and 256 (avatar) or 768
// (logo) wide. Larger pictures than kMaxImagePixels are refused as too large: a small file can
// hold a picture whose decoded pixels would not fit in memory.
inline constexpr qint64 kMaxImageBytes = 3 * 1024 * 1024;
inline constexpr int kMinImageHeight = 256;
inline constexpr qint64 kMaxImagePixels = 50'000'000;
constexpr int minimumImageWidth(bool isAvatar)
{
    return isAvatar ? 256 : 768;
}
// The fixed width-to-height ratio of the crop: 1 for the avatar, 3 for the logo.
constexpr double cropAspectRatio(bool isAvatar)
{
    return isAvatar ? 1.0 : 3.0;
}

bool isImageSizeSufficient(QSize size, int minimumWidth);

struct ImageCheckOutcome
{
    FailurePtr failure;        // null when the image was accepted
    std::optional<QSize> size; // known once the header could be read
    bool accepted() const { return failure == nullptr; }
};

// The checks of a chosen file, in this order: format by content (9997), byte size (9999),
// header dimensions (9998 with the text of the kind, or 9999 beyond kMaxImagePixels), then a
// full decode; an image that cannot be read is an unknown failure (500). The pixels are decoded
// only after every other check has passed.
ImageCheckOutcome checkImageBytes(const QByteArray& bytes, bool isAvatar);

// Reads at most kMaxImageBytes + 1 bytes of a file: enough to refuse a larger file as too large
// without reading it whole. None when the file cannot be read.
std::optional<QByteArray> readImageFile(const QString& path);

} // namespace movra
