#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace movra {

enum class ImageFormat { png, jpeg, unsupported };

// The format as the content says (signature bytes), whatever the file was called.
ImageFormat detectImageFormat(const QByteArray& bytes);
// "PNG", "JPEG", or null for an unsupported format: what Qt's image reader and writer take.
const char* imageFormatName(ImageFormat format);

// Width and height from the header of a PNG or JPEG, without decoding the pixels; none when
// unreadable or of another format.
std::optional<QSize> readImageHeaderSize(const QByteArray& bytes);

// What a picture from outside may be before it is decoded.
struct PictureLimits
{
    qint64 maxBytes = 0;
    int maxSide = 0;
    qint64 maxPixels = 0;
};

// A picture from the backend, decoded only when it is a PNG or JPEG by its content (no other
// image plug-in is ever asked), its header can be read, and bytes, sides and pixels are within
// `limits`; a null image otherwise. Within those limits the decode takes a bounded time.
QImage decodeBoundedPicture(const QByteArray& bytes, const PictureLimits& limits);

} // namespace movra
