// Choosing the practice and its branch after the browser sign-in.

#include "tests/core/authentication/presentation/sign_in_screens_fixture.h"

namespace movra {
namespace {

using namespace sign_in_screens_test;

// Uses one practice with a single branch and one with three, so the same two boxes pass through
// the locked, cleared and free states. The boxes are fetched once and used to the end, which holds
// only because changing the practice updates the form in place instead of building a new one.
TEST_F(SignInScreens, TenantAndBranchChosenWithTheKeyboard)
{
    tenants->data = {
        {tenant("t1", "Small Clinic"), {branch("b1", "Only")}},
        {tenant("t2", "Big Clinic"), {branch("b2", "North"), branch("b3", "South"), branch("b4", "East")}}};
    open();
    signInAndFinish(QStringLiteral("fresh"));
    // Fatal check, because the lines below dereference the form.
    ASSERT_NE(form(), nullptr);
    auth_ui::SimpleComboBox* tenantBox = form()->tenantBox();
    auth_ui::SimpleComboBox* branchBox = form()->branchBox();
    // Two practices: nothing chosen, only the practice can be picked.
    EXPECT_EQ(tenantBox->comboBox()->count(), 2);
    EXPECT_EQ(tenantBox->selectedIndex(), std::nullopt);
    EXPECT_TRUE(tenantBox->canOpen());
    EXPECT_FALSE(branchBox->canOpen());
    EXPECT_FALSE(primary()->isEnabled());

    tenantBox->comboBox()->setFocus();
    // With nothing selected, Down moves to the first row, t1; the next Down in this box moves on
    // to t2.
    QTest::keyClick(tenantBox->comboBox(), Qt::Key_Down);
    // The single location of the first practice is chosen and locked.
    EXPECT_EQ(form()->model().chosenTenant(), tenant("t1", "Small Clinic"));
    EXPECT_EQ(branchBox->comboBox()->currentText(), QStringLiteral("Only"));
    EXPECT_FALSE(branchBox->canOpen());
    EXPECT_TRUE(primary()->isEnabled());

    QTest::keyClick(tenantBox->comboBox(), Qt::Key_Down);
    // Another practice clears the location and offers its three.
    EXPECT_EQ(form()->model().chosenTenant(), tenant("t2", "Big Clinic"));
    EXPECT_EQ(branchBox->selectedIndex(), std::nullopt);
    EXPECT_EQ(branchBox->comboBox()->count(), 3);
    EXPECT_TRUE(branchBox->canOpen());
    EXPECT_FALSE(primary()->isEnabled());
    // Enter without a location does nothing.
    QTest::keyClick(tenantBox->comboBox(), Qt::Key_Return);
    // Gives a wrongly accepted Enter time to reach the session, so the unauthorized check below
    // means something.
    settle();
    EXPECT_TRUE(std::holds_alternative<UnauthorizedState>(session.state()));

    branchBox->comboBox()->setFocus();
    // The first Down picks row 0 (b2) and the second row 1 (b3), so South shows that the keys move
    // through the list and do not just take its first entry.
    QTest::keyClick(branchBox->comboBox(), Qt::Key_Down);
    QTest::keyClick(branchBox->comboBox(), Qt::Key_Down);
    EXPECT_EQ(form()->model().chosenBranch(), branch("b3", "South"));
    EXPECT_TRUE(primary()->isEnabled());
    // Return in the branch box confirms the form; the primary button is not clicked in this test.
    QTest::keyClick(branchBox->comboBox(), Qt::Key_Return);
    settle();

    // Fatal check, because std::get on another alternative would throw.
    ASSERT_TRUE(std::holds_alternative<AuthorizedState>(session.state()));
    const auto& authorized = std::get<AuthorizedState>(session.state());
    EXPECT_EQ(authorized.tenantId, TenantId(QStringLiteral("t2")));
    EXPECT_EQ(authorized.branchId, BranchId(QStringLiteral("b3")));
    EXPECT_EQ(authorized.credentials.accessToken, QStringLiteral("fresh"));
    EXPECT_TRUE(std::holds_alternative<BranchSelectedLoginState>(login->state()));
    // The page goes back to its start box until the router leaves it.
    EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
}

// A single practice is chosen without the user. Whether a form appears then depends on its
// branches: one branch leads straight to a session, while three leave the branch to be picked.
TEST_F(SignInScreens, SinglePracticeIsPreselected)
{
    const struct
    {
        const char* name;
        QList<auth::Branch> branches;
        // True when the session is expected without any form being shown.
        bool passesThrough;
    } cases[] = {
        {"one location", {branch("b1", "Only")}, true},
        {"three locations", {branch("b1", "North"), branch("b2", "South"), branch("b3", "East")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tenants->data = {{tenant("t1", "Clinic"), c.branches}};
        // The session is a fixture member that outlives the page, and the first case leaves it
        // authorized. It is reset before subscribing, so this change is not delivered to the new
        // subscriber.
        session.unauthorized();
        open();
        int sessions = 0;
        // Counts changes into the authorized state, so the first case proves that exactly one
        // session is made, not merely that the last state is right.
        session.subscribe(page.get(), [&](const AuthenticationState&, const AuthenticationState& s) {
            sessions += std::holds_alternative<AuthorizedState>(s) ? 1 : 0;
        });
        signInAndFinish();
        if (c.passesThrough) {
            EXPECT_EQ(sessions, 1);
            EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
            EXPECT_EQ(std::get<AuthorizedState>(session.state()).branchId, BranchId(QStringLiteral("b1")));
        } else {
            EXPECT_EQ(sessions, 0);
            ASSERT_NE(form(), nullptr);
            EXPECT_EQ(form()->tenantBox()->comboBox()->currentText(), QStringLiteral("Clinic"));
            EXPECT_FALSE(form()->tenantBox()->canOpen());
            EXPECT_TRUE(form()->branchBox()->canOpen());
            EXPECT_FALSE(primary()->isEnabled());
            // "Cancel" signs the page out: the start view returns.
            QTest::mouseClick(secondary(), Qt::LeftButton);
            settle();
            EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
            EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{true}));
        }
        // The next open() replaces the cubits that the page and the coordinator refer to, so both
        // have to go first.
        page.reset();
        coordinator.reset();
    }
}

// The branches of t1 can be read and those of t2 cannot: one failed read is enough to keep the
// form away, even though the other practice is complete.
TEST_F(SignInScreens, FailedBranchReadShowsTheErrorBoxAndClosingItReturnsToTheStart)
{
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}, {tenant("t2", "B"), {branch("b2", "Two")}}};
    tenants->failBranchesOf = QStringLiteral("t2");
    open();
    signInAndFinish();
    ASSERT_EQ(errorBox->shown.size(), 1);
    EXPECT_TRUE(sameFailure(errorBox->shown[0], tenants->branchFailure));
    // Still the loading view while the box is open; no session.
    EXPECT_EQ(page->content(), AuthenticationPage::Content::branchSelection);
    EXPECT_EQ(form(), nullptr);
    errorBox->closeAll();
    settle();
    EXPECT_EQ(page->content(), AuthenticationPage::Content::login);
    EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{true}));
}

