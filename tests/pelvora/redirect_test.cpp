// The guard as a table: every rule, the carried location and its encoding.
#include "pelvora/router/redirect.h"

#include <gtest/gtest.h>

namespace movra::router {
namespace {

// Feeds redirect() an authentication state, a loading flag and a location, and compares the
// optional target it returns, where an empty result means the navigation stays. Locations pass
// through matchLocation() first, since redirect() takes a match and not text. The table covers one
// decision per row; tests after it pass results back in as the next location, to check that a
// chain of redirects comes to rest. The last ones cover which carried targets are accepted and how
// route names and parameters turn into locations.
AuthenticationState signedIn()
{
    return AuthorizedState{KivoCredentials{}, TenantId(QStringLiteral("t1")), BranchId(QStringLiteral("b1")),
                           std::nullopt};
}
// The flag decides whether the target is kept: with false, a page outside sign-in leads to
// "/login?redirect=...", with true the result is a bare "/login?".
AuthenticationState signedOut(bool byUser = false)
{
    return UnauthorizedState{byUser};
}

struct Case
{
    const char* name;
    AuthenticationState authentication;
    bool isLoading;
    const char* location;
    std::optional<QString> expected;
};

std::optional<QString> go(const char* location)
{
    return QString::fromUtf8(location);
}

class RedirectTable : public ::testing::TestWithParam<Case>
{
};

TEST_P(RedirectTable, DecidesWhereTheNavigationLeads)
{
    const Case& c = GetParam();
    const auto match = matchLocation(QString::fromUtf8(c.location));
    ASSERT_TRUE(match) << c.location;
    EXPECT_EQ(redirect(c.authentication, c.isLoading, *match), c.expected) << c.name;
}

// A carried location is escaped so that its own query can't mix with the outer one: "?" becomes
// %3F, "=" %3D and "&" %26, while slashes stay. A location without a query still gains the "?", so
// "/customers" is carried as "/customers%3F". The rows also fix the order of the rules:
// "/recoveryMode" is held while loading although the next rule opens it.
INSTANTIATE_TEST_SUITE_P(
    Rules, RedirectTable,
    ::testing::Values(
        // Rule 1: loading holds every location on "/", carrying it encoded.
        Case{"first run", signedOut(), true, "/patient_manager", go("/?redirect=/patient_manager%3F")},
        Case{"loading, customers", signedOut(), true, "/customers", go("/?redirect=/customers%3F")},
        Case{"loading, with query", signedOut(), true, "/customers/details/123?activeId=456&x=1",
             go("/?redirect=/customers/details/123%3FactiveId%3D456%26x%3D1")},
        Case{"loading, on the loading page itself", signedOut(), true, "/?redirect=/customers%3F",
             go("/?redirect=/customers%3F")},
        Case{"loading, on sign-in", signedOut(), true, "/login", go("/?redirect=/login%3F")},
        Case{"loading, recovery mode", signedOut(), true, "/recoveryMode", go("/?redirect=/recoveryMode%3F")},
        Case{"loading, signed in", signedIn(), true, "/home", go("/?redirect=/home%3F")},
        // Rule 2: the recovery mode is open to everyone.
        Case{"recovery mode signed out", signedOut(), false, "/recoveryMode", std::nullopt},
        // Rule 3: signed out goes to sign-in with the target, or without after signing out.
        Case{"signed out, details", signedOut(), false, "/customers/details/123?activeId=456",
             go("/login?redirect=/customers/details/123%3FactiveId%3D456")},
        Case{"signed out after loading", signedOut(), false, "/patient_manager?",
             go("/login?redirect=/patient_manager%3F")},
        Case{"explicit sign-out", signedOut(true), false, "/user_manager?tenantId=t1", go("/login?")},
        Case{"signed out on sign-in", signedOut(), false, "/login?redirect=/customers%3F", std::nullopt},
        // Rule 4: signed in on the sign-in page goes on.
        Case{"carried location", signedIn(), false, "/login?redirect=/customers/details/1%3FactiveId%3D2",
             go("/customers/details/1?activeId=2")},
        Case{"carried slash", signedIn(), false, "/login?redirect=/", go("/patient_manager")},
        Case{"carried empty", signedIn(), false, "/login?redirect=", go("/patient_manager")},
        Case{"nothing carried", signedIn(), false, "/login?", go("/patient_manager")},
        Case{"carried loading page", signedIn(), false, "/login?redirect=/%3F", go("/patient_manager")},
        Case{"carried foreign address", signedIn(), false, "/login?redirect=https://evil.example/x",
             go("/patient_manager")},
        Case{"carried protocol-relative", signedIn(), false, "/login?redirect=//evil.example", go("/patient_manager")},
        // Rule 5: stay.
        Case{"signed in inside", signedIn(), false, "/customers", std::nullopt},
        Case{"signed in recovery", signedIn(), false, "/recoveryMode", std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "first
        // run" becomes "first_run". Labels that differ only in punctuation would end up equal, and
        // duplicate names are refused.
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(Redirect, LoadingTwiceOnTheSameAddressStaysThere)
{
    const auto first = redirect(signedOut(), true, *matchLocation(QStringLiteral("/customers")));
    ASSERT_TRUE(first);
    // The first result, "/?redirect=/customers%3F", goes in again as the current location. It has
    // to come back as the same place, not wrapped in a second redirect parameter; otherwise the
    // address would grow with each pass while loading lasts.
    const auto second = redirect(signedOut(), true, *matchLocation(*first));
    ASSERT_TRUE(second);
    EXPECT_TRUE(sameLocation(*first, *second));
}

TEST(Redirect, AFullFirstRunEndsOnThePatientManager)
{
    // Loading → loading page → sign-in → the carried location.
    auto location = *redirect(signedOut(), true, *matchLocation(kInitialLocation));
    // queryValue() hands back the decoded text, so the carried %3F is a plain "?" again and the
    // value can be matched as a location of its own.
    const auto afterLoading = matchLocation(location)->queryValue(QStringLiteral("redirect"));
    ASSERT_EQ(afterLoading, QStringLiteral("/patient_manager?"));
    location = *redirect(signedOut(), false, *matchLocation(*afterLoading));
    EXPECT_EQ(location, QStringLiteral("/login?redirect=/patient_manager%3F"));
    location = *redirect(signedIn(), false, *matchLocation(location));
    // The trailing "?" shows that the carried location was used: the fallback in the table is
    // "/patient_manager" without it.
    EXPECT_EQ(location, QStringLiteral("/patient_manager?"));
    EXPECT_FALSE(redirect(signedIn(), false, *matchLocation(location)));
}

TEST(Redirect, ThePageWhereASessionEndedIsOnlyForTheSameUser)
{
    const auto userA = UserId(QStringLiteral("user-a"));
    const auto as = [](std::optional<UserId> user) {
        return AuthenticationState{AuthorizedState{KivoCredentials{}, TenantId(QStringLiteral("t1")),
                                                   BranchId(QStringLiteral("b1")), std::move(user)}};
    };
    const auto signIn = *matchLocation(QStringLiteral("/login?redirect=/customers%3F"));
    const struct
    {
        const char* name;
        AuthenticationState signingIn;
        // Two kinds of absence with opposite results: no ended session at all keeps the carried
        // page, while an ended session without a user drops it, since the new user can't be shown
        // to be the same one.
        std::optional<EndedSession> ended;
        QString expected;
    } cases[] = {
        {"no session ended yet (start-up)", as(userA), std::nullopt, QStringLiteral("/customers?")},
        {"the same user again", as(userA), EndedSession{userA}, QStringLiteral("/customers?")},
        {"another user", as(UserId(QStringLiteral("user-b"))), EndedSession{userA}, kInitialLocation},
        {"the ended session named nobody", as(userA), EndedSession{std::nullopt}, kInitialLocation},
        {"the new session names nobody", as(std::nullopt), EndedSession{userA}, kInitialLocation},
    };
    for (const auto& c : cases) {
        // The ended session comes after the path list, so that list has to be given too. An empty
        // result compares unequal to the expected text and fails without being dereferenced.
        EXPECT_EQ(redirect(c.signingIn, false, signIn, unauthenticatedPaths(), c.ended), c.expected) << c.name;
    }
}

TEST(Redirect, AnUnsafeCarriedTargetIsReplacedWhileLoading)
{
    // The foreign address is dropped already at this stage and the patient manager is carried in
    // its place, so it doesn't travel on to sign-in.
    const auto result = redirect(signedOut(), true, *matchLocation(QStringLiteral("/?redirect=https://evil.example")));
    EXPECT_EQ(result, QStringLiteral("/?redirect=/patient_manager%3F"));
}

TEST(SafeTarget, OnlyLocationsInsideTheApplication)
{
    EXPECT_TRUE(isSafeTarget(QStringLiteral("/customers?x=1")));
    // In turn: nothing, no leading slash, a protocol-relative address, a backslash that browsers
    // read as a slash, a full address, and a line break inside the path.
    for (const char* bad : {"", "customers", "//evil", "/\\evil", "https://evil", "/a\nb"}) {
        EXPECT_FALSE(isSafeTarget(QString::fromUtf8(bad))) << bad;
    }
}

TEST(RouteTable, MatchesPathsParametersAndUnknownLocations)
{
    const auto details = matchLocation(QStringLiteral("/patient_manager/details/xyz?initialTreatmentId=t1"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->route->name, QStringLiteral("medicalCaseDetailsPage"));
    EXPECT_EQ(details->fullPath, QStringLiteral("/patient_manager/details/:medicalCaseId"));
    EXPECT_EQ(details->pathParameters.value(QStringLiteral("medicalCaseId")), QStringLiteral("xyz"));
    EXPECT_FALSE(matchLocation(QStringLiteral("/nowhere")));
    EXPECT_FALSE(matchLocation(QStringLiteral("https://evil.example/customers")));
    EXPECT_EQ(locationOf(QStringLiteral("customerDetailsPage"),
                         {{QStringLiteral("patientOwnerId"), QStringLiteral("a b")}},
                         {{QStringLiteral("activeId"), QStringLiteral("x&y")}}),
              QStringLiteral("/customers/details/a%20b?activeId=x%26y"));
    // No location comes back when the path's placeholder has no value, or below when the name is
    // unknown, so callers must check before dereferencing.
    EXPECT_FALSE(locationOf(QStringLiteral("customerDetailsPage")));
    EXPECT_FALSE(locationOf(QStringLiteral("noSuchRoute")));
}

TEST(RouteTable, HasEveryDialogOnce)
{
    int dialogs = 0;
    QStringList names;
    for (const RouteDefinition& route : quarroRoutes()) {
        dialogs += route.kind == RouteKind::dialog ? 1 : 0;
        if (!route.name.isEmpty()) {
            EXPECT_FALSE(names.contains(route.name)) << route.name.toStdString();
            names.append(route.name);
        }
    }
    // A new dialog route must raise this number. Routes without a name are left out of the
    // duplicate check above but still count here if they are dialogs.
    EXPECT_EQ(dialogs, 19);
    ASSERT_TRUE(routeByName(QStringLiteral("AddLaboratoryDeviceDialog")));
    EXPECT_EQ(routeByName(QStringLiteral("AddLaboratoryDeviceDialog"))->path, QStringLiteral("/addLabDevice"));
}

} // namespace
} // namespace movra::router
