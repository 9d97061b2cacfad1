/*
 * Checks inviting several people in one go, first on the cubit with its list of rows and then
 * through the page with its form checks. The fake repository decides by address whether an
 * invitation succeeds, and it can hold its answers back so that a test sees the state while calls
 * are out. The cubit starts out loading, so tests that build it themselves call init() before they
 * touch rows, then fill rows by index and send. The view tests share a fixture that records error
 * boxes and counts how often the page asks to be closed.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/invite_team_members/invite_team_member_cubit.h"
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/recording_error_box.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>


// QtTest's own waiting checks only return from the test when they fail; these fail it.
#define WAIT_TRUE(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition
// Both expressions are evaluated again on each poll, so they must not have side effects. A timeout
// prints their source text, not their values.
#define WAIT_EQ(actual, expected)                                                                                      \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, 20000)) << #actual " == " #expected

namespace movra {
namespace {

using testing::RecordingErrorBox;

// Invitations answer with an id made from the address; addresses in `refused` fail.
class InvitingUsers final : public testing::FakeMovraUserRepository
{
public:
    // Compared with the whole address. It may change between batches, as the retry test does by
    // clearing it.
    QStringList refused;

    InvitingUsers()
    {
        onInviteUser.answersWith([this](const InviteDataTenant& row, const TenantId&) {
            if (refused.contains(row.email)) {
                return Result<UserId>::failure(
                    makeFailure<UnknownFailure>(500, QStringLiteral("refused ") + row.email));
            }
            return Result<UserId>::success(UserId(QStringLiteral("u-") + row.email));
        });
    }
    // The index counts calls since the fake was created, not rows: after a first batch of three,
    // the retried invitations are 3 and 4.
    const InviteDataTenant& invited(int index) const { return std::get<0>(onInviteUser.call(index)); }
};

// Differs from the English the view tests load, so a row that took the display language instead
// would be noticed.
const SystemLanguageReference kGerman(QStringLiteral("de"));

// Fills what the form demands before sending and leaves the title blank. The row must already
// exist, because an index out of range is ignored.
void fillRow(InviteTeamMemberCubit& cubit, int index, const QString& email)
{
    cubit.updateRole(index, MovraTenantUserType::veterinarian);
    cubit.updateSalutation(index, Salutation::female);
    cubit.updateFirstName(index, QStringLiteral("Ada"));
    cubit.updateLastName(index, QStringLiteral("Lovelace"));
    cubit.updateMail(index, email);
}

TEST(InviteTeamMemberCubitTest, RowsCarryTheCapturedLanguageAndEditsChangeOneRow)
{
    auto users = std::make_shared<InvitingUsers>();
    InviteTeamMemberCubit cubit(users, TenantId("t-1"), kGerman);
    EXPECT_TRUE(cubit.state().isLoading);
    cubit.init();
    EXPECT_FALSE(cubit.state().isLoading);
    // The single blank row that init() creates is the starting point; a second row counts as a
    // change even while it is blank.
    EXPECT_FALSE(cubit.hasDataChanged());
    cubit.addTeamMember();
    EXPECT_TRUE(cubit.hasDataChanged());
    ASSERT_EQ(cubit.state().teamMembers.size(), 2);
    for (const auto& row : cubit.state().teamMembers) {
        EXPECT_EQ(row.humanUserData.systemLanguageId, std::optional<SystemLanguageReference>(kGerman));
        EXPECT_EQ(row.tenantUserType, MovraTenantUserType::unspecified);
    }
    fillRow(cubit, 1, QStringLiteral("ada@example.com"));
    EXPECT_EQ(cubit.state().teamMembers[1].humanUserData.firstName, QStringLiteral("Ada"));
    EXPECT_EQ(cubit.state().teamMembers[1].email, QStringLiteral("ada@example.com"));
    // Comparing with a whole empty row catches an edit that reached any field of the wrong row.
    EXPECT_EQ(cubit.state().teamMembers[0], InviteDataTenant::empty(kGerman));
    // Out-of-range rows are ignored, not a crash.
    cubit.updateMail(7, QStringLiteral("x"));
    cubit.deleteTeamMember(-1);
    EXPECT_EQ(cubit.state().teamMembers.size(), 2);
    // Removing the blank row 0 moves the filled row from index 1 to index 0.
    cubit.deleteTeamMember(0);
    ASSERT_EQ(cubit.state().teamMembers.size(), 1);
    EXPECT_EQ(cubit.state().teamMembers[0].email, QStringLiteral("ada@example.com"));
}

TEST(InviteTeamMemberCubitTest, InvitationsRunConcurrentlyAndTheFirstFailureInRowOrderWins)
{
    auto users = std::make_shared<InvitingUsers>();
    // Held before sending, so the calls are recorded but stay unanswered until releaseAll().
    users->onInviteUser.holds();
    users->refused = {QStringLiteral("b@example.com"), QStringLiteral("c@example.com")};
    InviteTeamMemberCubit cubit(users, TenantId("t-1"), kGerman);
    cubit.init();
    cubit.addTeamMember();
    cubit.addTeamMember();
    fillRow(cubit, 0, QStringLiteral("a@example.com"));
    fillRow(cubit, 1, QStringLiteral("b@example.com"));
    fillRow(cubit, 2, QStringLiteral("c@example.com"));

    // Started without waiting for the task: with the answers held back, waitFor() would not return
    // here.
    cubit.inviteTeamMember();
    // Every call is out before any answer came back.
    EXPECT_EQ(users->onInviteUser.count(), 3);
    EXPECT_EQ(users->onInviteUser.answered(), 0);
    EXPECT_TRUE(cubit.state().isLoading);
    for (const TenantId& tenant : users->onInviteUser.arguments<1>()) {
        EXPECT_EQ(tenant.value(), QStringLiteral("t-1"));
    }
    // A second press while the batch runs sends nothing more.
    cubit.inviteTeamMember();
    EXPECT_EQ(users->onInviteUser.count(), 3);

    users->onInviteUser.releaseAll();
    WAIT_TRUE(!cubit.state().isLoading);
    ASSERT_TRUE(cubit.state().failure);
    // Both b and c are refused; b is reported because its row comes first.
    EXPECT_EQ(cubit.state().failure->message(), QStringLiteral("refused b@example.com"));
    EXPECT_FALSE(cubit.state().isSaved);
    // The row that was invited successfully stays in the list too, so the retry has to know which
    // rows are done.
    EXPECT_EQ(cubit.state().teamMembers.size(), 3);

    // Sending again does not invite the first person twice.
    users->onInviteUser.holds(false);
    users->refused.clear();
    QCoro::waitFor(cubit.inviteTeamMember());
    ASSERT_EQ(users->onInviteUser.count(), 5);
    EXPECT_EQ(users->invited(3).email, QStringLiteral("b@example.com"));
    EXPECT_EQ(users->invited(4).email, QStringLiteral("c@example.com"));
    EXPECT_TRUE(cubit.state().isSaved);
}

// Rows are told apart by themselves and not by address, so one accepted invitation must not stand
// in for its twin.
TEST(InviteTeamMemberCubitTest, TwoRowsWithTheSameAddressAreBothSent)
{
    auto users = std::make_shared<InvitingUsers>();
    InviteTeamMemberCubit cubit(users, TenantId("t-1"), kGerman);
    cubit.init();
    cubit.addTeamMember();
    fillRow(cubit, 0, QStringLiteral("same@example.com"));
    fillRow(cubit, 1, QStringLiteral("same@example.com"));
    QCoro::waitFor(cubit.inviteTeamMember());
    EXPECT_EQ(users->onInviteUser.count(), 2);
    EXPECT_TRUE(cubit.state().isSaved);
    EXPECT_FALSE(cubit.state().failure);
}

// A plain struct that each view test creates for itself. `root` owns the page as its Qt parent, so
// the page is not deleted here.
struct ViewFixture
{
    QWidget root;
    std::shared_ptr<InvitingUsers> users = std::make_shared<InvitingUsers>();
    std::shared_ptr<RecordingErrorBox> errors = std::make_shared<RecordingErrorBox>();
    // A counter instead of a flag, so closing twice would show.
    int closed = 0;
    InviteTeamMemberPage* page = nullptr;

    // Texts and error box presenter come before the page, so they are there from its construction
    // on. The tests compare the English labels "Required" and "Close".
    ViewFixture()
    {
        L10n::load(u"en");
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(errors);
        page = new InviteTeamMemberPage(TenantId("t-1"), users, kGerman, &root, [this] { ++closed; });
        root.resize(1300, 900);
        root.show();
    }
    // Searched anew on each call because buttons come and go with their rows; do not keep the
    // pointers across a row change.
    QList<MovraButton*> deleteButtons() const
    {
        return page->findChildren<MovraButton*>(QStringLiteral("inviteTeamMemberDelete"));
    }
};

TEST(InviteTeamMemberViewTest, TheOnlyRowCannotBeDeletedTwoRowsCan)
{
    ViewFixture f;
    WAIT_TRUE(f.page->view()->list() != nullptr);
    // The button of a single row is present but disabled, so the count is 1 and not 0.
    WAIT_EQ(f.deleteButtons().size(), 1);
    EXPECT_FALSE(f.deleteButtons()[0]->isEnabled());
    f.page->cubit()->addTeamMember();
    // Adding a row changes the state at once, while the view may need the event loop to follow.
    WAIT_EQ(f.deleteButtons().size(), 2);
    for (auto* button : f.deleteButtons()) {
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST(InviteTeamMemberViewTest, IncompleteRowsBlockSendingAndShowRequired)
{
    ViewFixture f;
    WAIT_TRUE(f.page->view()->list() != nullptr);
    auto& cubit = *f.page->cubit();
    // Everything but the role: the role field says "Required", nothing is sent.
    cubit.updateSalutation(0, Salutation::female);
    cubit.updateFirstName(0, QStringLiteral("Ada"));
    cubit.updateLastName(0, QStringLiteral("Lovelace"));
    cubit.updateMail(0, QStringLiteral("ada@example.com"));
    f.page->view()->submit();
    // Gives an invitation that should not go out the time to do so before the count is checked.
    QTest::qWait(10);
    EXPECT_EQ(f.users->onInviteUser.count(), 0);
    ASSERT_EQ(f.page->view()->rows().size(), 1);
    auto* role = f.page->view()->rows()[0]->form()->roleField();
    ASSERT_NE(role, nullptr);
    ASSERT_NE(role->field(), nullptr);
    // With no message at all, value_or() turns the check into an ordinary mismatch instead of
    // reading an empty optional.
    EXPECT_EQ(role->field()->displayedMessage().value_or(QString()), QStringLiteral("Required"));

    // A malformed address also blocks; a blank title does not.
    cubit.updateRole(0, MovraTenantUserType::employee);
    cubit.updateMail(0, QStringLiteral("not-an-address"));
    f.page->view()->submit();
    QTest::qWait(10);
    EXPECT_EQ(f.users->onInviteUser.count(), 0);

    cubit.updateMail(0, QStringLiteral("ada@example.com"));
    f.page->view()->submit();
    WAIT_EQ(f.closed, 1);
    // One call in total, so the two blocked attempts before it sent nothing.
    ASSERT_EQ(f.users->onInviteUser.count(), 1);
    EXPECT_EQ(f.users->invited(0).tenantUserType, MovraTenantUserType::employee);
}

TEST(InviteTeamMemberViewTest, FailedBatchShowsTheErrorBoxThenTheErrorMessage)
{
    ViewFixture f;
    WAIT_TRUE(f.page->view()->list() != nullptr);
    f.users->refused = {QStringLiteral("ada@example.com")};
    fillRow(*f.page->cubit(), 0, QStringLiteral("ada@example.com"));
    f.page->view()->submit();
    WAIT_EQ(f.errors->shown.size(), 1);
    // The box comes first and the error page replaces the form afterwards, so the two are awaited
    // in that order.
    WAIT_TRUE(f.page->view()->current() &&
              f.page->view()->current()->objectName() == QStringLiteral("inviteTeamMemberError"));
    EXPECT_EQ(f.closed, 0);
    // Its "Close" ends the dialog.
    bool pressed = false;
    for (auto* button : f.page->view()->current()->findChildren<MovraButton*>()) {
        if (button->options().label == QStringLiteral("Close")) {
            button->click();
            pressed = true;
        }
    }
    // Tells a missing "Close" button apart from one that was clicked without effect.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(f.closed, 1);
}

} // namespace
} // namespace movra
