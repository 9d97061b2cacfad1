/*
 * Drives the remote-access dialog of one box through a real, shown host window, with a scripted
 * box store as its source of data. The dialog tests first script the store's answer and its
 * timing, open the dialog through the fixture, then poll until the view or the route reaches the
 * expected state. The script is set before opening, so that the read started by the dialog finds
 * it. The last test leaves the widgets out and drives the cubit directly, to see what its state
 * holds and prints.
 */
#include "core/components/features/device_management/remote_box_access.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/device_management/box_store.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sstream>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::BoxStore;
using testing::serialsOf;

const BoxSerialNumber kSerial(QStringLiteral("QB-1"));

class RemoteBoxAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare literal English texts, so the language is loaded before a dialog
        // builds its labels.
        L10n::load(u"en");
        host.resize(1000, 700);
        // A child widget counts as visible when its ancestors are shown too; without this the wait
        // for the visible Cancel button would time out.
        host.show();
    }

    // Gives null when no route was pushed or when its dialog is of another type, so callers assert
    // the result before using it.
    RemoteBoxAccessView* open()
    {
        route = RemoteBoxAccessDialog::show(&host, kSerial, boxes);
        return route ? qobject_cast<RemoteBoxAccessView*>(route->dialog()) : nullptr;
    }

    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
    QWidget host;
    // Becomes null once the route object is destroyed. The close checks therefore accept either a
    // null route or one that is no longer active.
    QPointer<DialogRoute> route;
};

// Searches anew at each call: loading replaces the content, so buttons found while waiting must
// not be reused afterwards.
QList<MovraButton*> buttonsOf(RemoteBoxAccessView* view)
{
    return view->messageBox()->findChildren<MovraButton*>();
}

