/*
 * Runs the scaffold that lays a disconnect alert over a page, with a real bloc on top of a fake
 * repository and a delay that moves only when the test advances it. A test closes the latest
 * stream and lets the matching wait pass, which raises the attempt count until the alert shows and
 * the page is disabled. Buttons are then pressed through the alert's message box, and the bloc's
 * state, the page and the counters tell the outcome. The last test repeats this with a dialog open
 * inside the scaffold. No real time passes, so each wait must be advanced by hand.
 */
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_scaffold.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "kivo_localization/l10n.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tests/core/components/change_stream/cached_change_streams.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace movra {
namespace {

using namespace std::chrono_literals;

// Member order matters here: the bloc is built from the repository and the delay, so both are
// declared before it, and the scaffold comes after the bloc it refers to.
class DisconnectAlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        page = new QPushButton(QStringLiteral("page action"));
        scaffold = std::make_unique<ChangeStreamScaffold>(bloc, page, [this] { ++signOuts; });
        scaffold->resize(1200, 800);
        scaffold->show();
        bloc.add(ChangeStreamStart{});
    }
    void TearDown() override
    {
        // The scaffold goes first because it was built on the bloc. The long advance comes last
        // and lets waits that are still pending run out while the repository and the delay exist;
        // the longest wait used here is 20 s.
        scaffold.reset();
        bloc.close();
        delay->advance(24h);
    }

    // Fails the current stream and lets the wait of that attempt pass.
    void failAndWait()
    {
        // The number is read before the close, since closing is what begins the next attempt. The
        // wait grows by 2 s each time: 2 s for the first attempt, 6 s for the third.
        const int attempt = bloc.state().reconnectAttempts + 1;
        repository->latest().close();
        delay->advance(2s * attempt);
    }
    void failTimes(int n)
    {
        for (int i = 0; i < n; ++i) {
            failAndWait();
        }
    }
    // Both helpers go through messageBox() without a null check, so a test calls them only once
    // the alert is visible.
    MovraButton* first() const { return scaffold->alert()->messageBox()->buttonBar()->primaryButton(); }
    MovraButton* logout() const { return scaffold->alert()->messageBox()->buttonBar()->secondaryButton(); }

    std::shared_ptr<testing::FakeChangeStreamRepository> repository =
        std::make_shared<testing::FakeChangeStreamRepository>();
    std::shared_ptr<testing::ManualAsyncDelay> delay = std::make_shared<testing::ManualAsyncDelay>();
    ChangeStreamBloc bloc{repository, ChangeStreamBloc::applicationStreamTypes(), [] { return true; }, delay};
    QPushButton* page = nullptr;
    std::unique_ptr<ChangeStreamScaffold> scaffold;
    int signOuts = 0;
};

TEST_F(DisconnectAlertTest, CoversThePageFromTheThirdAttempt)
{
    // Two failures stay just below the threshold of three, so the next one is the step that must
    // bring the alert up.
    failTimes(2);
    EXPECT_FALSE(scaffold->alert()->isVisible());
    EXPECT_TRUE(page->isEnabled());

    failTimes(1);
    ASSERT_TRUE(scaffold->alert()->isVisible());
    ASSERT_NE(scaffold->alert()->messageBox(), nullptr);
    EXPECT_EQ(scaffold->alert()->messageBox()->title(), QStringLiteral("Connection to the server lost"));
    EXPECT_EQ(scaffold->alert()->messageBox()->style(), MessageBoxStyle::error);
    EXPECT_EQ(first()->options().label.value_or(QString()), QStringLiteral("Reconnecting..."));
    EXPECT_FALSE(first()->isEnabled());
    EXPECT_EQ(logout()->options().label.value_or(QString()), QStringLiteral("Logout"));
    // Neither clicks nor the keyboard reach the page.
    EXPECT_FALSE(page->isEnabled());
    // childAt returns the topmost child at a point, so the hit must be the alert or something
    // inside it, not the page.
    const QPoint overPage = page->geometry().center();
    QWidget* hit = scaffold->childAt(overPage);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == scaffold->alert() || scaffold->alert()->isAncestorOf(hit));
}

TEST_F(DisconnectAlertTest, ConnectAfterTheTenthAttemptStartsOver)
{
    failTimes(10);
    // After the tenth wait a stream is open again, and one more close uses up the last attempt.
    // The button then turns from a disabled "Reconnecting..." into an enabled "Connect".
    repository->latest().close(); // the tenth attempt fails as well
    ASSERT_TRUE(bloc.state().isReconnectLimitReached());
    ASSERT_TRUE(scaffold->alert()->isVisible());
    EXPECT_EQ(first()->options().label.value_or(QString()), QStringLiteral("Connect"));
    ASSERT_TRUE(first()->isEnabled());

    // Kept before the click, so that exactly one new registration can be shown once the first 2 s
    // wait is over.
    const int registrations = repository->registrations();
    QTest::mouseClick(first(), Qt::LeftButton);
    // The count starts again at 1, which is below three, so the alert goes away before the new
    // connection is made.
    EXPECT_EQ(bloc.state().reconnectAttempts, 1);
    EXPECT_FALSE(scaffold->alert()->isVisible());
    EXPECT_TRUE(page->isEnabled());
    delay->advance(2s);
    EXPECT_EQ(repository->registrations(), registrations + 1);
}

