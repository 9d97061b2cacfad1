/*
 * Drives the two settings cubits against scripted repositories and checks the states they publish,
 * then checks the plain functions that pick tabs, administrator rights and saveable choices. The
 * cubit tests start a read or a save, wait on the cubit's state because answers arrive
 * asynchronously, and then look at the arguments the repositories recorded. The fixtures share
 * their repositories with the cubit, so a test can change an answer between two calls. Delayed
 * answers open a gap in which a second click, a close or an interim state can be observed.
 */
#include "core/components/features/tenant_settings/tenant_settings_cubit.h"
#include "core/components/features/tenant_settings/user_settings_cubit.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/tenant_settings/fake_settings_repositories.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::waitFor;

class TenantSettingsCubitTest : public ::testing::Test
{
protected:
    // gtest calls this after the members are built, so the cubit already exists when the English
    // texts are loaded.
    void SetUp() override { L10n::load(u"en"); }

    std::shared_ptr<testing::SettingsUsers> users = std::make_shared<testing::SettingsUsers>();
    std::shared_ptr<testing::SettingsTenants> tenants = std::make_shared<testing::SettingsTenants>();
    // Must stay declared after the two repositories: members are initialised in declaration order,
    // and the cubit takes both pointers here.
    TenantSettingsCubit cubit{TenantId(QStringLiteral("t-1")), tenants, users, [] {
                                  return PackageInfo{QStringLiteral("2.4.0"), QStringLiteral("812")};
                              }};
};

TEST_F(TenantSettingsCubitTest, InitLoadsUserPracticeAndVersion)
{
    // The view already counts as loading before init() has been called.
    EXPECT_EQ(tenantSettingsViewKind(cubit.state()), TenantSettingsViewKind::loading);
    cubit.init();
    ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    const TenantSettingsState& s = cubit.state();
    ASSERT_TRUE(s.user);
    EXPECT_EQ(s.user->userId(), UserId(QStringLiteral("u-1")));
    ASSERT_TRUE(s.tenant);
    // Comparing the whole list checks the id and also that the tenant was read exactly once.
    EXPECT_EQ(tenants->onReadTenant.arguments<0>(), std::vector<TenantId>{TenantId(QStringLiteral("t-1"))});
    EXPECT_EQ(s.avatar, std::optional<QString>(QStringLiteral("https://images.example/avatar.png")));
    // Version and build number are joined, "2.4.0" and "812" giving "2.4.0 (812)"; an empty
    // PackageInfo gives an empty text, without stray brackets.
    EXPECT_EQ(s.packageInfo->displayText(), QStringLiteral("2.4.0 (812)"));
    EXPECT_EQ(tenantSettingsViewKind(s), TenantSettingsViewKind::loaded);
    EXPECT_EQ(PackageInfo{}.displayText(), QString());
}

TEST_F(TenantSettingsCubitTest, OneFailedReadDoesNotStopTheOthersAndShowsTheError)
{
    // Only the user read fails. Tenant and package info must still arrive, and the error wins over
    // them when the view kind is chosen.
    users->currentUser = Result<MovraUserPtr>::failure(testing::grpcFailure(QStringLiteral("down")));
    cubit.init();
    ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    EXPECT_TRUE(cubit.state().tenant.has_value());
    EXPECT_TRUE(cubit.state().packageInfo.has_value());
    EXPECT_EQ(tenantSettingsViewKind(cubit.state()), TenantSettingsViewKind::error);
}

