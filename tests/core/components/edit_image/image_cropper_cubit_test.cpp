/*
 * Drives ImageCropperCubit and EditImageCubit through their public calls and compares the state
 * after them. An image comes in through a picker, a dropped file or raw bytes, and a crop comes
 * back as bytes or through a shared CropController. No event loop runs here: the picker is a
 * coroutine resumed by a manual event, so a test decides when the answer arrives and can read the
 * state right after it. The size limits are tested right at their edges.
 */
#include "core/components/edit_image/edit_image_cubit.h"
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_cropper_cubit.h"
#include "core/components/edit_image/image_failures.h"
#include "tests/core/bloc/manual_event.h"
#include "tests/core/components/edit_image/image_fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

#include <qcoro/qcorotask.h>

namespace movra {
namespace {

using testing::encodedImage;

// A file picker the test answers by hand: it stays open until `answer` is called.
struct ManualPicker
{
    int opened = 0;
    // What the waiting picker returns. It is read only after the gate opens, so it has to be set
    // before that.
    std::optional<QByteArray> next;
    testing::ManualEvent gate;

    ImageFilePicker picker()
    {
        // The coroutine reads this struct again after its wait, so the ManualPicker has to outlive
        // the cubit that uses it. The tests declare it first for that reason to hold.
        return [this]() -> QCoro::Task<std::optional<QByteArray>> {
            ++opened;
            // answer() replaces `gate`, so each opening keeps its own copy and waits for the event
            // that was current when it began.
            testing::ManualEvent open = gate; // copies share the state
            co_await open;
            co_return next;
        };
    }
    void answer(std::optional<QByteArray> bytes)
    {
        next = std::move(bytes);
        // The fresh event goes in before the old one is set, because set() may resume the picker
        // at once. A picker opened from then on waits for the next answer.
        testing::ManualEvent answered = std::exchange(gate, testing::ManualEvent{});
        answered.set();
    }
};

// The caller owns the returned cubit. The empty default picker is enough for tests that never call
// pickImage(), and each cubit gets a controller of its own.
ImageCropperCubit* makeCubit(bool isAvatar, ImageFilePicker picker = {}, std::optional<QByteArray> image = {})
{
    return new ImageCropperCubit(std::make_shared<CropController>(), std::move(image), isAvatar, std::move(picker));
}

struct ChosenCase
{
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    bool isAvatar;
    QByteArray bytes;
    qint64 expectedCode; // 0: accepted
};

class ChosenFileTable : public ::testing::TestWithParam<ChosenCase>
{
};

TEST_P(ChosenFileTable, EndsLoadingAndKeepsOnlyAcceptedImages)
{
    const ChosenCase& c = GetParam();
    std::unique_ptr<ImageCropperCubit> cubit(makeCubit(c.isAvatar));
    cubit->checkAndAddImage(c.bytes);
    const ImageCropperState& s = cubit->state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.initialOpened);
    if (c.expectedCode == 0) {
        EXPECT_EQ(s.failure, nullptr);
        EXPECT_EQ(s.newImage, c.bytes);
        ASSERT_TRUE(s.rawImageWidth && s.rawImageHeight);
    } else {
        // A refused image still ends loading, but it leaves a failure and no new image.
        ASSERT_TRUE(s.failure);
        EXPECT_EQ(s.failure->code(), c.expectedCode);
        EXPECT_EQ(s.newImage, std::nullopt);
    }
}

// The edges are 768 columns for a logo, where 767 is refused, and 256 on both sides for an avatar,
// where 256 x 255 is refused. The oversized file is a good 300 x 300 image padded to one byte over
// the limit, so nothing but its length can be the cause.
INSTANTIATE_TEST_SUITE_P(
    Checks, ChosenFileTable,
    ::testing::Values(ChosenCase{"logo", false, encodedImage(900, 300), 0},
                      ChosenCase{"logoTooNarrow", false, encodedImage(767, 300), PictureDimensionToSmall::kCode},
                      ChosenCase{"avatar", true, encodedImage(256, 256, "JPEG"), 0},
                      ChosenCase{"avatarTooLow", true, encodedImage(256, 255), PictureDimensionToSmall::kCode},
                      ChosenCase{"gif", true, QByteArray("GIF89a-----"), UnsupportedFileFormatFailure::kCode},
                      ChosenCase{"tooLarge", true, testing::paddedTo(encodedImage(300, 300), kMaxImageBytes + 1),
                                 FileSizeToLargeFailure::kCode}),
    [](const ::testing::TestParamInfo<ChosenCase>& info) { return std::string(info.param.name); });

TEST(ImageCropperCubitTest, OnePickerAtATime)
{
    ManualPicker picker;
    std::unique_ptr<ImageCropperCubit> cubit(makeCubit(true, picker.picker()));
    cubit->pickImage();
    EXPECT_TRUE(cubit->state().isLoading);
    EXPECT_TRUE(cubit->state().initialOpened);
    cubit->pickImage(); // "Change image" pressed again while the picker is open
    EXPECT_EQ(picker.opened, 1);

    picker.answer(encodedImage(300, 300));
    EXPECT_FALSE(cubit->state().initialOpened);
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_TRUE(cubit->state().newImage);

    cubit->pickImage(); // open again after it closed
    EXPECT_EQ(picker.opened, 2);
    picker.answer(std::nullopt); // nothing chosen: nothing reported, the old choice stays
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->state().initialOpened);
    EXPECT_EQ(cubit->state().failure, nullptr);
    EXPECT_TRUE(cubit->state().newImage);
}

