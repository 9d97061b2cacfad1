#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

namespace movra::testing {

// An image of the given size and format ("PNG" or "JPEG"): red on the left half, blue on the
// right, so a crop's position can be seen in its pixels.
inline QByteArray encodedImage(int width, int height, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A small real PNG whose header chunk claims another size: what a reader of the header sees,
// with far too few pixels behind it.
inline QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray bytes = encodedImage(8, 8, "PNG");
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    char be[4];
    qToBigEndian(width, be);
    bytes.replace(16, 4, be, 4);
    qToBigEndian(height, be);
    bytes.replace(20, 4, be, 4);
    qToBigEndian(crc32Of(bytes.mid(12, 17)), be);
    bytes.replace(29, 4, be, 4);
    return bytes;
}

// A valid image padded after its end to exactly `size` bytes (readers ignore the tail).
inline QByteArray paddedTo(QByteArray bytes, qint64 size)
{
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

} // namespace movra::testing
