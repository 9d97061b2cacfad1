// The router object: the guard on every navigation, refresh, the error page and dialogs whose
// push returns their result.
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "pelvora/router/dialog_route_builders.h"
#include "pelvora/router/quarro_router.h"
#include "pelvora/router/redirect.h"
#include "pelvora/router/router_outlet.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace movra {
namespace {

// The guard reads auth and loading through the captured this each time it runs, so a test changes
// these fields first and then calls go() or refresh() to make the change count. seen collects one
// entry for each locationChanged signal, which lets a test count rebuilds.
struct GuardedRouter
{
    GuardedRouter()
    {
        router.setGuard([this](const router::RouteMatch& match) { return router::redirect(auth, loading, match); });
        QObject::connect(&router, &QuarroRouter::locationChanged,
                         [this](const QString& location, const QString&) { seen.append(location); });
    }
    QuarroRouter router;
    AuthenticationState auth = UnauthorizedState{};
    bool loading = true;
    QStringList seen;
};

TEST(QuarroRouter, FollowsTheGuardThroughLoadingSignInAndBack)
{
    GuardedRouter r;
    // While loading is true the guard holds the router at "/" and carries the wanted location in
    // the redirect parameter. Its own question mark becomes %3F there, so that it is not read as
    // part of the outer query.
    r.router.go(router::kInitialLocation);
    EXPECT_EQ(r.router.location(), QStringLiteral("/?redirect=/patient_manager%3F"));
    r.router.refresh();
    EXPECT_EQ(r.seen.size(), 1) << "a refresh that changes nothing does not rebuild";

    r.loading = false;
    // With loading over and nobody signed in, the same request now ends at the sign-in page, again
    // with the wanted location kept in redirect.
    r.router.go(QStringLiteral("/patient_manager?"));
    EXPECT_EQ(r.router.location(), QStringLiteral("/login?redirect=/patient_manager%3F"));

    r.auth = AuthorizedState{};
    // refresh() runs the guard on the current location, the sign-in page, whose redirect parameter
    // is decoded and followed back to "/patient_manager?".
    r.router.refresh();
    EXPECT_EQ(r.router.location(), QStringLiteral("/patient_manager?"));
    ASSERT_TRUE(r.router.match());
    EXPECT_EQ(r.router.match()->route->name, QStringLiteral("patientManagerList"));

    // With the state's flag set to true, the location left behind is not remembered: the sign-in
    // page comes without a redirect parameter.
    r.auth = UnauthorizedState{true};
    r.router.refresh();
    EXPECT_EQ(r.router.location(), QStringLiteral("/login?"));

    // The refresh notifier runs the guard again just as refresh() does.
    RouterRefreshListenable notifier;
    r.router.setRefreshListenable(&notifier);
    r.auth = AuthorizedState{};
    r.router.go(QStringLiteral("/patient_manager?"));
    // Changing the field moves nothing by itself; the location follows once the notifier fires.
    r.auth = UnauthorizedState{true};
    notifier.notifyListeners();
    EXPECT_EQ(r.router.location(), QStringLiteral("/login?"));
}

TEST(QuarroRouter, UnknownLocationsAndRedirectLoopsShowTheErrorPage)
{
    GuardedRouter r;
    r.loading = false;
    r.auth = AuthorizedState{};
    // A location without a route keeps its text in location() while match() stays empty, and that
    // pair is the error page's state.
    r.router.go(QStringLiteral("/nowhere"));
    EXPECT_FALSE(r.router.match());
    EXPECT_EQ(r.router.location(), QStringLiteral("/nowhere"));

    QuarroRouter looping;
    int guardCalls = 0;
    // This guard never settles: "/home" leads to "/customers" and any other location leads back to
    // "/home", so just the router's own limit can end the chain.
    looping.setGuard([&](const router::RouteMatch& match) -> std::optional<QString> {
        ++guardCalls;
        return match.matchedLocation == QLatin1String("/home") ? QStringLiteral("/customers") : QStringLiteral("/home");
    });
    looping.go(QStringLiteral("/home"));
    EXPECT_FALSE(looping.match());
    // One call is for the requested location and one for each of the kRedirectLimit redirects
    // followed; the last answer is dropped.
    EXPECT_EQ(guardCalls, QuarroRouter::kRedirectLimit + 1);

    // The first map fills the path's parameter and the second the query. The ampersand in "a&b"
    // must be written as %26, or it would split the value in two; queryValue() gives it back
    // decoded.
    r.router.goNamed(QStringLiteral("customerDetailsPage"), {{QStringLiteral("patientOwnerId"), QStringLiteral("o1")}},
                     {{QStringLiteral("activeId"), QStringLiteral("a&b")}});
    EXPECT_EQ(r.router.location(), QStringLiteral("/customers/details/o1?activeId=a%26b"));
    ASSERT_TRUE(r.router.match());
    EXPECT_EQ(r.router.match()->queryValue(QStringLiteral("activeId")), QStringLiteral("a&b"));
    r.router.go(QStringLiteral("/editCustomer"));
    EXPECT_FALSE(r.router.match()) << "dialogs are pushed, not gone to";
}

TEST(QuarroRouter, APushedDialogReturnsItsResultWhenPopped)
{
    QWidget host;
    host.resize(800, 600);
    host.show();
    GuardedRouter r;
    r.loading = false;
    r.auth = AuthorizedState{};
    QStringList presented;
    // Stands in for the code that shows a dialog: it notes the location and the attached value as
    // "location|value", then opens a plain dialog over the host and hands back its route.
    r.router.setDialogPresenter([&](const router::RouteMatch& match, const QVariant& attached) {
        presented.append(match.uri.toString() + QLatin1Char('|') + attached.toString());
        DialogRouteOptions options;
        options.barrierDismissible = false;
        return showMovraDialog(
            &host, [](QWidget* parent) { return new QWidget(parent); }, options);
    });
    // The result is not awaited here, since it arrives when the dialog is popped and waiting now
    // would never end. The presenter has already run by the time push() returns, as the next check
    // relies on.
    auto result = r.router.push(QStringLiteral("editAnimal"),
                                {{QStringLiteral("patientOwnerId"), QStringLiteral("o1")}}, QStringLiteral("extra"));
    ASSERT_EQ(presented, QStringList{QStringLiteral("/editAnimal?patientOwnerId=o1|extra")});
    DialogRoute* route = DialogNavigator::of(&host)->top();
    ASSERT_TRUE(route);
    route->pop(QStringLiteral("created"));
    EXPECT_EQ(QCoro::waitFor(std::move(result)), QVariant(QStringLiteral("created")));

    // An unknown name and the name of an ordinary page both end at once with an invalid QVariant,
    // without reaching the presenter.
    EXPECT_FALSE(QCoro::waitFor(r.router.push(QStringLiteral("noSuchDialog"))).isValid());
    EXPECT_FALSE(QCoro::waitFor(r.router.push(QStringLiteral("customersListPage"))).isValid());

    // Signed out, the guard turns the push into the sign-in page and nothing is shown.
    r.auth = UnauthorizedState{};
    EXPECT_FALSE(QCoro::waitFor(r.router.push(QStringLiteral("resetPassword"))).isValid());
    EXPECT_EQ(presented.size(), 1);
    EXPECT_TRUE(r.router.location().startsWith(QStringLiteral("/login?redirect=")));
}

// Dialogs open as layers over the outlet's page. A page built anew while one is open (the
// location changed under it) goes below the dialog instead of covering it.
TEST(RouterOutlet, APageBuiltWhileADialogIsOpenStaysBelowTheDialog)
{
    QWidget window;
    window.resize(800, 600);
    GuardedRouter r;
    r.loading = false;
    r.auth = AuthorizedState{};
    RouterOutlet outlet(
        r.router,
        [](const std::optional<router::RouteMatch>&, const QString&, QWidget* parent) { return new QWidget(parent); },
        &window);
    outlet.resize(window.size());
    DialogNavigator::markAsHost(&outlet);
    window.show();
    r.router.go(QStringLiteral("/customers"));
    DialogRoute* route = showMovraDialog(&outlet, [](QWidget* parent) { return new QWidget(parent); });
    ASSERT_TRUE(route);
    QWidget* layer = route->layer();
    // Qt keeps sibling widgets in stacking order, the last child on top, so a higher index means
    // drawn above. Both widgets must be direct children of the outlet, because indexOf() gives -1
    // for others.
    const auto above = [&outlet](QWidget* upper, QWidget* lower) {
        const QObjectList order = outlet.children();
        return order.indexOf(upper) > order.indexOf(lower);
    };
    ASSERT_TRUE(above(layer, outlet.currentPage()));

    // currentPage() is read again after this call, as the location change puts a new page in the
    // outlet while the dialog's layer stays the same.
    r.router.go(QStringLiteral("/patient_manager"));
    EXPECT_TRUE(above(layer, outlet.currentPage())) << "the new page covers the open dialog";
    route->pop();
}

TEST(DialogRouteBuilders, OnlyDialogRoutesTakeABuilder)
{
    DialogRouteBuilders builders;
    const auto builder = [](const router::RouteMatch&, const QVariant&, QWidget* parent) {
        return new QWidget(parent);
    };
    // The return value tells whether the name belongs to a dialog route; a page's name and an
    // unknown one are refused.
    EXPECT_TRUE(builders.registerBuilder(QStringLiteral("editCustomer"), builder));
    EXPECT_FALSE(builders.registerBuilder(QStringLiteral("customersListPage"), builder));
    EXPECT_FALSE(builders.registerBuilder(QStringLiteral("noSuchRoute"), builder));
    EXPECT_TRUE(builders.builderFor(QStringLiteral("editCustomer")));
    EXPECT_FALSE(builders.builderFor(QStringLiteral("editAnimal")));
    // An empty builder takes a registered one away.
    EXPECT_TRUE(builders.registerBuilder(QStringLiteral("editCustomer"), {}));
    EXPECT_FALSE(builders.builderFor(QStringLiteral("editCustomer")));
}

} // namespace
} // namespace movra
