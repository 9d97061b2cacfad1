/*
 * Covers the team section of the tenant settings at three levels: plain rule functions, the cubit
 * that loads the list of member ids, and the cubit behind one member's card. The rule tests are
 * tables of inputs and expected results. The cubit tests set answers on the fake users, start a
 * load, wait until it has ended and then derive the view or card kind from the state, as this
 * choice is made by functions outside the cubits. An id without an entry in the fake's `members`
 * reads as the signed-in administrator.
 */
#include "core/common/logging/log.h"
#include "core/components/features/tenant_settings/team_member_cubits.h"
#include "tests/core/components/features/tenant_settings/fake_settings_repositories.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::practiceMember;
using testing::waitFor;
using Role = MovraTenantUserType;

// Builds an event about a practice user. Id, change type and origin vary between tests; the time
// is fixed and plays no part in the checks.
ChangeEvent userEvent(const QString& id, ChangeType type, ChangedBy by)
{
    return ChangeEvent::of(UserId(id), type, QStringLiteral("c"), by, DateTime::utc(2026, 1, 1),
                           StreamType::tenantUser);
}

TEST(TeamMemberRulesTest, InvitationStateGivesTheAvatarStyle)
{
    // Expiry is decided before completion: the first row is finished and expired and still counts
    // as expired. The four rows cover every combination of the two flags.
    const struct
    {
        bool finished;
        bool expired;
        InvitationState state;
        AvatarStyle style;
    } cases[] = {
        {true, true, InvitationState::expired, AvatarStyle::error},
        {false, true, InvitationState::expired, AvatarStyle::error},
        {true, false, InvitationState::completed, AvatarStyle::success},
        {false, false, InvitationState::pending, AvatarStyle::warning},
    };
    for (const auto& c : cases) {
        TenantUserData data;
        data.inviteFinished = c.finished;
        data.inviteExpired = c.expired;
        EXPECT_EQ(invitationState(data), c.state);
        EXPECT_EQ(invitationAvatarStyle(invitationState(data)), c.style);
    }
}

TEST(TeamMemberRulesTest, CardActionsByRoleAndInvitation)
{
    // Just an administrator gets an action, and never both: the first for a member whose
    // invitation is finished, the second for one whose invitation is open or expired. The other
    // roles get neither, whatever the invitation state.
    const struct
    {
        Role signedIn;
        bool finished;
        bool expired;
        TeamMemberCardActions actions;
    } cases[] = {
        {Role::administrator, true, false, {true, false}},  {Role::administrator, false, false, {false, true}},
        {Role::administrator, false, true, {false, true}},  {Role::veterinarian, true, false, {false, false}},
        {Role::veterinarian, false, false, {false, false}}, {Role::employee, false, true, {false, false}},
    };
    for (const auto& c : cases) {
        // The member shown is an employee in every row, so differences come from the signed-in
        // role and the invitation alone.
        const auto member = practiceMember(Role::employee, QStringLiteral("m"), c.finished, c.expired);
        const auto me = practiceMember(c.signedIn);
        EXPECT_EQ(teamMemberCardActions(*member, *me), c.actions) << int(c.signedIn) << c.finished << c.expired;
    }
}

TEST(TeamMemberRulesTest, OnlyThisClientsUserUpdatesReloadTheList)
{
    // The one accepted case. Each check below changes the origin, the change type or the kind of
    // object, so every condition is shown to be needed by itself.
    EXPECT_TRUE(reloadsTeamList(userEvent(QStringLiteral("u"), ChangeType::updated, ChangedBy::thisClient)));
    EXPECT_FALSE(reloadsTeamList(userEvent(QStringLiteral("u"), ChangeType::updated, ChangedBy::otherClient)));
    EXPECT_FALSE(reloadsTeamList(userEvent(QStringLiteral("u"), ChangeType::created, ChangedBy::thisClient)));
    EXPECT_FALSE(reloadsTeamList(userEvent(QStringLiteral("u"), ChangeType::deleted, ChangedBy::thisClient)));
    EXPECT_FALSE(
        reloadsTeamList(ChangeEvent::of(TenantId(QStringLiteral("t")), ChangeType::updated, QString(),
                                        ChangedBy::thisClient, DateTime::utc(2026, 1, 1), StreamType::tenant)));
}

