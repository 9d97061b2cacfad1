// A whole sign-in over the real loopback redirect against the fake identity
// provider: browser flow, user, tenant and branch, session, token refresh.
#include "core/authentication/oauth/browser_sign_in.h"
#include "core/authentication/session/authentication_cubit.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "core/authentication/sign_in/sign_in_page_model.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "core/config/config_util.h"
#include "testing/fake_identity_provider/fake_identity_provider.h"
#include "testing/fake_identity_provider/test_browser.h"
#include "testing/fakes/fake_sign_in_readers.h"
#include "tests/core/authentication/fake_clock.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

#include <array>

#include <gtest/gtest.h>

namespace movra {
namespace {

using auth::test::FakeClock;
using auth::test::processUntil;
using testing::FakeIdentityProvider;
using testing::TestBrowser;

// A practice with two branches, North and South: the practice is chosen, the branch asked for.
std::shared_ptr<testing::FakeTenantBranchReader> twoBranchPractice()
{
    auto practice = std::make_shared<testing::FakeTenantBranchReader>();
    practice->onReadAllTenantsForCurrentUser.returns({TenantId(QStringLiteral("tenant-1"))});
    // Echoes the requested id, so the chosen practice keeps the identifier that the session is
    // checked for later.
    practice->onReadTenant.answersWith([](const TenantId& tenantId, const QString&) {
        return Result<auth::Tenant>::success(auth::Tenant{tenantId, QStringLiteral("Practice")});
    });
    practice->onReadAllBranchesForTenant.returns(
        {auth::Branch{BranchId(QStringLiteral("branch-1")), QStringLiteral("North")},
         auth::Branch{BranchId(QStringLiteral("branch-2")), QStringLiteral("South")}});
    return practice;
}

std::shared_ptr<testing::FakeCurrentUserReader> vet()
{
    return testing::signedInAda(QStringLiteral("user-1"), QStringLiteral("vet@example.test"));
}

// The provider remembers the last tokens it issued, so each stage is compared with what it really
// sent and not with fixed strings. The fake clock ages the token twice: the first refresh
// succeeds, the second is refused.
TEST(SignInEndToEnd, SignInChooseBranchRefreshAndLoseTheSession)
{
    FakeIdentityProvider provider;
    // Has to run before the settings are filled, since they take the host from the running
    // provider.
    ASSERT_TRUE(provider.start());
    provider.options().clientId = QStringLiteral("e2e-client");
    // Sets the times used below: with the margin of 10 seconds, a token of 600 seconds is due for
    // refresh after 590.
    provider.options().expiresIn = 600;

    auth::SignInSettings settings;
    settings.scheme = QStringLiteral("http");
    settings.loginPageHost = provider.host();
    settings.tenantDirectory = QStringLiteral("movradev.directory.test");
    settings.policy = QStringLiteral("B2C_1_Movra_SignUpSignIn");
    // The same id the provider was given; it returns below as the client_id and as part of the
    // scope of the refresh request.
    settings.clientId = QStringLiteral("e2e-client");

    TestBrowser browser;
    QNetworkAccessManager network;
    // One clock serves the browser flow, the login page and the session, so the expiry set at
    // sign-in and the later check agree on the time.
    auto clock = std::make_shared<FakeClock>();
    // Browser, network and clock go in as plain pointers; they are declared earlier and therefore
    // outlive the flow.
    auto signIn = std::make_shared<auth::BrowserSignIn>(
        settings, auth::BrowserSignIn::Dependencies{&browser, &network, clock.get(), clock.get()});
    auto users = vet();
    LoginCubit login(signIn, users, *clock);

    login.login(QStringLiteral("vet@example.test"));
    // The redirect and the token exchange run over real sockets, so the event loop has to turn
    // until the state arrives.
    ASSERT_TRUE(processUntil([&] { return std::holds_alternative<UserAuthorizedLoginState>(login.state()); }));
    // A copy, because selecting the branch replaces the state it is taken from.
    const auto signedIn = std::get<UserAuthorizedLoginState>(login.state());
    // Compares the whole list: the user was read once, with the token just issued.
    EXPECT_EQ(users->onReadCurrentUser.argumentList<0>(), QStringList{provider.lastAccessToken()});

    auto practice = twoBranchPractice();
    BranchCubit branches(practice);
    QCoro::waitFor(branches.loadTenants(signedIn.credentials.accessToken));
    // Two branches leave a choice open, so loading stops here instead of selecting one as it does
    // for a single branch.
    ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(branches.state()));
    BranchSelectionModel selection(std::get<TenantsLoadedState>(branches.state()).tenants);
    ASSERT_TRUE(selection.chosenTenant()); // the only practice is preselected
    // The practice alone is not enough; a branch must be chosen as well.
    EXPECT_FALSE(selection.canLogIn());
    // Takes South, the second entry, so that a fallback to the first branch would show up as
    // branch-1 below.
    selection.chooseBranch(selection.branches().at(1));
    ASSERT_TRUE(selection.canLogIn());
    login.selectTenantBranch(*selection.chosenBranch(), selection.chosenTenant()->id);
    ASSERT_TRUE(std::holds_alternative<BranchSelectedLoginState>(login.state()));
    // Kept as a copy to compare the refreshed token with the original one further down.
    const auto selected = std::get<BranchSelectedLoginState>(login.state());