TEST_F(RemoteBoxAccessTest, WaitsWithDisabledActionsThenShowsIdAndPassword)
{
    // The delay keeps the read pending long enough to check the waiting state; with 0ms, as in the
    // next test, the loaded text is there when open() returns.
    boxes->onReadRemoteAccessBoxInformation
        .answers(Result<RemoteBoxAccessInfo>::success({QStringLiteral("tv-4711"), QStringLiteral("s3cr3t")}))
        .after(50ms);
    RemoteBoxAccessView* view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->messageBox()->title(), "Connect to Movra Tavrin box");
    EXPECT_EQ(view->messageBox()->text(), "Please wait");
    ASSERT_EQ(buttonsOf(view).size(), 2);
    for (MovraButton* button : buttonsOf(view)) {
        EXPECT_FALSE(button->isEnabled());
    }
    ASSERT_TRUE(testing::processUntil([&] { return view->messageBox()->text() != "Please wait"; }));
    EXPECT_TRUE(view->messageBox()->text().endsWith("\n\nID: tv-4711\nPassword: s3cr3t"))
        << view->messageBox()->text().toStdString();
    ASSERT_EQ(buttonsOf(view).size(), 2);
    // One read, for the serial number handed to show().
    EXPECT_EQ(serialsOf(boxes->onReadRemoteAccessBoxInformation), QStringList{"QB-1"});

    // "Cancel" closes the dialog as "Close" does.
    MovraButton* cancel = nullptr;
    for (MovraButton* button : buttonsOf(view)) {
        EXPECT_TRUE(button->isEnabled());
        if (button->options().label == QStringLiteral("Cancel")) {
            cancel = button;
        }
    }
    ASSERT_TRUE(cancel);
    // The loaded content replaced the waiting one: its buttons get their size once laid out.
    ASSERT_TRUE(testing::processUntil([&] { return cancel->isVisible() && cancel->width() > 0; }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(testing::processUntil([&] { return !route || !route->isActive(); }));
}

TEST_F(RemoteBoxAccessTest, TextsOfMissingPasswordAndOfAFailure)
{
    // A null password is still a successful answer: its label stays, with nothing after it.
    boxes->onReadRemoteAccessBoxInformation
        .answers(Result<RemoteBoxAccessInfo>::success({QStringLiteral("tv-1"), QString()}))
        .after(0ms);
    RemoteBoxAccessView* view = open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->messageBox()->text().endsWith("ID: tv-1\nPassword: "));
    // The first dialog goes, and its queued events run, before a second one opens over the same
    // host.
    route->pop();
    QCoreApplication::processEvents();

    boxes->onReadRemoteAccessBoxInformation
        .answers(Result<RemoteBoxAccessInfo>::failure(
            std::make_shared<const UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: boom"))))
        .after(0ms);
    view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->messageBox()->style(), MessageBoxStyle::error);
    EXPECT_EQ(view->messageBox()->title(), "Error");
    // The general localized text is expected, so the failure's own message must not appear here.
    EXPECT_EQ(view->messageBox()->text(), L10n::current().error_common_error_description());
    ASSERT_EQ(buttonsOf(view).size(), 1);
}

TEST_F(RemoteBoxAccessTest, ClosingBeforeTheAnswerDropsIt)
{
    // The answer is held until releaseAll(), which keeps the read pending while the dialog closes.
    boxes->onReadRemoteAccessBoxInformation
        .answers(Result<RemoteBoxAccessInfo>::success({QStringLiteral("tv-1"), QStringLiteral("pw")}))
        .holds();
    RemoteBoxAccessView* view = open();
    ASSERT_TRUE(view);
    QTest::keyClick(view->messageBox(), Qt::Key_Escape);
    ASSERT_TRUE(testing::processUntil([&] { return !route || !route->isActive(); }));
    // The answer arrives after the dialog has gone.
    boxes->onReadRemoteAccessBoxInformation.releaseAll();
    ASSERT_TRUE(testing::processUntil([&] { return boxes->onReadRemoteAccessBoxInformation.answered() == 1; }));
    // One more round of events lets late work after the answer run; code still touching the closed
    // view would show itself here.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes->onReadRemoteAccessBoxInformation.count(), 1);
}

TEST_F(RemoteBoxAccessTest, EscapeClosesTheLoadedDialog)
{
    boxes->onReadRemoteAccessBoxInformation
        .answers(Result<RemoteBoxAccessInfo>::success({QStringLiteral("tv-1"), QStringLiteral("pw")}))
        .after(20ms);
    RemoteBoxAccessView* view = open();
    ASSERT_TRUE(view);
    ASSERT_TRUE(testing::processUntil([&] { return view->messageBox()->text() != "Please wait"; }));
    // The loaded content replaces the waiting one; the focus comes back inside the dialog (the
    // window's own focus widget: whether the window is active is up to the platform).
    ASSERT_TRUE(testing::processUntil([&] {
        QWidget* focus = host.focusWidget();
        return focus && route->layer()->isAncestorOf(focus);
    })) << "the focus stays inside the dialog";
    // Escape goes to the loaded message box, which is what must take it.
    QTest::keyClick(view->messageBox(), Qt::Key_Escape);
    ASSERT_TRUE(testing::processUntil([&] { return !route || !route->isActive(); }));
}

TEST_F(RemoteBoxAccessTest, ClosingTheCubitForgetsThePassword)
{
    boxes->onReadRemoteAccessBoxInformation
        .answers(Result<RemoteBoxAccessInfo>::success({QStringLiteral("tv-1"), QStringLiteral("pw-99")}))
        .after(0ms);
    RemoteBoxAccessCubit cubit(kSerial, boxes);
    QCoro::waitFor(cubit.fetch());
    ASSERT_TRUE(cubit.state().remoteBoxAccessInfo);
    std::ostringstream printed;
    // GoogleTest uses PrintTo for values in its failure messages, so a password printed here would
    // end up in test logs.
    PrintTo(cubit.state(), &printed);
    EXPECT_EQ(printed.str().find("pw-99"), std::string::npos);
    // The cubit object outlives close(), so its state can still be read and must no longer hold
    // the loaded information.
    cubit.close();
    EXPECT_FALSE(cubit.state().remoteBoxAccessInfo);
}

} // namespace
} // namespace movra