// The branch cubit outlives a return to the start view, so its state still carries the list of the
// first sign-in when the second one begins.
TEST_F(SignInScreens, BackThenSignInAgainNeverOffersTheEarlierList)
{
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}, {tenant("t2", "B"), {branch("b2", "Two")}}};
    open();
    signInAndFinish(QStringLiteral("first"));
    ASSERT_NE(form(), nullptr);
    QTest::mouseClick(qobject_cast<MovraLogoDialogHeadlineBar*>(dialog()->headline())->backButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(page->content(), AuthenticationPage::Content::login);

    // The second sign-in is slow to remember the account, so the practices are read late:
    // the earlier list must not be offered meanwhile.
    heldStore->hold = std::make_shared<Gate>();
    // The second sign-in is another account, u2 instead of the default u1, so the earlier list
    // would belong to somebody else.
    users->onReadCurrentUser.returns(SignedInUser{UserId(QStringLiteral("u2")), QStringLiteral("bo@example.test"),
                                                  QStringLiteral("Bo"), QStringLiteral("Other")});
    signInAndFinish(QStringLiteral("second"));
    ASSERT_EQ(page->content(), AuthenticationPage::Content::branchSelection);
    // The cubit still reports the first list as loaded here. A view that relied on this state
    // alone would show the old form, which the null check below rules out.
    ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(branches->state()));
    EXPECT_EQ(form(), nullptr);
    EXPECT_FALSE(primary()->isEnabled());
    // Resumes the held write inside this call; the sign-in can then go on to read the practices,
    // and a form appears.
    heldStore->hold->release();
    settle();
    ASSERT_NE(form(), nullptr);
}

// One practice with one branch needs no choice by the user, so the sign-in can finish with no page
// to click on.
TEST_F(SignInScreens, PageDestroyedWhileTenantsLoadAndFlowPending)
{
    tenants->holdTenants();
    tenants->data = {{tenant("t1", "A"), {branch("b1", "One")}}};
    open();
    signInAndFinish();
    // Only the page goes; the coordinator and the cubits stay alive and carry the remaining steps.
    page.reset();
    settle();
    tenants->releaseTenants();
    settle();
    // The choice still reaches the session: the steps do not depend on the screens.
    EXPECT_TRUE(std::holds_alternative<AuthorizedState>(session.state()));
}

} // namespace
} // namespace movra