    // The refresher talks to the real token endpoint of the fake provider, over the same network
    // object as the sign-in.
    AuthenticationCubit session(std::make_shared<OAuthTokenRefresher>(&network, settings.clientId), clock);
    session.authorized(selected.branch.id, selected.credentials, selected.tenantId);
    EXPECT_EQ(session.tenantId(), QStringLiteral("tenant-1"));
    EXPECT_EQ(session.branchId(), QStringLiteral("branch-2"));
    EXPECT_EQ(session.credentials()->accessToken, provider.lastAccessToken());

    // After the expiry the next call gets a refreshed token; tenant and branch stay.
    clock->advance(std::chrono::seconds(600 - 10));
    // The clock was moved by exactly 590 seconds, the first moment at which the token counts as
    // expired.
    const std::optional<KivoCredentials> refreshed = QCoro::waitFor(session.refreshKivoCredentials());
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(provider.refreshes(), 1);
    EXPECT_EQ(refreshed->accessToken, provider.lastAccessToken());
    // Without this, a session that simply returned its old token could go unnoticed.
    EXPECT_NE(refreshed->accessToken, selected.credentials.accessToken);
    // The provider's new refresh token replaces the old one, and the next refresh has to send it.
    EXPECT_EQ(refreshed->refreshToken, provider.lastRefreshToken());
    const auto& refreshRequest = provider.tokenRequests().last();
    EXPECT_EQ(refreshRequest.value("grant_type"), QStringLiteral("refresh_token"));
    EXPECT_EQ(refreshRequest.value("client_id"), QStringLiteral("e2e-client"));
    // Azure AD B2C takes the client's own id as a scope for an access token to the application
    // itself; offline_access asks for a refresh token.
    EXPECT_EQ(refreshRequest.value("scope"), QStringLiteral("e2e-client offline_access"));
    EXPECT_EQ(session.tenantId(), QStringLiteral("tenant-1"));
    EXPECT_EQ(session.branchId(), QStringLiteral("branch-2"));

    // The provider refuses the next refresh: the session ends without "logged out".
    provider.options().refuseRefresh = true;
    // The refreshed token is due 590 seconds after its request, so 600 more seconds are past it.
    clock->advance(std::chrono::seconds(600));
    EXPECT_FALSE(QCoro::waitFor(session.refreshKivoCredentials()));
    // False, because the provider ended the session and not the user.
    EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{false}));
    EXPECT_FALSE(session.tenantId());
}

