// The start views: signing in, the previous accounts, failures of the browser and the store, recovery mode.

#include "tests/core/authentication/presentation/sign_in_screens_fixture.h"

namespace movra {
namespace {

using namespace sign_in_screens_test;

// The browser is started three times here, and flow->started keeps the attempts in order: index 0
// is the double press, 1 the press after the cancel, 2 the press from the waiting view. The
// expected sizes and the index passed to flow->finish() follow from that count.
TEST_F(SignInScreens, EmptyStartViewSignsInOnceThenSaysItWaitsForTheBrowser)
{
    open();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    auto* text = dialog()->findChild<MovraText*>(QStringLiteral("sign-in-initial-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Start by entering your Movra account.")));
    EXPECT_EQ(primary()->options().label, QStringLiteral("Enter Movra account"));
    EXPECT_EQ(secondary()->options().label, QStringLiteral("Learn more"));

    // A double press: the box is gone after the first, the second lands on the same button.
    MovraButton* button = primary();
    // The pointer is taken once and used for both clicks, with no settle() in between, so the
    // second press reaches the same widget whatever primary() would return by then.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // One entry means that the second press started nothing. The size is asserted, not just
    // expected, because the next line reads index 0.
    ASSERT_EQ(flow->started.size(), 1u);
    EXPECT_EQ(flow->started[0]->hint, QString());
    EXPECT_EQ(page->content(), AuthenticationPage::Content::waiting);
    EXPECT_EQ(dialog(), nullptr);