TEST(TenantTeamMemberCubitTest, ListViewByResult)
{
    auto users = std::make_shared<testing::SettingsUsers>();
    TenantTeamMemberCubit empty(users);
    // Before the first init the list counts as loading and not as empty, so the empty view does
    // not appear before anything was read.
    EXPECT_EQ(tenantTeamMemberViewKind(empty.state()), TenantTeamMemberViewKind::loading);
    empty.init();
    ASSERT_TRUE(waitFor([&] { return !empty.state().isLoading; }));
    EXPECT_EQ(tenantTeamMemberViewKind(empty.state()), TenantTeamMemberViewKind::empty);

    users->onReadAllUsers.answers(
        Result<QList<UserId>>::success({UserId(QStringLiteral("b")), UserId(QStringLiteral("a"))}));
    TenantTeamMemberCubit listed(users);
    listed.init();
    ASSERT_TRUE(waitFor([&] { return !listed.state().isLoading; }));
    // The ids keep the order of the repository: b stays before a and nothing is sorted. Neither
    // has an entry in `members`, so both read as an ordinary user and stay in the list.
    EXPECT_EQ(listed.state().teamMemberIds, (QList<UserId>{UserId(QStringLiteral("b")), UserId(QStringLiteral("a"))}));
    EXPECT_EQ(tenantTeamMemberViewKind(listed.state()), TenantTeamMemberViewKind::loaded);

    // The same cubit loads again after a successful load, so the error view has to win although a
    // list was shown before.
    users->onReadAllUsers.answers(Result<QList<UserId>>::failure(testing::grpcFailure(QStringLiteral("x"))));
    listed.init();
    ASSERT_TRUE(waitFor([&] { return listed.state().failure != nullptr && !listed.state().isLoading; }));
    EXPECT_EQ(tenantTeamMemberViewKind(listed.state()), TenantTeamMemberViewKind::error);
}

// A practice's technical account is a user but no team member: the list shows the people it can
// and says once, for the whole run, that such users are left out; a member that cannot be read
// keeps its card (which shows the failure).
TEST(TenantTeamMemberCubitTest, TechnicalAccountsAreLeftOutAndLoggedOnce)
{
    std::vector<DeveloperLogRecord> logged;
    // The callback holds a reference to the local vector, so the logger has to be replaced before
    // this test ends.
    LoggerConfig::instance().setLogger(
        std::make_shared<DevLogger>([&logged](const DeveloperLogRecord& record) { logged.push_back(record); }));
    auto users = std::make_shared<testing::SettingsUsers>();
    // Three ids cover the three outcomes: `a` has no entry and reads as a person, `system` is a
    // technical account and is dropped, `broken` fails to read and is kept.
    users->members[QStringLiteral("system")] =
        Result<MovraUserPtr>::success(std::make_shared<const MovraUserTenantSystem>(
            UniqueId(QStringLiteral("b2c")), UserId(QStringLiteral("system")), QString(), SystemTenantUserData{}));
    users->members[QStringLiteral("broken")] = Result<MovraUserPtr>::failure(testing::grpcFailure(QStringLiteral("x")));
    users->onReadAllUsers.answersWith([] {
        return Result<QList<UserId>>::success(
            {UserId(QStringLiteral("a")), UserId(QStringLiteral("system")), UserId(QStringLiteral("broken"))});
    });
    TenantTeamMemberCubit list(users);
    // Loading twice shows that a repeated load filters the same way and does not log again.
    for (int load = 0; load < 2; ++load) {
        list.init();
        ASSERT_TRUE(waitFor([&] { return !list.state().isLoading; }));
        EXPECT_EQ(list.state().teamMemberIds,
                  (QList<UserId>{UserId(QStringLiteral("a")), UserId(QStringLiteral("broken"))}));
        // One unreadable member does not make the whole list fail.
        EXPECT_FALSE(list.state().failure);
    }
    // A second cubit shows that the notice is not repeated per instance either. With three loads
    // in all, the log may mention the account once.
    TenantTeamMemberCubit another(users);
    another.init();
    ASSERT_TRUE(waitFor([&] { return !another.state().isLoading; }));
    LoggerConfig::instance().setLogger(nullptr);
    int mentions = 0;
    for (const DeveloperLogRecord& record : logged) {
        mentions += record.message.contains(QStringLiteral("MovraUserTenantSystem")) ? 1 : 0;
    }
    // The count relies on this being the first time the process leaves out such an account. A test
    // that did so earlier in the same run would use up the notice, and 0 would be found here.
    EXPECT_EQ(mentions, 1);
}