TEST_F(TenantSettingsCubitTest, ReloadKeepsTheLoadedViewAndAFailedReloadKeepsEarlierData)
{
    cubit.init();
    ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    // Delayed answers keep the reload pending, so its interim state is published before the
    // failure arrives.
    users->answerAfter(30ms);
    tenants->answerAfter(30ms);
    tenants->onReadTenant.answers(Result<TenantTenant>::failure(testing::grpcFailure(QStringLiteral("gone"))));
    std::vector<TenantSettingsViewKind> kinds;
    // Subscribed after the first load, so the list holds the view kinds of the reload alone.
    cubit.subscribe(nullptr, [&](const TenantSettingsState&, const TenantSettingsState& current) {
        kinds.push_back(tenantSettingsViewKind(current));
    });
    cubit.init();
    // This relies on init() raising isLoading before it returns. Otherwise the wait would end at
    // once on the state of the first load, and the check for an empty list would fail.
    ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading; }));
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), TenantSettingsViewKind::loaded); // no progress indicator during a reload
    EXPECT_EQ(kinds.back(), TenantSettingsViewKind::error);
    // The tenant comes from the first load; the failed read did not clear it.
    EXPECT_TRUE(cubit.state().tenant.has_value());
}

TEST_F(TenantSettingsCubitTest, ResultsAfterCloseAreDropped)
{
    // The delay makes sure that close() comes before either answer.
    users->answerAfter(20ms);
    tenants->answerAfter(20ms);
    cubit.init();
    cubit.close();
    QCoreApplication::processEvents();
    // This wait is meant to run out. It has to outlast the delayed answers, or a late result could
    // slip past unnoticed.
    EXPECT_FALSE(waitFor([&] { return cubit.state().user != nullptr; }, 100));
}

TEST(TenantSettingsTabsTest, TabsPerSectionAndRole)
{
    using T = TenantSettingsTab;
    using S = TenantSettingsSidebarType;
    // The role matters in the tenant section alone, where an administrator also gets the
    // integrations tab; the user section lists the same tabs for both roles.
    const struct
    {
        S section;
        bool admin;
        QList<T> tabs;
    } cases[] = {
        {S::user, true, {T::userSettings, T::userLegal}},
        {S::user, false, {T::userSettings, T::userLegal}},
        {S::tenant, true, {T::team, T::tenantLegal, T::integrations}},
        {S::tenant, false, {T::team, T::tenantLegal}},
        {S::software, true, {T::units}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tenantSettingsTabs(c.section, c.admin), c.tabs) << sectionName(c.section).toStdString() << c.admin;
    }
    EXPECT_EQ(toString(S::software), QStringLiteral("TenantSettingsSidebarType.software"));
}

TEST(TenantSettingsRolesTest, SidebarFollowsTheLoadedUserAndTabsFollowTheSettings)
{
    // Of these three practice roles, administrator alone counts; a veterinarian is treated like an
    // employee.
    for (const auto role :
         {MovraTenantUserType::administrator, MovraTenantUserType::veterinarian, MovraTenantUserType::employee}) {
        const auto user = testing::practiceMember(role);
        EXPECT_EQ(isSidebarAdministrator(user.get()), role == MovraTenantUserType::administrator);
    }
    // A user who is not a practice member has no administrator rights here, and neither has a null
    // user, so the question can be asked before a user is loaded.
    const MovraUserHuman person(UniqueId(QStringLiteral("b")), UserId(QStringLiteral("u")), QString(), {}, {});
    EXPECT_FALSE(isSidebarAdministrator(&person));
    EXPECT_FALSE(isSidebarAdministrator(nullptr));

    // The tabs take the role from the settings state, not from the user object as the sidebar
    // does. Without a role set the answer is no.
    SettingsState settings(nullptr, Brightness::light);
    EXPECT_FALSE(isTabAdministrator(settings));
    settings.userRole = MovraTenantUserType::veterinarian;
    EXPECT_FALSE(isTabAdministrator(settings));
    settings.userRole = MovraTenantUserType::administrator;
    EXPECT_TRUE(isTabAdministrator(settings));
}

// --- User settings ---------------------------------------------------------------------------

class UserSettingsCubitTest : public ::testing::Test
{
protected:
    std::shared_ptr<testing::SettingsUsers> users = std::make_shared<testing::SettingsUsers>();
    std::shared_ptr<testing::SettingsNotifications> notifications = std::make_shared<testing::SettingsNotifications>();
    UserSettingsCubit cubit{users, notifications};

