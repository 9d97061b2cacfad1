/*
 * Checks the way from crop geometry to encoded bytes. CropGeometry works out where an area of
 * fixed ratio may lie, toPixelRect turns such an area into whole pixels, and cropImageBytes cuts
 * pixels out of an encoded image. CropController runs that cut on an attached image and reports
 * through a status and a result listener. The test images are red on the left and blue on the
 * right, so the colours show where a cut was made.
 */
#include "core/components/edit_image/crop_controller.h"
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_crop.h"
#include "tests/core/components/edit_image/image_fixtures.h"

#include <gtest/gtest.h>

#include <QImage>

namespace movra {
namespace {

using testing::encodedImage;

TEST(CropGeometry, StartsWithTheLargestCentredAreaOfTheRatio)
{
    // At a ratio of 3 the full width of 1200 needs a height of 400. The 200 rows left over are
    // split evenly, so y is 100.
    const CropGeometry logo{QSizeF(1200, 600), 3.0, QSizeF(768, 256)};
    EXPECT_EQ(logo.initialArea(), QRectF(0, 100, 1200, 400));
    // Here the height is the limit: a 300 x 300 square leaves (400 - 300) / 2 = 50 columns on each
    // side.
    const CropGeometry avatar{QSizeF(400, 300), 1.0, QSizeF(256, 256)};
    EXPECT_EQ(avatar.initialArea(), QRectF(50, 0, 300, 300));
}

TEST(CropGeometry, StaysInsideTheImageAndAboveTheMinimum)
{
    const CropGeometry logo{QSizeF(1200, 600), 3.0, QSizeF(768, 256)};
    const QRectF start = logo.initialArea();

    // Shrinking stops at the minimum source size, about the same centre.
    const QRectF smallest = logo.resized(start, 10);
    EXPECT_DOUBLE_EQ(smallest.width(), 768);
    EXPECT_DOUBLE_EQ(smallest.height(), 256);
    EXPECT_EQ(smallest.center(), start.center());

    // Growing stops at the image.
    const QRectF largest = logo.resized(smallest, 5000);
    EXPECT_DOUBLE_EQ(largest.width(), 1200);

    // Moving never leaves the image.
    const QRectF moved = logo.moved(smallest, QPointF(-5000, 5000));
    // Each axis is clamped on its own: x stops at 0, and y at 344, where the 256 rows end at the
    // bottom edge.
    EXPECT_EQ(moved.topLeft(), QPointF(0, 600 - 256));
    EXPECT_EQ(logo.moved(smallest, QPointF(5000, -5000)).topLeft(), QPointF(1200 - 768, 0));
}

TEST(CropGeometry, PixelAreaKeepsItsSizeWhenRoundingWouldPushItOut)
{
    struct Case
    {
        QRectF area;
        QSize image;
        QRect expected;
    };
    // In the first case 31.5 would round to 32 and 768.5 to 769, which ends at 801 in an image 800
    // wide, so the left edge goes back to 31 and the width stays. In the last case the area is
    // larger than the image and is cut to 40 x 40.
    const Case cases[] = {
        {QRectF(31.5, 0.4, 768.5, 256.4), QSize(800, 300), QRect(31, 0, 769, 256)},
        {QRectF(10.2, 20.7, 300, 300), QSize(400, 400), QRect(10, 21, 300, 300)},
        {QRectF(-3, -3, 50, 50), QSize(40, 40), QRect(0, 0, 40, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toPixelRect(c.area, c.image), c.expected) << c.area.x() << "," << c.area.y();
    }
}

TEST(ImageCrop, KeepsTheSourceFormatAndResolution)
{
    for (const char* format : {"PNG", "JPEG"}) {
        const QByteArray source = encodedImage(1000, 400, format);
        const Result<QByteArray> result = cropImageBytes(source, QRect(100, 50, 768, 256), false);
        ASSERT_TRUE(result.isSuccess()) << format;
        EXPECT_EQ(imageFormatName(detectImageFormat(result.data())), QByteArray(format));
        const QImage cropped = QImage::fromData(result.data());
        EXPECT_EQ(cropped.size(), QSize(768, 256)) << format;
        // The crop starts at x = 100 of a red-left, blue-right image: red first, blue at the end.
        EXPECT_GT(qRed(cropped.pixel(5, 128)), 200) << format;
        // Column 760 of the crop is source column 860, past the colour change at 500. A limit of
        // 200 instead of 255 leaves room for JPEG loss.
        EXPECT_GT(qBlue(cropped.pixel(760, 128)), 200) << format;
    }
}

TEST(ImageCrop, CircularMaskClearsTheCorners)
{
    const QByteArray png = encodedImage(400, 400, "PNG");
    const Result<QByteArray> masked = cropImageBytes(png, QRect(0, 0, 300, 300), true);
    ASSERT_TRUE(masked.isSuccess());
    const QImage image = QImage::fromData(masked.data());
    ASSERT_EQ(image.size(), QSize(300, 300));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(299, 299)), 0);
    EXPECT_EQ(qAlpha(image.pixel(150, 150)), 255);
    EXPECT_EQ(qAlpha(image.pixel(2, 150)), 255); // the circle touches the edge in the middle

    // JPEG has no transparency: the corners become white.
    const Result<QByteArray> jpeg = cropImageBytes(encodedImage(400, 400, "JPEG"), QRect(0, 0, 300, 300), true);
    ASSERT_TRUE(jpeg.isSuccess());
    const QImage flat = QImage::fromData(jpeg.data());
    EXPECT_EQ(detectImageFormat(jpeg.data()), ImageFormat::jpeg);
    EXPECT_GT(qRed(flat.pixel(1, 1)), 240);
    EXPECT_GT(qGreen(flat.pixel(1, 1)), 240);
    EXPECT_GT(qBlue(flat.pixel(1, 1)), 240);
}

TEST(ImageCrop, RefusesWhatCannotBeCropped)
{
    EXPECT_TRUE(cropImageBytes(QByteArray("GIF89a"), QRect(0, 0, 10, 10), false).isFailure());
    // These are just the eight signature bytes, so the format is recognisable but there is no
    // picture to decode.
    EXPECT_TRUE(cropImageBytes(QByteArray("\x89PNG\r\n\x1a\n", 8), QRect(0, 0, 10, 10), false).isFailure());
    EXPECT_TRUE(cropImageBytes(encodedImage(100, 100), QRect(200, 200, 10, 10), false).isFailure());
}

TEST(CropControllerTest, ReportsStatusAndResult)
{
    CropController controller;
    std::vector<CropStatus> statuses;
    std::vector<Result<QByteArray>> results;
    controller.setStatusListener([&](CropStatus s) { statuses.push_back(s); });
    controller.setResultListener([&](const Result<QByteArray>& r) { results.push_back(r); });

    controller.crop(true); // nothing attached yet
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results.back().isFailure());

    controller.attach(encodedImage(600, 300), [] { return std::optional<QRect>(QRect(0, 0, 300, 300)); });
    controller.crop(false);
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results.back().isSuccess());
    EXPECT_EQ(QImage::fromData(results.back().data()).size(), QSize(300, 300));
    // The first ready comes from attach(), the other two from crop(). The earlier crop without an
    // image added a failed result but no status.
    EXPECT_EQ(statuses, (std::vector<CropStatus>{CropStatus::ready, CropStatus::cropping, CropStatus::ready}));

    controller.detach();
    controller.crop(false);
    // The result before this one was a success, so a failure here shows that the refused crop was
    // reported as well.
    EXPECT_TRUE(results.back().isFailure());
}

} // namespace
} // namespace movra
