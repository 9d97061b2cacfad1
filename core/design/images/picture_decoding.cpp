/*
 * Reads picture headers and pixels while letting the content's signature choose the decoder. Both
 * public readers go through readWith(), which picks the format and sets up the Qt reader; the
 * bounded decode checks the byte count first, then the declared dimensions, and only then reads
 * pixels.
 */
#include "core/design/images/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>

#include <functional>

namespace movra {

ImageFormat detectImageFormat(const QByteArray& bytes)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xFF\xD8\xFF", 3);
    if (bytes.startsWith(png)) {
        return ImageFormat::png;
    }
    if (bytes.startsWith(jpeg)) {
        return ImageFormat::jpeg;
    }
    return ImageFormat::unsupported;
}

const char* imageFormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return "PNG";
    case ImageFormat::jpeg: return "JPEG";
    case ImageFormat::unsupported: break;
    }
    return nullptr;
}

namespace {

// A reader bound to the one plug-in of the content's format.
bool readWith(const QByteArray& bytes, const std::function<void(QImageReader&)>& use)
{
    const char* format = imageFormatName(detectImageFormat(bytes));
    if (format == nullptr) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Otherwise Qt could try other plug-ins when the named one does not accept the data.
    reader.setAutoDetectImageFormat(false);
    use(reader);
    return true;
}

} // namespace

std::optional<QSize> readImageHeaderSize(const QByteArray& bytes)
{
    QSize size;
    if (!readWith(bytes, [&size](QImageReader& reader) { size = reader.size(); }) || !size.isValid() ||
        size.isEmpty()) {
        return std::nullopt;
    }
    return size;
}

QImage decodeBoundedPicture(const QByteArray& bytes, const PictureLimits& limits)
{
    if (bytes.isEmpty() || bytes.size() > limits.maxBytes) {
        return QImage();
    }
    QImage image;
    readWith(bytes, [&](QImageReader& reader) {
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty() || size.width() > limits.maxSide || size.height() > limits.maxSide ||
            qint64(size.width()) * size.height() > limits.maxPixels) {
            return;
        }
        const QImage decoded = reader.read();
        // What was decoded must be what the header declared.
        if (!decoded.isNull() && decoded.size() == size) {
            image = decoded;
        }
    });
    return image;
}

} // namespace movra
