/*
 * Feeds encoded bytes to decodeBoundedPicture and expects an image only from the table rows marked
 * as decoded. The rows pair bytes with limits, and a refusal shows as a null image. The header
 * reader is checked apart: it gives a size for the PNG and an empty optional for the BMP.
 */
#include "core/design/images/picture_decoding.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace movra {
namespace {

QByteArray encoded(QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture from outside is decoded only as a PNG or JPEG within every limit; anything else,
// or anything whose header cannot be read, fails closed.
TEST(PictureDecoding, OnlyPngAndJpegWithinTheLimitsAreDecoded)
{
    // In order: bytes, longest side, pixels. 40 x 30 is 1200 pixels and fits. 101 x 10 has only
    // 1010 pixels but a side over 100; 80 x 80 keeps both sides but has 6400 pixels, over 5000.
    const PictureLimits limits{64 * 1024, 100, 100 * 50};
    const QByteArray png = encoded({40, 30}, "PNG");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        PictureLimits limits;
        bool decoded;
    };
    const Case cases[] = {
        {"a PNG", png, limits, true},
        {"a JPEG", encoded({40, 30}, "JPEG"), limits, true},
        {"a BMP", encoded({40, 30}, "BMP"), limits, false},
        {"an SVG", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"/>"), limits, false},
        {"a side too long", encoded({101, 10}, "PNG"), limits, false},
        {"too many pixels", encoded({80, 80}, "PNG"), limits, false},
        {"too many bytes", png, PictureLimits{png.size() - 1, 100, 5000}, false},
        {"a PNG cut short", png.left(png.size() / 2), limits, false},
        {"a PNG signature and nothing else", png.left(8), limits, false},
        {"nothing", QByteArray(), limits, false},
    };
    for (const Case& c : cases) {
        const QImage image = decodeBoundedPicture(c.bytes, c.limits);
        EXPECT_EQ(!image.isNull(), c.decoded) << c.what;
    }
    EXPECT_EQ(readImageHeaderSize(png), QSize(40, 30));
    EXPECT_FALSE(readImageHeaderSize(encoded({40, 30}, "BMP")).has_value());
}

} // namespace
} // namespace movra
