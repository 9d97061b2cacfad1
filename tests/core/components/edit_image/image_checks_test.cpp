/*
 * Fixes the rules an image must meet before it can be edited: its format, judged by the leading
 * bytes, its file size, its pixel dimensions and whether it can really be decoded. A table feeds
 * checkImageBytes() with images just inside and just outside each limit and compares failure
 * codes. Further tests cover the text keys of the failures and the two helpers that read a header
 * size and a file. The images are generated by the fixtures, some padded to a given size or cut
 * off after the header.
 */
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_failures.h"
#include "tests/core/components/edit_image/image_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

namespace movra {
namespace {

using testing::encodedImage;
using testing::paddedTo;
using testing::pngHeaderOnly;

TEST(ImageFormatDetection, ComesFromTheContentNotTheName)
{
    EXPECT_EQ(detectImageFormat(encodedImage(4, 4, "PNG")), ImageFormat::png);
    EXPECT_EQ(detectImageFormat(encodedImage(4, 4, "JPEG")), ImageFormat::jpeg);
    // A valid image is not enough: only PNG and JPEG are accepted.
    EXPECT_EQ(detectImageFormat(encodedImage(4, 4, "BMP")), ImageFormat::unsupported);
    EXPECT_EQ(detectImageFormat(QByteArray("GIF89a......")), ImageFormat::unsupported);
    EXPECT_EQ(detectImageFormat(QByteArray()), ImageFormat::unsupported);
    // The PNG signature has eight bytes, and its first three are not enough to count as one.
    EXPECT_EQ(detectImageFormat(QByteArray("\x89PN", 3)), ImageFormat::unsupported);
}

struct CheckCase
{
    // Becomes part of the test name, so it must be unique and may contain only letters and digits.
    const char* name;
    QByteArray bytes;
    bool isAvatar;
    qint64 expectedCode; // 0: accepted
};

class ImageCheckTable : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(ImageCheckTable, RefusesWithTheRightFailure)
{
    const CheckCase& c = GetParam();
    const ImageCheckOutcome outcome = checkImageBytes(c.bytes, c.isAvatar);
    if (c.expectedCode == 0) {
        // An accepted image has no failure object, so the message must check for null before using
        // it.
        EXPECT_TRUE(outcome.accepted()) << (outcome.failure ? outcome.failure->toString().toStdString() : "");
    } else {
        // Stops here if the image was accepted, as the next line would then use a null failure.
        ASSERT_FALSE(outcome.accepted());
        EXPECT_EQ(outcome.failure->code(), c.expectedCode) << outcome.failure->toString().toStdString();
    }
}

// Both limits are inclusive: 768 by 256 for a logo, 256 by 256 for an avatar, and exactly
// kMaxImageBytes for the file. 512 by 512 fails as a logo on its width alone. The claimed 20000 by
// 20000 would be 400 million pixels and is reported as too large although the file is tiny. A
// supported format that cannot be decoded gives code 500.
INSTANTIATE_TEST_SUITE_P(
    Limits, ImageCheckTable,
    ::testing::Values(
        CheckCase{"logoAtTheMinimum", encodedImage(768, 256), false, 0},
        CheckCase{"logoOnePixelNarrow", encodedImage(767, 256), false, PictureDimensionToSmall::kCode},
        CheckCase{"logoOnePixelLow", encodedImage(768, 255), false, PictureDimensionToSmall::kCode},
        CheckCase{"avatarAtTheMinimum", encodedImage(256, 256, "JPEG"), true, 0},
        CheckCase{"avatarOnePixelLow", encodedImage(256, 255), true, PictureDimensionToSmall::kCode},
        CheckCase{"squareTooNarrowForALogo", encodedImage(512, 512), false, PictureDimensionToSmall::kCode},
        CheckCase{"exactlyThreeMebibytes", paddedTo(encodedImage(768, 256), kMaxImageBytes), false, 0},
        CheckCase{"oneByteOver", paddedTo(encodedImage(768, 256), kMaxImageBytes + 1), false,
                  FileSizeToLargeFailure::kCode},
        // The format is checked first: a large GIF is refused for its format.
        CheckCase{"gifEvenWhenLarge", paddedTo(QByteArray("GIF89a"), kMaxImageBytes + 10), true,
                  UnsupportedFileFormatFailure::kCode},
        CheckCase{"bmp", encodedImage(300, 300, "BMP"), true, UnsupportedFileFormatFailure::kCode},
        // A header that claims a huge picture is refused before anything is decoded.
        CheckCase{"hugeClaimedDimensions", pngHeaderOnly(20000, 20000), true, FileSizeToLargeFailure::kCode},
        // Large enough by its header, but no pixels behind it.
        CheckCase{"truncatedPng", pngHeaderOnly(800, 800), true, 500},
        CheckCase{"signatureOnly", QByteArray("\x89PNG\r\n\x1a\n", 8), true, 500}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(ImageChecks, FailuresCarryTheirCatalogueKeys)
{
    const auto tooSmall = checkImageBytes(encodedImage(767, 256), false).failure;
    ASSERT_TRUE(tooSmall);
    // Logo and avatar have separate text keys because their minimum sizes differ. The keys are
    // compared letter for letter, including their unusual spelling.
    EXPECT_EQ(tooSmall->errorCode(), QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small_logo"));
    const auto avatarTooSmall = checkImageBytes(encodedImage(256, 255), true).failure;
    ASSERT_TRUE(avatarTooSmall);
    EXPECT_EQ(avatarTooSmall->errorCode(), QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small"));
    EXPECT_EQ(tooSmall->titleCode(), QStringLiteral("error_edit_image_dialog_picture_dimenson_to_small_title"));
    EXPECT_EQ(tooSmall->message(), QStringLiteral("Picture sizes dont match"));

    const auto format = checkImageBytes(QByteArray("nope"), true).failure;
    ASSERT_TRUE(format);
    EXPECT_EQ(format->errorCode(), QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file"));
    EXPECT_EQ(format->titleCode(), QStringLiteral("error_edit_image_dialog_user_hint_unsupported_file_title"));
}

TEST(ImageChecks, HeaderSizeIsReadWithoutPixels)
{
    // This image has no pixel data at all, so the size can only come from the header.
    EXPECT_EQ(readImageHeaderSize(pngHeaderOnly(1234, 567)), QSize(1234, 567));
    EXPECT_EQ(readImageHeaderSize(encodedImage(300, 200, "JPEG")), QSize(300, 200));
    EXPECT_EQ(readImageHeaderSize(QByteArray("GIF89a")), std::nullopt);
}

TEST(ImageChecks, ReadingAFileStopsJustPastTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is no image, which does not matter here: reading a file does not judge its
    // format.
    file.write(QByteArray(kMaxImageBytes + 5000, 'x'));
    file.close();

    const auto bytes = readImageFile(path);
    ASSERT_TRUE(bytes);
    // One byte more than allowed is enough for checkImageBytes() to refuse the file as too large,
    // so the other 4999 need not be loaded.
    EXPECT_EQ(bytes->size(), kMaxImageBytes + 1);
    // A file that cannot be read gives no value, which differs from an empty file.
    EXPECT_EQ(readImageFile(dir.filePath(QStringLiteral("missing.png"))), std::nullopt);
}

} // namespace
} // namespace movra