TEST(ImageCropperCubitTest, APickerAnsweringAfterCloseChangesNothing)
{
    ManualPicker picker;
    std::unique_ptr<ImageCropperCubit> cubit(makeCubit(true, picker.picker()));
    cubit->pickImage();
    // The picker is still waiting when the cubit closes. The cubit object stays alive, so the late
    // answer reaches a closed cubit and not a deleted one.
    cubit->close();
    picker.answer(encodedImage(300, 300));
    EXPECT_EQ(cubit->state().newImage, std::nullopt);
}

TEST(ImageCropperCubitTest, DroppedFileIsReadAndChecked)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("logo.jpg")); // a PNG under a JPEG name
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedImage(800, 300, "PNG"));
    // QFile buffers its writes, so the file has to be closed before the cubit reads it by path.
    file.close();

    std::unique_ptr<ImageCropperCubit> cubit(makeCubit(false));
    cubit->dragAndDropImage(good);
    EXPECT_TRUE(cubit->state().newImage);
    EXPECT_FALSE(cubit->state().isLoading);

    std::unique_ptr<ImageCropperCubit> other(makeCubit(false));
    // This name was never created in the directory, so the read fails. The failure must also end
    // loading.
    other->dragAndDropImage(dir.filePath(QStringLiteral("gone.png")));
    ASSERT_TRUE(other->state().failure);
    EXPECT_EQ(other->state().failure->code(), 500);
    EXPECT_FALSE(other->state().isLoading);
}

TEST(ImageCropperCubitTest, ACropTooSmallIsRefusedWithTheTextOfItsKind)
{
    struct Case
    {
        bool isAvatar;
        QByteArray crop;
        std::optional<QString> errorCode; // none: accepted
    };
    const Case cases[] = {
        {false, encodedImage(767, 256), PictureDimensionToSmall::logoErrorCode()},
        {false, encodedImage(768, 256), std::nullopt},
        {true, encodedImage(255, 255), PictureDimensionToSmall::avatarErrorCode()},
        {true, encodedImage(256, 256), std::nullopt},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ImageCropperCubit> cubit(makeCubit(c.isAvatar));
        cubit->saveCroppedImage(c.crop);
        if (c.errorCode) {
            ASSERT_TRUE(cubit->state().failure);
            EXPECT_EQ(cubit->state().failure->code(), PictureDimensionToSmall::kCode);
            // Both kinds share one numeric code, so only the error code tells which text is shown.
            EXPECT_EQ(cubit->state().failure->errorCode(), *c.errorCode);
            EXPECT_EQ(cubit->state().croppedImage, std::nullopt);
        } else {
            EXPECT_EQ(cubit->state().failure, nullptr);
            EXPECT_EQ(cubit->state().croppedImage, c.crop);
        }
    }
}

TEST(ImageCropperCubitTest, CropGoesThroughTheControllerToTheState)
{
    auto controller = std::make_shared<CropController>();
    ImageCropperCubit cubit(controller, std::nullopt, true, {});
    const QByteArray source = encodedImage(400, 300);
    // The cubit was built before the attach, so it is already listening when the controller
    // reports ready.
    controller->attach(source, [] { return std::optional<QRect>(QRect(50, 0, 300, 300)); });
    EXPECT_EQ(cubit.state().cropStatus, CropStatus::ready);

    cubit.crop();
    ASSERT_TRUE(cubit.state().croppedImage);
    const QImage cropped = QImage::fromData(*cubit.state().croppedImage);
    EXPECT_EQ(cropped.size(), QSize(300, 300));
    EXPECT_EQ(qAlpha(cropped.pixel(0, 0)), 0); // the avatar is cut as a circle

    controller->detach();
    cubit.crop();
    ASSERT_TRUE(cubit.state().failure);
    EXPECT_EQ(cubit.state().failure->code(), 500);
}

TEST(ImageCropperCubitTest, ResetClearsTheChoiceTheCropAndTheInitialImage)
{
    // The initial bytes need not be an image, since the test only looks at whether they are
    // cleared.
    std::unique_ptr<ImageCropperCubit> cubit(makeCubit(true, {}, QByteArray("old")));
    cubit->checkAndAddImage(encodedImage(300, 300));
    cubit->saveCroppedImage(encodedImage(300, 300));
    cubit->reset();
    EXPECT_EQ(cubit->state().newImage, std::nullopt);
    EXPECT_EQ(cubit->state().croppedImage, std::nullopt);
    EXPECT_EQ(cubit->state().initialImage, std::nullopt);
}

TEST(EditImageCubitTest, DataChangedAgainstTheImageItWasOpenedWith)
{
    EditImageCubit cubit(QByteArray("initial"), true);
    EXPECT_FALSE(cubit.hasDataChanged());
    cubit.resetImage();
    EXPECT_TRUE(cubit.hasDataChanged());
    // Setting the same bytes again counts as unchanged, so the contents are compared and not
    // whether an edit took place.
    cubit.updateImage(QByteArray("initial"));
    EXPECT_FALSE(cubit.hasDataChanged());
    cubit.updateImage(QByteArray("new"));
    EXPECT_TRUE(cubit.hasDataChanged());

    EditImageCubit empty(std::nullopt, false);
    EXPECT_FALSE(empty.hasDataChanged());
}

} // namespace
} // namespace movra
