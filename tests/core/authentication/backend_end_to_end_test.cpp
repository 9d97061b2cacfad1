// Sign in against the fake identity provider and the fake backend, pick a
// branch, and see the next backend calls carry the session.
#include "core/authentication/oauth/browser_sign_in.h"
#include "core/authentication/session/authentication_cubit.h"
#include "core/authentication/sign_in/backend_sign_in_reader.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "testing/fake_identity_provider/fake_identity_provider.h"
#include "testing/fake_identity_provider/test_browser.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tests/core/authentication/fake_clock.h"
#include "tests/core/authentication/practice_on_loopback.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/interceptors/tulm_api_interceptors.h"
#include "tulm_api/session/session_token_source.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace movra {
namespace {

using auth::test::awaitResult;
using auth::test::FakeClock;
using auth::test::PracticeOnLoopback;
using auth::test::processUntil;
using fake::FakeReply;
using fake::FakeTulmBackend;
using testing::FakeIdentityProvider;
using testing::TestBrowser;

TEST(BackendEndToEnd, TheSessionTravelsWithEveryCallAndIsRefreshed)
{
    // Declared first and so destroyed last: the references below point into it, and the later
    // objects call its servers.
    PracticeOnLoopback practice;
    std::string error;
    ASSERT_TRUE(practice.start(&error)) << error;
    FakeTulmBackend& backend = practice.backend;
    FakeIdentityProvider& provider = practice.provider;
    const GrpcConfig& grpc = practice.grpc;
    const auth::SignInSettings& settings = practice.settings;

    TestBrowser browser;
    QNetworkAccessManager network;
    // One clock serves the sign-in, the login, the session and the token source. Moving it once
    // near the end therefore makes the token expire for all of them together.
    auto clock = std::make_shared<FakeClock>();
    auto reader = std::make_shared<BackendSignInReader>(grpc);
    // The dependencies are raw pointers, so browser, network and clock must outlive the sign-in.
    auto signIn = std::make_shared<auth::BrowserSignIn>(
        settings, auth::BrowserSignIn::Dependencies{&browser, &network, clock.get(), clock.get()});
    LoginCubit login(signIn, reader, *clock);

    // Browser sign-in, then the user read with the fresh token.
    login.login();
    ASSERT_TRUE(processUntil([&] { return std::holds_alternative<UserAuthorizedLoginState>(login.state()); }, 30000))
        << "state index " << login.state().index();
    // A copy, because selectTenantBranch() later replaces the state this came from.
    const auto signedIn = std::get<UserAuthorizedLoginState>(login.state());
    EXPECT_EQ(signedIn.user.email, QStringLiteral("vet@example.test"));
    EXPECT_EQ(signedIn.user.firstName, QStringLiteral("Ada"));
    const QString firstToken = signedIn.credentials.accessToken;
    const auto userCall = backend.calls("/UserService/ReadCurrentUser").back();
    EXPECT_EQ(userCall.header("authorization"), "Bearer " + firstToken.toStdString());
    EXPECT_EQ(userCall.header("no-cache-first-req"), "true");
    // Checks that the header is absent, not merely empty: no practice has been chosen at this
    // point.
    EXPECT_FALSE(userCall.header("tenant-id"));

    // A practice with two branches: the practice is preselected, the branch is chosen.
    BranchCubit branches(reader);
    // The token is passed explicitly because the session, which adds it to later calls, does not
    // exist yet.
    QCoro::waitFor(branches.loadTenants(firstToken));
    ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(branches.state())) << branches.state().index();
    BranchSelectionModel selection(std::get<TenantsLoadedState>(branches.state()).tenants);
    ASSERT_EQ(selection.chosenTenant()->name, QStringLiteral("Practice Nord"));
    ASSERT_EQ(selection.branches().size(), 2);
    // Takes the second branch on purpose. If the first were used by default somewhere, the later
    // check for "branch-2" would fail.
    selection.chooseBranch(selection.branches().at(1));
    const auto branchCall = backend.calls("/TenantService/ReadAllBranchesForTenant").back();
    EXPECT_EQ(branchCall.header("tenant-id"), "tenant-1");
    EXPECT_EQ(branchCall.header("authorization"), "Bearer " + firstToken.toStdString());
    login.selectTenantBranch(*selection.chosenBranch(), selection.chosenTenant()->id);
    ASSERT_TRUE(std::holds_alternative<BranchSelectedLoginState>(login.state()));
    const auto chosen = std::get<BranchSelectedLoginState>(login.state());

    // From here on the session supplies token, tenant and branch. The refresher needs the same
    // client id as the sign-in.
    AuthenticationCubit session(std::make_shared<OAuthTokenRefresher>(&network, settings.clientId), clock);
    session.authorized(chosen.branch.id, chosen.credentials, chosen.tenantId);