// Each test starts with member m loaded, a veterinarian whose invitation is still pending. If
// loading times out, the fatal failure in SetUp keeps the test body from running.
class TeamMemberItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        users->members[QStringLiteral("m")] =
            Result<MovraUserPtr>::success(practiceMember(Role::veterinarian, QStringLiteral("m"), false, false));
        cubit.init(UserId(QStringLiteral("m")));
        ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    }

    std::shared_ptr<testing::SettingsUsers> users = std::make_shared<testing::SettingsUsers>();
    TenantTeamMemberItemCubit cubit{users};
};

TEST_F(TeamMemberItemTest, LoadsTheMemberWithItsPracticeAndTheSignedInUser)
{
    EXPECT_EQ(teamMemberCardKind(cubit.state()), TeamMemberCardKind::member);
    EXPECT_EQ(cubit.state().tenantId, std::optional<TenantId>(TenantId(QStringLiteral("t-1"))));
    // The card holds two users: the member m and the signed-in u-1, whose role decides which
    // actions are offered.
    EXPECT_EQ(cubit.state().currentUser->userId(), UserId(QStringLiteral("u-1")));
}

TEST_F(TeamMemberItemTest, DeletionHidesTheCardAndOtherEventsReread)
{
    // SetUp has already read users, so the test counts from here instead of expecting a fixed
    // total.
    const int reads = users->onReadUserOfKind.count();
    cubit.refresh(userEvent(QStringLiteral("m"), ChangeType::updated, ChangedBy::otherClient));
    // The call is counted before its answer has to be there, so the count alone is not enough; the
    // cubit must also have stopped loading.
    ASSERT_TRUE(waitFor([&] { return users->onReadUserOfKind.count() == reads + 1 && !cubit.state().isLoading; }));
    cubit.refresh(userEvent(QStringLiteral("m"), ChangeType::deleted, ChangedBy::otherClient));
    // Checked without a wait: a deletion hides the card at once and needs no answer from the
    // repository.
    EXPECT_EQ(teamMemberCardKind(cubit.state()), TeamMemberCardKind::hidden);
}

TEST_F(TeamMemberItemTest, ReminderGoesToTheMembersAddressAndAFailureShowsTheErrorCard)
{
    const TenantTeamMemberItemState before = cubit.state();
    // Empty until the task completes, which tells a result of false from no result yet. The
    // callback writes to this local, so the test waits for it before going on.
    std::optional<bool> sent;
    cubit.resendInvitation().then([&sent](bool value) { sent = value; });
    ASSERT_TRUE(waitFor([&] { return users->onResendUserInvite.count() == 1 && sent.has_value(); }));
    EXPECT_TRUE(*sent) << "the view confirms a reminder that went out";
    EXPECT_EQ(std::get<0>(users->onResendUserInvite.call(0)), QStringLiteral("anna@praxis.example"));
    EXPECT_EQ(std::get<1>(users->onResendUserInvite.call(0)), TenantId(QStringLiteral("t-1")));
    // A reminder that went out leaves the state as it was; success is reported through the
    // returned value alone.
    EXPECT_EQ(cubit.state(), before);

    users->onResendUserInvite.answers(Result<InviteCode>::failure(testing::grpcFailure(QStringLiteral("no"))));
    // Without the reset the value left from the first reminder would satisfy the next wait too
    // early.
    sent.reset();
    cubit.resendInvitation().then([&sent](bool value) { sent = value; });
    ASSERT_TRUE(waitFor([&] { return cubit.state().failure != nullptr && sent.has_value(); }));
    EXPECT_FALSE(*sent);
    // The member card is chosen before the failure while the member is loaded.
    EXPECT_EQ(teamMemberCardKind(cubit.state()), TeamMemberCardKind::member);
}

TEST(TeamMemberItemFailureTest, AMemberThatCannotBeReadGivesTheErrorCard)
{
    auto users = std::make_shared<testing::SettingsUsers>();
    // Only x fails to read; the signed-in user still loads. As no member is present here, the
    // failure decides the card, whereas a failed reminder leaves the loaded member's card in
    // place.
    users->members[QStringLiteral("x")] = Result<MovraUserPtr>::failure(testing::grpcFailure(QStringLiteral("gone")));
    TenantTeamMemberItemCubit cubit(users);
    cubit.init(UserId(QStringLiteral("x")));
    ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    EXPECT_EQ(teamMemberCardKind(cubit.state()), TeamMemberCardKind::error);
}

} // namespace
} // namespace movra