TEST_F(DisconnectAlertTest, LogoutSignsOutAndAStopHidesTheAlert)
{
    failTimes(3);
    ASSERT_TRUE(scaffold->alert()->isVisible());
    QTest::mouseClick(logout(), Qt::LeftButton);
    EXPECT_EQ(signOuts, 1);

    // The sign-out callback only counts in this test, so the stop that hides the alert has to be
    // sent separately.
    bloc.add(ChangeStreamStop{});
    EXPECT_FALSE(scaffold->alert()->isVisible());
    EXPECT_TRUE(page->isEnabled());
}

// The scaffold around the dialog host: a dialog open when the connection is lost lies under the
// alert, and neither a click nor a key reaches it; the alert's own actions stay usable.
TEST(DisconnectAlertOverDialogs, ADialogUnderTheAlertIgnoresClicksAndKeys)
{
    L10n::load(u"en");
    auto repository = std::make_shared<testing::FakeChangeStreamRepository>();
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    ChangeStreamBloc bloc{repository, ChangeStreamBloc::applicationStreamTypes(), [] { return true; }, delay};
    int signOuts = 0;
    auto* host = new QWidget;
    DialogNavigator::markAsHost(host);
    auto scaffold = std::make_unique<ChangeStreamScaffold>(bloc, host, [&signOuts] { ++signOuts; });
    scaffold->resize(1200, 800);
    scaffold->show();
    bloc.add(ChangeStreamStart{});

    int pressed = 0;
    // These pointers turn null when their widgets are destroyed. The assertion after the push
    // therefore shows both that the builder has run and that the dialog is still there.
    QPointer<QPushButton> action;
    QPointer<QLineEdit> field;
    DialogRoute* route = DialogNavigator::of(host)->push([&](QWidget* parent) {
        auto* dialog = new QWidget(parent);
        auto* column = new QVBoxLayout(dialog);
        field = new QLineEdit(dialog);
        action = new QPushButton(QStringLiteral("Save"), dialog);
        QObject::connect(action, &QPushButton::clicked, [&pressed] { ++pressed; });
        column->addWidget(field);
        column->addWidget(action);
        return dialog;
    });
    ASSERT_TRUE(action && field);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_EQ(pressed, 1) << "the dialog works before the connection is lost";

    // The same growing waits as in the fixture, 2 s, 4 s and 6 s, which bring the count to three.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        repository->latest().close();
        delay->advance(2s * attempt);
    }
    ASSERT_TRUE(scaffold->alert()->isVisible());
    // QTest sends these events straight to the widget it is given, whatever lies on top of it.
    // Covering the dialog would not stop them, so the dialog must be disabled as well.
    QTest::mouseClick(action, Qt::LeftButton);
    QTest::keyClick(action, Qt::Key_Space);
    QTest::keyClicks(field, QStringLiteral("typed"));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(route->isActive());
    // What lies at the dialog's place is the alert, above the dialog's barrier.
    const QPoint overDialog = action->mapTo(scaffold.get(), action->rect().center());
    QWidget* hit = scaffold->childAt(overDialog);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == scaffold->alert() || scaffold->alert()->isAncestorOf(hit));
    // "Reconnecting..." is shown but cannot be pressed yet; "Logout" can.
    MovraButton* reconnecting = scaffold->alert()->messageBox()->buttonBar()->primaryButton();
    EXPECT_EQ(reconnecting->options().label.value_or(QString()), QStringLiteral("Reconnecting..."));
    QTest::mouseClick(scaffold->alert()->messageBox()->buttonBar()->secondaryButton(), Qt::LeftButton);
    EXPECT_EQ(signOuts, 1);

    // Once the stream is stopped the dialog is usable again.
    bloc.add(ChangeStreamStop{});
    EXPECT_FALSE(scaffold->alert()->isVisible());
    // The count goes from 1 to 2 on the same button, so the dialog was kept through the outage and
    // not built again.
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(pressed, 2);

    // Same order as the fixture's TearDown: the scaffold before the bloc it refers to, then the
    // waits that are left.
    scaffold.reset();
    bloc.close();
    delay->advance(24h);
}

} // namespace
} // namespace movra