    auto tokens = std::make_shared<SessionTokenSource>(session, [clock] { return clock->now(); });
    // The interceptors read the session for each call, so the request itself carries no sign-in
    // data. The three header checks below rest on that.
    BoxDataSourceTulmApi boxes(grpc, sessionInterceptors(session, tokens));
    using BoxApi = BoxService::StubInterface::async_interface;

    const ReadBoxRequest request;
    EXPECT_TRUE(awaitResult(boxes.call(&BoxApi::ReadBox, request)).isSuccess());
    auto boxCall = backend.calls("/BoxService/ReadBox").back();
    EXPECT_EQ(boxCall.header("authorization"), "Bearer " + firstToken.toStdString());
    EXPECT_EQ(boxCall.header("tenant-id"), "tenant-1");
    EXPECT_EQ(boxCall.header("branchid-id"), "branch-2");

    // The first call after the expiry goes out with a refreshed token, same tenant and branch.
    clock->advance(std::chrono::seconds(900));
    EXPECT_TRUE(awaitResult(boxes.call(&BoxApi::ReadBox, request)).isSuccess());
    // Exactly one refresh: the first box call used the original token, and the call after the
    // expiry fetched one new token.
    EXPECT_EQ(provider.refreshes(), 1);
    boxCall = backend.calls("/BoxService/ReadBox").back();
    EXPECT_EQ(boxCall.header("authorization"), "Bearer " + provider.lastAccessToken().toStdString());
    // Without this check the comparison above would also pass if the provider had handed out the
    // same token again.
    EXPECT_NE(provider.lastAccessToken(), firstToken);
    EXPECT_EQ(boxCall.header("tenant-id"), "tenant-1");
    EXPECT_EQ(boxCall.header("branchid-id"), "branch-2");
}

// Covers two sources of failure: a user type that the reader itself refuses although the backend
// answered properly, and an error status that the backend returns.
TEST(BackendSignInReader, OnlyPeopleSignInAndBackendErrorsBecomeFailures)
{
    FakeTulmBackend backend;
    std::string error;
    // Port 0 lets the system pick a free port. The backend must be started before the reader is
    // built, because backend.port() goes into the reader's configuration.
    ASSERT_TRUE(backend.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) << error;
    BackendSignInReader reader(
        GrpcConfig{QStringLiteral("127.0.0.1"), backend.port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)});

    // The three kinds of people may sign in; the two system accounts may not.
    const struct
    {
        UserType type;
        bool accepted;
    } kinds[] = {
        {TULM_TENANT_USER, true},    {PIMS_TENANT_USER, true},     {PARTNER_USER, true},
        {SYSTEM_TENANT_USER, false}, {SYSTEM_PARTNER_USER, false},
    };
    for (const auto& kind : kinds) {
        // Names the user type in the message if a check inside the loop fails.
        SCOPED_TRACE(UserType_Name(kind.type));
        ReadCurrentUserResponse user;
        user.mutable_user()->set_user_id("u");
        user.mutable_user()->set_user_type_id(kind.type);
        backend.script("/UserService/ReadCurrentUser", FakeReply::of(user));
        const Result<SignedInUser> result = awaitResult(reader.readCurrentUser(QStringLiteral("tok")));
        EXPECT_EQ(result.isSuccess(), kind.accepted);
        // The scripted reply was a success, so the 500 comes from the client side and not from a
        // gRPC status.
        if (!kind.accepted) {
            EXPECT_EQ(result.failure()->code(), 500);
        }
    }

    backend.script("/TenantService/ReadCurrentTenant",
                   FakeReply::failure(grpc::StatusCode::PERMISSION_DENIED, "no", "error_NotAllowed"));
    const Result<auth::Tenant> tenant =
        awaitResult(reader.readTenant(TenantId(QStringLiteral("t-7")), QStringLiteral("tok")));
    // Must be an ASSERT, as the lines below dereference failure().
    ASSERT_TRUE(tenant.isFailure());
    // The backend's status and error key have to arrive unchanged, not as the 500 used for refused
    // user types.
    EXPECT_EQ(tenant.failure()->code(), grpc::StatusCode::PERMISSION_DENIED);
    EXPECT_EQ(tenant.failure()->errorCode(), QStringLiteral("error_NotAllowed"));
    // The call is recorded although it was answered with an error, so its headers can still be
    // checked.
    const auto call = backend.calls("/TenantService/ReadCurrentTenant").back();
    EXPECT_EQ(call.header("tenant-id"), "t-7");
    EXPECT_EQ(call.header("authorization"), "Bearer tok");
}

} // namespace
} // namespace movra