    // Brings the cubit to the loaded state that the flag tests start from. It returns void because
    // gtest's ASSERT macros require that.
    void initialized()
    {
        cubit.initialize();
        // A failed read also ends with isLoading false, so the flags have to be present too.
        ASSERT_TRUE(waitFor([&] { return !cubit.state().isLoading && cubit.state().notificationSettings; }));
    }
};

TEST_F(UserSettingsCubitTest, InitializeReadsTheFlagsOrKeepsTheFailure)
{
    initialized();
    // These are the flags the fake holds at first. The outer parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(cubit.state().notificationSettings, (NotificationSettings{true, false}));

    // A fresh cubit is used because the first one already holds flags; this one must end without
    // any.
    UserSettingsCubit failing{users, notifications};
    notifications->stored = Result<NotificationSettings>::failure(testing::grpcFailure(QStringLiteral("x")));
    failing.initialize();
    ASSERT_TRUE(waitFor([&] { return failing.state().failure != nullptr; }));
    EXPECT_FALSE(failing.state().isLoading);
    EXPECT_FALSE(failing.state().notificationSettings);
}

TEST_F(UserSettingsCubitTest, OneFlagChangeSendsBothFlags)
{
    initialized();
    // nullopt leaves the first flag as loaded, so {true, false} becomes {true, true}, and the
    // request carries both values.
    cubit.saveNotificationSettings(std::nullopt, true);
    ASSERT_TRUE(waitFor([&] { return cubit.state().notificationSettings == NotificationSettings{true, true}; }));
    ASSERT_EQ(notifications->onUpdateNotificationSettings.arguments<0>().size(), 1u);
    EXPECT_EQ(notifications->onUpdateNotificationSettings.arguments<0>()[0], (NotificationSettings{true, true}));
}

TEST_F(UserSettingsCubitTest, TwoQuickClicksSendTheSameValueTwice)
{
    initialized();
    // With the answer delayed, the second click lands while the first update is still under way.
    notifications->answerAfter(20ms);
    // The count is compared with a baseline, so answers given during initialisation do not matter.
    const int answeredBefore = notifications->answered();
    cubit.saveNotificationSettings(false);
    cubit.saveNotificationSettings(false);
    ASSERT_TRUE(waitFor([&] { return notifications->answered() == answeredBefore + 2; }));
    ASSERT_EQ(notifications->onUpdateNotificationSettings.arguments<0>().size(), 2u);
    // A click passes the wanted value instead of toggling, so the second request repeats the first
    // and does not undo it.
    EXPECT_EQ(notifications->onUpdateNotificationSettings.arguments<0>()[0],
              notifications->onUpdateNotificationSettings.arguments<0>()[1]);
}

TEST_F(UserSettingsCubitTest, FailedFlagUpdateRereadsTheStoredFlagsThenShowsTheFailure)
{
    initialized();
    notifications->updateFailure = testing::grpcFailure(QStringLiteral("no"));
    const int readsBefore = notifications->onReadNotificationSettings.count();
    cubit.saveNotificationSettings(std::nullopt, true);
    ASSERT_TRUE(waitFor([&] { return cubit.state().failure != nullptr; }));
    // The extra read is already counted when the wait sees the failure. Its {true, false} stands
    // in the state in place of the requested {true, true}.
    EXPECT_EQ(notifications->onReadNotificationSettings.count(), readsBefore + 1);
    EXPECT_EQ(cubit.state().notificationSettings, (NotificationSettings{true, false}));
    EXPECT_TRUE(sameFailure(cubit.state().failure, notifications->updateFailure));
    EXPECT_FALSE(cubit.state().isLoading);
}