    // While the browser stays open the page says so after a second, and offers to cancel.
    clock->advance(std::chrono::seconds(1));
    settle();
    // Moving the test's own clock by one second is enough to turn the silent waiting content,
    // which has no dialog, into the browser content, which has one.
    ASSERT_EQ(page->content(), AuthenticationPage::Content::browser);
    ASSERT_NE(dialog(), nullptr);
    auto* waiting = dialog()->findChild<MovraText*>(QStringLiteral("sign-in-browser-text"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->text().startsWith(QStringLiteral("Please log in in the browser window")));
    EXPECT_NE(dialog()->findChild<MovraProgressIndicator*>(QStringLiteral("sign-in-browser-progress")), nullptr);
    EXPECT_EQ(primary()->options().label, QStringLiteral("Enter Movra account"));
    EXPECT_EQ(secondary()->options().label, QStringLiteral("Cancel"));
    EXPECT_TRUE(errorBox->shown.isEmpty());

    // Cancel has to reach the flow and bring the start view back by itself: the test never
    // finishes this attempt, and no error box may appear, as the user chose to stop.
    QTest::mouseClick(secondary(), Qt::LeftButton);
    settle();
    EXPECT_EQ(flow->cancels, 1);
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(errorBox->shown.isEmpty());

    // Opening the browser anew from the waiting view; then nothing comes back from it.
    QTest::mouseClick(primary(), Qt::LeftButton);
    clock->advance(std::chrono::seconds(1));
    settle();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::browser);
    // The second attempt has no outcome yet when the same button is pressed again, so this checks
    // that a new start is allowed from the browser view.
    QTest::mouseClick(primary(), Qt::LeftButton);
    settle();
    ASSERT_EQ(flow->started.size(), 3u);
    // Index 2 is the newest attempt. A timeout counts as a failure, unlike a cancel, so exactly
    // one error box is expected, with the start view already back while that box is still open.
    flow->finish(2, ended(SignInOutcome::Kind::TimedOut, QStringLiteral("No answer from the browser within 300 s")));
    settle();
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_EQ(errorBox->shown[0]->errorCode(), QStringLiteral("error_StandardAzureB2CService"));
    EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
}

TEST_F(SignInScreens, OutcomesOfTheBrowserShowTheErrorBoxOnlyForFailures)
{
    open();
    const struct
    {
        const char* name;
        SignInOutcome outcome;
        // Picks the expected number of boxes: 1 when true, 0 when false. Cancelling and being
        // refused are outcomes the user knows about already, so they stay silent.
        bool failure;
    } cases[] = {
        {"cancelled in the browser", ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")), false},
        {"refused at the provider", ended(SignInOutcome::Kind::AccessDenied), false},
        {"no refresh token", ended(SignInOutcome::Kind::Failed, QStringLiteral("No refresh token")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // closeAll() leaves the closed boxes in the shown list, so without this clear a box from
        // one case would be counted in the next.
        errorBox->shown.clear();
        clock->advance(std::chrono::seconds(1));
        QTest::mouseClick(primary(), Qt::LeftButton);
        // Two attempts are started per case, so the first one of a case has index 0, 2 and 4 in
        // turn.
        const size_t index = flow->started.size() - 1;
        flow->finish(index, c.outcome);
        settle();
        ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
        EXPECT_EQ(errorBox->shown.size(), c.failure ? 1 : 0);
        if (c.failure) {
            // The message is the outcome's own text behind a fixed prefix.
            EXPECT_EQ(errorBox->shown[0]->message(), QStringLiteral("Authentication failure: No refresh token"));
        }
        errorBox->closeAll();
        settle();
        // The start view stays usable.
        QTest::mouseClick(primary(), Qt::LeftButton);
        // The press above adds one more attempt: with index 2, for example, the list held 3
        // entries before it and holds 4 now.
        EXPECT_EQ(flow->started.size(), index + 2);
        // Ends the extra attempt with a silent outcome, so the next case begins from the start
        // view with no attempt left open.
        flow->finish(index + 1, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
        settle();
        // None of these outcomes may sign anyone in, whether it counts as a failure or not.
        EXPECT_TRUE(std::holds_alternative<UnauthorizedState>(session.state()));
    }
}

TEST_F(SignInScreens, PreviousAccountsNewestFirstAtMostFiveAndChoosingOne)
{
    open();
    // Six accounts are one more than the list keeps. They are added after the page is open, so the
    // view has to follow the holder's changes, and each write is waited for so that the order is
    // certain.
    for (int n = 1; n <= 6; ++n) {
        QCoro::waitFor(previousUsers->addUser(
            SignedInUser{account(n).id, account(n).email, account(n).firstName, account(n).lastName}));
    }
    settle();
    ASSERT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::loaded);
    auto* list = dialog()->findChild<auth_ui::PreviousUserListView*>();
    ASSERT_NE(list, nullptr);
    const auto tiles = list->tiles();
    ASSERT_EQ(tiles.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Position 0 holds account 6 and position 4 holds account 2; account 1, the oldest, has
        // dropped out.
        EXPECT_EQ(tiles[i]->user(), account(6 - i)) << i;
    }
    EXPECT_EQ(tiles[0]->findChild<MovraText*>(QStringLiteral("previous-user-name"))->text(),
              QStringLiteral("First6 Last6"));
    EXPECT_EQ(tiles[0]->findChild<MovraText*>(QStringLiteral("previous-user-email"))->text(),
              QStringLiteral("user6@example.test"));

    // Clicking an account signs in with its address as the hint.
    QTest::mouseClick(tiles[1]->tile(), Qt::LeftButton);
    // The tile at position 1 belongs to account 5, which gives the hint checked next.
    ASSERT_EQ(flow->started.size(), 1u);
    EXPECT_EQ(flow->started[0]->hint, QStringLiteral("user5@example.test"));
    // Ending the attempt brings the start view back. The list is then looked up afresh, because
    // the dialog goes away while a sign-in is waiting and the earlier pointer must not be used
    // again.
    flow->finish(0, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
    settle();

    // Keyboard: Down moves between accounts, Enter signs in, Tab leaves the list at once.
    list = dialog()->findChild<auth_ui::PreviousUserListView*>();
    // Each key goes to the tile that must have the focus then; where the focus went is read from
    // the window, which keeps it whether or not the platform made the window active.
    const auto tile = [&](int index) { return list->tiles()[index]->tile(); };
    const auto focused = [&] { return list->window()->focusWidget(); };
    tile(0)->setFocus();
    QTest::keyClick(tile(0), Qt::Key_Down);
    EXPECT_EQ(focused(), tile(1));
    QTest::keyClick(tile(1), Qt::Key_Down);
    EXPECT_EQ(focused(), tile(2));
    // Two more tiles follow this one, so focus landing outside the list shows that Tab skips them
    // instead of stepping through.
    QTest::keyClick(tile(2), Qt::Key_Tab);
    EXPECT_FALSE(list->isAncestorOf(focused()));
    // Tab has moved the focus away, so it is put back before the other direction is tried.
    tile(2)->setFocus();
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier. Two tiles stand before this one
    // and have to be skipped as well.
    QTest::keyClick(tile(2), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(list->isAncestorOf(focused()));
    tile(2)->setFocus();
    QTest::keyClick(tile(2), Qt::Key_Return);
    ASSERT_EQ(flow->started.size(), 2u);
    // Position 2 holds account 4, and this is the second attempt of the test.
    EXPECT_EQ(flow->started[1]->hint, QStringLiteral("user4@example.test"));
}

TEST_F(SignInScreens, UnreadableAccountsShowTheErrorBoxThenTheEmptyStartView)
{
    // Set before open(), because the accounts are read while the page is being opened.
    store->setFailing(true);
    open();
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_EQ(errorBox->shown[0]->code(), 1500);
    // The view does not change while the box is open.
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::loading);
    EXPECT_FALSE(primary()->isEnabled());
    // Closing the box is what lets the view move on. The store is still failing at this point, so
    // the unchanged count of one below also shows that no second failure is reported.
    errorBox->closeAll();
    settle();
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(primary()->isEnabled());
    EXPECT_EQ(errorBox->shown.size(), 1);
}

TEST_F(SignInScreens, FailedWriteOfTheAccountDoesNotStopTheSignInNorComeUpLater)
{
    // Refuses writes only; reading the accounts still works, so the start view opens without an
    // error.
    store->setFailWrites(true);
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}, {tenant("t2", "B"), {branch("b2", "Two")}}};
    open();
    signInAndFinish();
    ASSERT_NE(form(), nullptr);
    // Leaves the branch selection for the start view, the place where a failure kept back from the
    // write would come up.
    QTest::mouseClick(secondary(), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_TRUE(errorBox->shown.isEmpty());
    // The refused write stored nothing, so there is no account to list and the view is the empty
    // one.
    EXPECT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_TRUE(primary()->isEnabled());
}

TEST_F(SignInScreens, RecoveryModeButtonOnlyOnTheStartViews)
{
    int recoveries = 0;
    // One stored account, set before open(), makes the first start view the loaded one.
    store->setEntry(QStringLiteral("user"), UserDataSourceSecureStorage::encode(
                                                {UserModel{QStringLiteral("u1"), QStringLiteral("a@example.test"),
                                                           QStringLiteral("A"), QStringLiteral("B")}}));
    tenants->data = {{tenant("t1", "Clinic"), {branch("b1", "North"), branch("b2", "South")}}};
    // Holds back the tenants until releaseTenants(), so the loading stage stays long enough to be
    // checked.
    tenants->holdTenants();
    AuthenticationPageOptions options;
    options.recoveryMode = [&] { ++recoveries; };
    open(options);

    // Looks the button up anew on each call, since the dialog changes with the content. A null
    // result means that the headline has no such button.
    auto advanced = [&] { return qobject_cast<MovraLogoDialogHeadlineBar*>(dialog()->headline())->advancedButton(); };
    ASSERT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::loaded);
    ASSERT_NE(advanced(), nullptr);
    QTest::mouseClick(advanced(), Qt::LeftButton);
    EXPECT_EQ(recoveries, 1);

    // The entry is changed behind the holder's back, so the view turns empty only after the
    // explicit reload below.
    store->setEntry(QStringLiteral("user"), QStringLiteral("[]"));
    QCoro::waitFor(previousUsers->loadAllUsers());
    settle();
    ASSERT_EQ(page->loginView()->kind(), auth_ui::LoginView::Kind::empty);
    EXPECT_NE(advanced(), nullptr);

    // Tenants still loading: the loading view; then the selection. Neither offers it.
    signInAndFinish();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::branchSelection);
    // The content is already the branch selection, but without a form, which tells the loading
    // view from the selection that follows the release.
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(advanced(), nullptr);
    EXPECT_FALSE(primary()->isEnabled());
    tenants->releaseTenants();
    settle();
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(advanced(), nullptr);
}

} // namespace
} // namespace movra