// The clock runs through 1, 299 and 300 seconds after the login: first the page turns to waiting,
// then it is still waiting, then the limit is reached and the failure appears.
TEST(SignInEndToEnd, ClosedBrowserTabOrSilentProviderWaitsThenSaysTheSignInCannotGoOn)
{
    FakeIdentityProvider provider;
    ASSERT_TRUE(provider.start());
    auth::SignInSettings settings;
    settings.scheme = QStringLiteral("http");
    settings.loginPageHost = provider.host();
    settings.tenantDirectory = QStringLiteral("movradev.directory.test");
    settings.policy = QStringLiteral("B2C_1_Movra_SignUpSignIn");
    settings.clientId = QStringLiteral("c");
    TestBrowser browser;
    // The sign-in page is opened, but its redirect never reaches the loopback port, so the
    // application hears nothing and only the clock can end the flow.
    browser.setFollowRedirects(false); // the user closes the tab
    QNetworkAccessManager network;
    auto clock = std::make_shared<FakeClock>();
    auto signIn = std::make_shared<auth::BrowserSignIn>(
        settings, auth::BrowserSignIn::Dependencies{&browser, &network, clock.get(), clock.get()});
    LoginCubit login(signIn, vet(), *clock);
    std::vector<LoginState> seen;
    login.subscribe(nullptr, [&](const LoginState&, const LoginState& current) { seen.push_back(current); });

    login.login();
    QCoreApplication::processEvents();
    clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(std::holds_alternative<WaitingForBrowserLoginState>(login.state()));
    clock->advance(std::chrono::seconds(298));
    QCoreApplication::processEvents();
    // 1 + 298 = 299 seconds, one short of the limit.
    EXPECT_TRUE(std::holds_alternative<WaitingForBrowserLoginState>(login.state()));
    // Nothing came back from the browser (a closed tab, a provider that does not answer): the
    // page says that the sign-in cannot go on.
    clock->advance(std::chrono::seconds(1));
    // Two rounds, because handling one event may post another that only the next round delivers.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(std::holds_alternative<FailureLoginState>(login.state()));
    // A timeout has its own error code, which sets it apart from the failures that carry the
    // default one.
    EXPECT_EQ(std::get<FailureLoginState>(login.state()).failure->errorCode(),
              QStringLiteral("error_StandardAzureB2CService"));
    // The flow is over: the redirect port is free and a new sign-in starts at once.
    login.login();
    EXPECT_TRUE(std::holds_alternative<LoadingLoginState>(login.state()));
    // Counted without running the event loop in between: the second page was opened within login()
    // itself.
    EXPECT_EQ(browser.opened().size(), 2);
    login.close(); // ends the waiting sign-in, which then unwinds
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// SignInPageModel wires the parts that the first test connects by hand, so a single login() has to
// lead to a running session.
TEST(SignInEndToEnd, PageModelFromTheDevConfigurationSignsInWithOneClick)
{
    FakeIdentityProvider provider;
    ASSERT_TRUE(provider.start());
    AppConfig config = ConfigUtil::storedConfig(Environment::dev);
    config.oAuthConfig.loginPageHost = provider.host(); // the dev fake, on a free port
    // The provider takes over the client id of the stored configuration, so that both sides agree
    // on it.
    provider.options().clientId = config.oAuthConfig.clientId;

    TestBrowser browser;
    QNetworkAccessManager network;
    auto clock = std::make_shared<FakeClock>();
    auto store = std::make_shared<InMemorySecureStore>();
    // Declared before `page`, which works on this session and must be gone before it.
    AuthenticationCubit session(std::make_shared<OAuthTokenRefresher>(&network, config.oAuthConfig.clientId), clock);
    int started = 0;
    SignInCoordinator::Hooks hooks;
    // Captures `started` by reference; the counter is declared before the page and outlives it.
    hooks.sessionStarted = [&] { ++started; };
    SignInPageModel page(config, session,
                         SignInPageModel::Platform{&browser, &network, store, clock, clock.get(), vet(),
                                                   testing::onePracticeWithOneBranch()},
                         hooks);

    page.login().login(QStringLiteral("vet@example.test"));
    ASSERT_TRUE(processUntil([&] { return std::holds_alternative<AuthorizedState>(session.state()); }));
    // Exactly once, although the login passes through several states on its way.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(session.tenantId(), QStringLiteral("tenant-9"));
    EXPECT_EQ(session.branchId(), QStringLiteral("branch-9"));
    // The store began empty, so the user listed here was remembered by this very sign-in.
    ASSERT_TRUE(std::holds_alternative<PreviousUsersLoadedState>(page.previousUsers().state()));
    EXPECT_EQ(std::get<PreviousUsersLoadedState>(page.previousUsers().state()).users.first().email,
              QStringLiteral("vet@example.test"));
    const QUrl opened = browser.opened().first();
    // The first part of the path is the tenant directory, put together from the configured tenant
    // and the directory suffix.
    EXPECT_TRUE(opened.path().startsWith(QLatin1Char('/') + config.oAuthConfig.tenant +
                                         config.identityProvider.directorySuffix));
}

// Two applications of a test build, each on the redirect port its environment names, wait for
// the browser at the same time and both sign in.
TEST(SignInEndToEnd, TwoApplicationsOnTheirOwnRedirectPortsSignInAtOnce)
{
    FakeIdentityProvider provider;
    ASSERT_TRUE(provider.start());

    // Everything but the provider exists once per application, so they can meet only at the
    // redirect ports. `page` stands last and is destroyed first, before the session, clock,
    // network and browser it uses.
    struct Application
    {
        AppConfig config;
        TestBrowser browser;
        QNetworkAccessManager network;
        std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
        std::unique_ptr<AuthenticationCubit> session;
        std::unique_ptr<SignInPageModel> page;
    };
    // Built in place and not moved afterwards, since each page keeps using the addresses of its
    // neighbours.
    std::array<Application, 2> applications;
    for (Application& application : applications) {
        quint16 port = 0;
        {
            // Port 0 lets the system pick a free port. The inner block closes this server again,
            // so that the application can listen there itself.
            QTcpServer free;
            ASSERT_TRUE(free.listen(QHostAddress::LocalHost, 0));
            port = free.serverPort();
        }
        // Set only while createConfig() runs and removed right after it, so each application gets
        // its own port and later tests find the variable unset.
        qputenv("MOVRA_TEST_REDIRECT_PORT", QByteArray::number(port));
        application.config = ConfigUtil::createConfig();
        qunsetenv("MOVRA_TEST_REDIRECT_PORT");
        // If the configuration did not take over the port, both applications would share one
        // redirect address and could not wait side by side.
        if (QUrl(application.config.oAuthConfig.winAuthRedirect).port() != port) {
            GTEST_SKIP() << "a build without the test overrides signs in on its one port only";
        }
        application.config.oAuthConfig.loginPageHost = provider.host();
        provider.options().clientId = application.config.oAuthConfig.clientId;
        application.browser.setFollowRedirects(false); // both wait until the user consents
        application.session = std::make_unique<AuthenticationCubit>(
            std::make_shared<OAuthTokenRefresher>(&application.network, application.config.oAuthConfig.clientId),
            application.clock);
        application.page = std::make_unique<SignInPageModel>(
            application.config, *application.session,
            SignInPageModel::Platform{&application.browser, &application.network,
                                      std::make_shared<InMemorySecureStore>(), application.clock,
                                      application.clock.get(), vet(), testing::onePracticeWithOneBranch()},
            SignInCoordinator::Hooks{});
        // Returns while the sign-in is under way, so the second application starts while the first
        // is still waiting.
        application.page->login().login(QStringLiteral("vet@example.test"));
    }
    // Both pages must have been opened before either is loaded, otherwise the two sign-ins could
    // run one after the other.
    ASSERT_TRUE(processUntil(
        [&] { return !applications[0].browser.opened().isEmpty() && !applications[1].browser.opened().isEmpty(); }));
    for (Application& application : applications) {
        // Loading the opened address by hand plays the user's consent.
        application.browser.load(application.browser.opened().first());
    }
    // The session may be signed in before its browser has the loopback page that said so: the
    // browser ends on that page once its load, redirect included, has finished.
    ASSERT_TRUE(processUntil([&] {
        return std::holds_alternative<AuthorizedState>(applications[0].session->state()) &&
               std::holds_alternative<AuthorizedState>(applications[1].session->state()) &&
               applications[0].browser.finishedLoads() > 0 && applications[1].browser.finishedLoads() > 0;
    }));
    for (const Application& application : applications) {
        EXPECT_EQ(application.browser.lastStatus(), 200);
    }
    // One exchange per application: no code was lost and none was redeemed twice.
    EXPECT_EQ(provider.codeExchanges(), 2);
}

} // namespace
} // namespace movra