TEST_F(UserSettingsCubitTest, SavedAppSettingsAreMarkedOnceThenCleared)
{
    int savedMarks = 0;
    cubit.subscribe(nullptr, [&](const UserSettingsState& previous, const UserSettingsState& current) {
        // Counts changes of isSaved from false to true. The mark is cleared again soon after, so
        // looking at the state later would miss it.
        savedMarks += (!previous.isSaved && current.isSaved) ? 1 : 0;
    });
    cubit.saveUserAppSettings(SystemLanguageReference(QStringLiteral("lang-fr")), SystemColor::dark);
    // The call count keeps the wait from ending before the save has started, when isLoading may
    // still be false.
    ASSERT_TRUE(waitFor([&] { return users->onUpdateCurrentUserSettings.count() > 0 && !cubit.state().isLoading; }));
    EXPECT_EQ(savedMarks, 1);
    EXPECT_FALSE(cubit.state().isSaved);
    // The recorded call holds the colour first and the language second, the reverse of
    // saveUserAppSettings().
    EXPECT_EQ(std::get<0>(users->onUpdateCurrentUserSettings.call(0)), SystemColor::dark);
    EXPECT_EQ(std::get<1>(users->onUpdateCurrentUserSettings.call(0)),
              SystemLanguageReference(QStringLiteral("lang-fr")));

    // Stored, but the user read back afterwards fails: saved all the same, and the failure shows.
    const auto readFailure = testing::grpcFailure(QStringLiteral("read"));
    users->currentUser = Result<MovraUserPtr>::failure(readFailure);
    cubit.saveUserAppSettings(SystemLanguageReference(QStringLiteral("lang-fr")), SystemColor::light);
    ASSERT_TRUE(waitFor([&] { return cubit.state().failure != nullptr; }));
    EXPECT_EQ(savedMarks, 2);
    EXPECT_FALSE(cubit.state().isSaved);
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_TRUE(sameFailure(cubit.state().failure, readFailure));
    // Waited for, so that the old failure is gone; otherwise the next wait for a failure would end
    // at once on this one.
    QCoro::waitFor(cubit.resetFailure());

    // Now the update itself is refused, so no mark is added and the count stays at 2.
    users->onUpdateCurrentUserSettings.answers(Result<UserId>::failure(testing::grpcFailure(QStringLiteral("no"))));
    cubit.saveUserAppSettings(SystemLanguageReference(QStringLiteral("lang-fr")), SystemColor::light);
    ASSERT_TRUE(waitFor([&] { return cubit.state().failure != nullptr; }));
    EXPECT_EQ(savedMarks, 2);
    EXPECT_FALSE(cubit.state().isSaved);
}

TEST(UserSettingsChoiceTest, OnlyADifferentPickIsSaved)
{
    HumanUserData stored;
    stored.systemLanguageId = SystemLanguageReference(QStringLiteral("de"));
    stored.systemColor = SystemColor::dark;
    const SystemLanguageReference en(QStringLiteral("en"));
    const SystemLanguageReference de(QStringLiteral("de"));

    // The arguments are the stored data, the pick and the language the application speaks. Nothing
    // is sent when the pick matches both; a result carries the stored colour along.
    EXPECT_FALSE(languageChoice(stored, de, de));
    EXPECT_EQ(languageChoice(stored, en, de), (UserAppSettingsChoice{en, SystemColor::dark}));
    // The stored language picked while the application speaks another (the user as held is older
    // than the one read back, or changed elsewhere): sent, so that both agree again.
    EXPECT_EQ(languageChoice(stored, de, en), (UserAppSettingsChoice{de, SystemColor::dark}));
    // A colour is compared with the stored one alone. The result takes the stored language "de",
    // although the application speaks "en".
    EXPECT_FALSE(colorChoice(stored, SystemColor::dark, en));
    EXPECT_EQ(colorChoice(stored, SystemColor::light, en), (UserAppSettingsChoice{de, SystemColor::light}));

    // With no language stored, even picking the current one is sent, and a colour pick falls back
    // to the application's language. The colour not yet chosen goes out as system.
    HumanUserData noLanguage;
    EXPECT_EQ(languageChoice(noLanguage, de, de), (UserAppSettingsChoice{de, SystemColor::system}));
    EXPECT_EQ(colorChoice(noLanguage, SystemColor::light, en), (UserAppSettingsChoice{en, SystemColor::light}));
}

} // namespace
} // namespace movra
