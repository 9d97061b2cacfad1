/*
 * Drives the image dialog through its real widgets, from opening it to the bytes it returns. The
 * dialog runs as a coroutine: open() starts it and keeps the task, the test then clicks, types or
 * drops files, and result() waits for the task to end, so each test must close the dialog before
 * asking for the result. File choices are set in advance and failures go to a recording box, so
 * nothing waits for a person. The last tests check the crop editor, the button's look and the
 * router variant without opening the dialog.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/edit_image/crop_editor.h"
#include "core/components/edit_image/edit_image_button.h"
#include "core/components/edit_image/edit_image_cubit.h"
#include "core/components/edit_image/edit_image_dialog.h"
#include "core/components/edit_image/image_checks.h"
#include "core/components/edit_image/image_failures.h"
#include "core/components/edit_image/movra_image_cropper.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_file_dialog.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "tests/core/components/edit_image/image_fixtures.h"

#include "core/design/alerts/movra_alert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace movra {
namespace {

using testing::encodedImage;

// Records every failure shown; each box closes at once.
class RecordingErrorBox final : public ErrorMessageBoxPresenter
{
public:
    // Finishing at once lets the code that awaits the box carry on during the test, which is how
    // the failure can be cleared again afterwards.
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.push_back(failure);
        co_return;
    }
    // Kept in the order shown, so front() is the first failure and back() the latest.
    std::vector<FailurePtr> shown;
};

class EditImageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root.resize(1400, 900);
        // The window becomes the dialog host and gets the recording box before any dialog opens in
        // it; otherwise failures would not reach the list the tests read.
        DialogNavigator::markAsHost(&root);
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errors);
        root.show();
    }

    // The chosen file name is static and would outlive the test. A test that stops before using it
    // must not hand it to the next one.
    void TearDown() override { MovraFileDialog::setNextFileName(std::nullopt); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // The file is flushed and closed when f goes out of scope, so it is complete once the
        // caller has the path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Starts the dialog and returns its page, or null if none appeared, which is why the tests
    // assert on it before going on.
    EditImagePage* open(std::optional<QByteArray> image, bool isCircular)
    {
        // A QCoro task starts running when it is created, up to its first wait. The page therefore
        // already exists when findChild() looks for it, although the dialog has not finished.
        pending.emplace(EditImageDialog::show(&root, std::move(image), isCircular));
        EditImagePage* page = root.findChild<EditImagePage*>();
        if (page) {
            // Works off queued events, such as layout requests, before the test touches the
            // widgets.
            QCoreApplication::processEvents();
        }
        return page;
    }

    // Needs an earlier open(), as it takes the task from pending. It runs the event loop until the
    // dialog has ended, so calling it while the dialog is still open would wait forever. No value
    // means that no image is left.
    std::optional<QByteArray> result()
    {
        std::optional<QByteArray> value = QCoro::waitFor(std::move(*pending));
        pending.reset();
        return value;
    }

    bool isOpen() const
    {
        return root.findChild<EditImagePage*>() != nullptr &&
               DialogNavigator::of(const_cast<QWidget*>(&root))->canPop();
    }

    // Saves by keyboard with Ctrl+Return, sent to the dialog itself so that it does not matter
    // which child has the focus.
    static void pressSave(EditImagePage* page)
    {
        QTest::keyClick(page->view()->dialog(), Qt::Key_Return, Qt::ControlModifier);
    }

    QTemporaryDir dir;
    QWidget root;
    // Shared with the provider scope, so the dialog and the test see the same list of failures.
    std::shared_ptr<RecordingErrorBox> errors = std::make_shared<RecordingErrorBox>();
    // The running dialog, filled by open() and emptied by result(), which lets one test open
    // several dialogs in turn.
    std::optional<QCoro::Task<std::optional<QByteArray>>> pending;
};

// Changing and deleting need an image, so both buttons are off and the image button in the cropper
// is the way in.
TEST_F(EditImageDialogTest, WithoutAnImageOnlyTheImageButtonLeadsInAndSaveGivesNothing)
{
    EditImagePage* page = open(std::nullopt, false);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->view()->changeButton()->isEnabled());
    EXPECT_FALSE(page->view()->deleteButton()->isEnabled());
    EXPECT_TRUE(page->view()->cropper()->imageButton());
    pressSave(page);
    EXPECT_EQ(result(), std::nullopt);
}

// In a window whose height makes the dialog fill it (1280 by 720), the spare height stays below
// the buttons: the format hint keeps the height of its two lines.
TEST_F(EditImageDialogTest, TheHintKeepsItsOwnHeightInATallDialog)
{
    // Replaces the size from SetUp() and must come before open(), so that the dialog is laid out
    // for this height.
    root.resize(1280, 720);
    EditImagePage* page = open(std::nullopt, true);
    ASSERT_TRUE(page);
    QCoreApplication::processEvents();
    auto* hint = page->findChild<MovraAlert*>();
    ASSERT_TRUE(hint);
    // Compares the height with what the text needs at the width it got, plus one pixel for
    // rounding. The fixed bound below also catches the case where the needed height itself is far
    // too large.
    EXPECT_LE(hint->height(), hint->heightForWidth(hint->width()) + 1);
    EXPECT_LT(hint->height(), 100);
    pressSave(page);
    EXPECT_EQ(result(), std::nullopt);
}

// A deletion counts only once it is saved: delete then save gives no image, while delete then
// cancel gives back the initial one.
TEST_F(EditImageDialogTest, UnchangedCancelledDeletedAndClosedResults)
{
    const QByteArray initial = encodedImage(300, 300);
    struct Case
    {
        const char* name;
        // Each action has to close the dialog, since the loop below waits for its result.
        std::function<void(EditImagePage*)> act;
        std::optional<QByteArray> expected;
    };
    const std::vector<Case> cases = {
        {"save unchanged", [](EditImagePage* p) { pressSave(p); }, initial},
        {"cancel", [](EditImagePage* p) { p->view()->cancel(); }, initial},
        {"escape unchanged", [](EditImagePage* p) { QTest::keyClick(p->view()->dialog(), Qt::Key_Escape); }, initial},
        {"delete then save",
         [](EditImagePage* p) {
             QTest::mouseClick(p->view()->deleteButton(), Qt::LeftButton);
             pressSave(p);
         },
         std::nullopt},
        {"delete then cancel",
         [](EditImagePage* p) {
             QTest::mouseClick(p->view()->deleteButton(), Qt::LeftButton);
             // After deleting, the dialog knows of an unsaved change and there is no image left to
             // change, yet cancelling must still return the initial bytes.
             EXPECT_TRUE(p->editCubit()->hasDataChanged());
             EXPECT_FALSE(p->view()->changeButton()->isEnabled());
             p->view()->cancel();
         },
         initial},
    };
    for (const Case& c : cases) {
        EditImagePage* page = open(initial, true);
        ASSERT_TRUE(page) << c.name;
        EXPECT_TRUE(page->view()->changeButton()->isEnabled()) << c.name;
        c.act(page);
        EXPECT_EQ(result(), c.expected) << c.name;
        // Events left over from the closed dialog are handled before the next open() searches the
        // window for its page.
        QCoreApplication::processEvents();
    }
}

// A logo is three times as wide as high. From 1200 by 900 the crop keeps the full width, and 1200
// / 3 gives a height of 400.
TEST_F(EditImageDialogTest, PickedLogoIsCroppedToItsRatio)
{
    EditImagePage* page = open(std::nullopt, false);
    ASSERT_TRUE(page);
    // The content decides, not the name: a PNG called .jpg.
    MovraFileDialog::setNextFileName(file(QStringLiteral("logo.jpg"), encodedImage(1200, 900)));
    QTest::mouseClick(page->view()->cropper()->imageButton(), Qt::LeftButton);
    // The editor is expected right after the click, without the test processing events in between.
    ASSERT_TRUE(page->view()->cropper()->cropEditor());
    EXPECT_TRUE(page->view()->changeButton()->isEnabled());

    pressSave(page);
    const std::optional<QByteArray> cropped = result();
    ASSERT_TRUE(cropped);
    // The crop keeps the format of the content, PNG, despite the .jpg name.
    EXPECT_EQ(detectImageFormat(*cropped), ImageFormat::png);
    const QImage image = QImage::fromData(*cropped);
    EXPECT_EQ(image.size(), QSize(1200, 400));
}

// The largest circle in 640 by 480 has a diameter of 480, so the result is 480 by 480 and is not
// scaled down. JPEG has no transparency, so the corners have to be filled with a colour.
TEST_F(EditImageDialogTest, AvatarCropIsACircleAtTheSourceResolution)
{
    EditImagePage* page = open(encodedImage(300, 300), true);
    ASSERT_TRUE(page);
    MovraFileDialog::setNextFileName(file(QStringLiteral("me.jpeg"), encodedImage(640, 480, "JPEG")));
    QTest::mouseClick(page->view()->changeButton(), Qt::LeftButton);
    ASSERT_TRUE(page->view()->cropper()->cropEditor());

    pressSave(page);
    const std::optional<QByteArray> cropped = result();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(detectImageFormat(*cropped), ImageFormat::jpeg);
    const QImage image = QImage::fromData(*cropped);
    EXPECT_EQ(image.size(), QSize(480, 480));
    // Tested as "nearly white" because JPEG compression may change the exact value.
    EXPECT_GT(qGreen(image.pixel(1, 1)), 240); // the white corner outside the circle
}

TEST_F(EditImageDialogTest, ARefusedFileIsShownAndTheDialogStaysUsable)
{
    EditImagePage* page = open(std::nullopt, true);
    ASSERT_TRUE(page);
    // The name says PNG but the content starts like a GIF, so the format is refused.
    MovraFileDialog::setNextFileName(file(QStringLiteral("anim.png"), QByteArray("GIF89a-not-a-png")));
    QTest::mouseClick(page->view()->cropper()->imageButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(errors->shown.size(), 1u);
    EXPECT_EQ(errors->shown.front()->code(), UnsupportedFileFormatFailure::kCode);
    EXPECT_EQ(page->cropperCubit()->state().failure, nullptr); // cleared after the box closed
    EXPECT_TRUE(page->view()->cropper()->imageButton());

    // An avatar needs 256 by 256, so this one is a single pixel too low. It also shows that a
    // second file can be picked after the first was refused.
    MovraFileDialog::setNextFileName(file(QStringLiteral("small.png"), encodedImage(256, 255)));
    QTest::mouseClick(page->view()->cropper()->imageButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(errors->shown.size(), 2u);
    EXPECT_EQ(errors->shown.back()->code(), PictureDimensionToSmall::kCode);
    page->view()->cancel();
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(EditImageDialogTest, AFailedCropEndsTheBusyStateSoTheUserCanGoOn)
{
    EditImagePage* page = open(std::nullopt, false);
    ASSERT_TRUE(page);
    // 900 by 300 is above the logo minimum of 768 by 256, so the file is accepted and only the
    // crop itself can fail.
    MovraFileDialog::setNextFileName(file(QStringLiteral("logo.png"), encodedImage(900, 300)));
    QTest::mouseClick(page->view()->cropper()->imageButton(), Qt::LeftButton);
    ASSERT_TRUE(page->view()->cropper()->cropEditor());

    page->cropperCubit()->state().controller->detach(); // the editor can no longer crop
    pressSave(page);
    QCoreApplication::processEvents();
    ASSERT_EQ(errors->shown.size(), 1u);
    EXPECT_EQ(errors->shown.front()->code(), 500);
    // The busy state must end both in the cubit and on screen, or the overlay would stay over the
    // dialog. The cancel below then shows that it can still be closed.
    EXPECT_FALSE(page->editCubit()->state().isLoading);
    EXPECT_FALSE(page->view()->loadingOverlay()->isVisible());
    page->view()->cancel();
    EXPECT_EQ(result(), std::nullopt);
}

TEST_F(EditImageDialogTest, DroppingSeveralFilesUsesTheFirst)
{
    EditImagePage* page = open(std::nullopt, true);
    ASSERT_TRUE(page);
    MovraImageCropper* cropper = page->view()->cropper();
    const QString first = file(QStringLiteral("first.png"), encodedImage(400, 300));
    // Taking this file instead of the first, or as well, would record a format failure, and the
    // test expects none.
    const QString second = file(QStringLiteral("second.gif"), QByteArray("GIF89a"));
    // The drag and drop events only point to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});

    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cropper, &enter);
    EXPECT_TRUE(page->cropperCubit()->state().isFileDragged);
    // The flag set in the cubit must also have reached the button, which draws the highlight.
    EXPECT_TRUE(cropper->imageButton()->isFileDragged());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cropper, &drop);
    QCoreApplication::processEvents();

    EXPECT_FALSE(page->cropperCubit()->state().isFileDragged);
    EXPECT_TRUE(errors->shown.empty());
    ASSERT_TRUE(page->cropperCubit()->state().newImage);
    // Until it is cropped, the picked image is kept byte for byte. Cancelling then drops it, and
    // as the dialog was opened without an image the result is empty.
    EXPECT_EQ(*page->cropperCubit()->state().newImage, encodedImage(400, 300));
    EXPECT_TRUE(cropper->cropEditor());
    page->view()->cancel();
    EXPECT_EQ(result(), std::nullopt);
}

// The crop area is measured in image pixels, not in widget pixels: the editor is 400 by 200 but
// the area is up to 2000 wide.
TEST(CropEditorTest, KeysAndDraggingKeepTheAreaWithinItsLimits)
{
    auto controller = std::make_shared<CropController>();
    CropEditor editor(controller, encodedImage(2000, 1000), 3.0, QSizeF(768, 256), false);
    editor.resize(400, 200);
    editor.show();
    // The area starts as wide as the image and centred: at a ratio of 3 it is 2000 / 3 = 666.7
    // high, and its top is 500 - 333.3 = 166.7.
    EXPECT_EQ(editor.area(), QRectF(0, 1000.0 / 2 - 2000.0 / 6, 2000, 2000.0 / 3));

    // Plus zooms in, which makes the area smaller. Forty presses are more than needed, so the area
    // must stop at the minimum of 768 by 256.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(&editor, Qt::Key_Plus);
    }
    EXPECT_DOUBLE_EQ(editor.area().width(), 768);
    EXPECT_DOUBLE_EQ(editor.area().height(), 256);

    // Dragging far to the left and up stops at the image's corner.
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    // The move names no button of its own but reports the left one as held, as Qt does during a
    // real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 0), editor.mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &move);
    QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(editor.area().topLeft(), QPointF(0, 0));

    // Zooming out and moving right in turn pushes the growing area against the right edge. It must
    // end at the full width without leaving the image.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(&editor, Qt::Key_Minus);
        QTest::keyClick(&editor, Qt::Key_Right);
    }
    EXPECT_DOUBLE_EQ(editor.area().width(), 2000);
    EXPECT_LE(editor.area().bottom(), 1000);

    // The controller crops what the editor shows.
    std::optional<QByteArray> cropped;
    // Set before crop(), which reports its outcome only through this listener.
    controller->setResultListener([&](const Result<QByteArray>& r) {
        if (r.isSuccess()) {
            cropped = r.data();
        }
    });
    controller->crop(false);
    ASSERT_TRUE(cropped);
    // The height of 666.7 is rounded to 667 whole pixels.
    EXPECT_EQ(QImage::fromData(*cropped).size(), QSize(2000, 667));
}

TEST(EditImageButtonLookTest, HighlightBorderAndDarkeningFollowTheStates)
{
    // The numbers in the expected look are border width and darkening. The border is 2 when
    // focused or pressed and otherwise 1 when hovered or without an image. Only an enabled image
    // is darkened: 0.3 when hovered or focused, 0.5 when pressed.
    struct Case
    {
        bool hasImage, enabled, hovered, focused, pressed;
        EditImageButtonLook expected;
    };
    const Case cases[] = {
        // No image: always highlighted with the add icon, nothing to darken.
        {false, true, false, false, false, {true, 1, 0, true}},
        {false, true, false, true, false, {true, 2, 0, true}},
        // An image at rest shows only the image.
        {true, true, false, false, false, {false, 0, 0, false}},
        {true, true, true, false, false, {true, 1, 0.3, true}},
        {true, true, false, true, false, {true, 2, 0.3, true}}, // focused, or a file dragged over it
        {true, true, true, false, true, {true, 2, 0.5, true}},
        {true, false, true, false, false, {true, 1, 0, true}}, // disabled: never darkened
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editImageButtonLook(c.hasImage, c.enabled, c.hovered, c.focused, c.pressed), c.expected)
            << c.hasImage << c.enabled << c.hovered << c.focused << c.pressed;
    }

    EditImageButton button(EditImageButtonShape::circle, encodedImage(300, 300), false, [] {});
    EXPECT_EQ(button.look().darken, 0);
    // A file dragged over the button gives the same look as keyboard focus.
    button.setFileDragged(true);
    EXPECT_EQ(button.look().borderWidth, 2);
    EXPECT_EQ(button.look().darken, 0.3);
}

TEST(EditImageDialogRoute, QueryAndResultsTravelThroughTheRouter)
{
    EXPECT_EQ(EditImageDialog::query(true),
              (EditImageDialog::Query{{QStringLiteral("isAvatar"), QStringLiteral("true")}}));
    EXPECT_EQ(EditImageDialog::query(false).front().second, QStringLiteral("false"));

    const QByteArray initial("initial");
    // An empty variant means the route closed without a result, so the initial image stays. A
    // wrapped "no image" is something else, a deletion; mixing up the two would lose the image
    // whenever the dialog is merely dismissed.
    EXPECT_EQ(EditImageDialog::resultFrom(QVariant(), initial), initial);
    EXPECT_EQ(EditImageDialog::resultFrom(EditImageDialog::resultVariant(std::nullopt), initial), std::nullopt);
    EXPECT_EQ(EditImageDialog::resultFrom(EditImageDialog::resultVariant(QByteArray("new")), initial),
              QByteArray("new"));

    QString pushedName;
    EditImageDialog::Query pushedQuery;
    QVariant attached;
    // Stands in for the router: it notes what show() hands over and answers at once. The image
    // travels as the attached object, while the query holds only text.
    auto push = [&](QString name, EditImageDialog::Query query, QVariant object) -> QCoro::Task<QVariant> {
        pushedName = name;
        pushedQuery = query;
        attached = object;
        co_return EditImageDialog::resultVariant(QByteArray("cropped"));
    };
    const auto result = QCoro::waitFor(EditImageDialog::show(push, initial, true));
    EXPECT_EQ(pushedName, QStringLiteral("imageUpload"));
    EXPECT_EQ(pushedQuery, EditImageDialog::query(true));
    EXPECT_EQ(attached.toByteArray(), initial);
    EXPECT_EQ(result, QByteArray("cropped"));
}

} // namespace
} // namespace movra
