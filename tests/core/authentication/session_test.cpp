/*
 * Drives an AuthenticationCubit through token refresh with a clock the test moves and a refresher
 * the test answers. A refresh suspends inside ScriptedRefresher, and answer() resumes it, so a
 * second caller, a sign-out or a close can be placed between request and answer. SessionTest
 * begins signed in with a token that lives 60 seconds, and a test ages it by advancing the clock.
 * Answers are addressed by the order in which the cubit asked.
 */
#include "core/authentication/session/authentication_cubit.h"
#include "tests/core/authentication/fake_clock.h"

#include <QCoroTask>

#include <coroutine>

#include <gtest/gtest.h>

namespace movra {
namespace {

using auth::test::FakeClock;

// A refresh grant that answers when the test says so.
class ScriptedRefresher final : public TokenRefresher
{
public:
    // Held by shared_ptr because the suspended coroutine, its awaiter and `calls` all need the
    // same object, also after the vector has grown.
    struct Call
    {
        QUrl endpoint;
        QString refreshToken;
        QStringList scopes;
        // Empty means the call is still open; TearDown uses this to find the calls it has to end.
        std::optional<auth::TokenResult> answer;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter
    {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return call->answer.has_value(); }
        // Returning void means the coroutine stays suspended: control goes back to whoever called
        // refresh(), and only answer() continues it.
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const noexcept {}
    };

    // QCoro tasks start eagerly, so the request already stands in `calls` when this returns its
    // task and a test can inspect it without running an event loop.
    QCoro::Task<auth::TokenResult> refresh(QUrl endpoint, QString refreshToken, QStringList scopes) override
    {
        auto call = std::make_shared<Call>();
        call->endpoint = endpoint;
        call->refreshToken = refreshToken;
        call->scopes = scopes;
        calls.push_back(call);
        Awaiter awaiter{call}; // named: GCC 12 destroys a braced co_await operand twice
        co_await awaiter;
        // The answer is present on both ways here, found by await_ready() or stored by answer()
        // before the resume. It is copied out, so the call still counts as answered in TearDown.
        co_return *call->answer;
    }

    // Resumes the waiting coroutine on the caller's stack, which is why the tests can check
    // results on the next line. An index nobody has asked for yet throws from at().
    void answer(size_t index, auth::TokenResult result)
    {
        auto call = calls.at(index);
        call->answer = std::move(result);
        // The handle is taken out before the resume, so answering the same call again would find
        // null and not resume a coroutine that has already moved on.
        if (auto waiter = std::exchange(call->waiter, nullptr)) {
            waiter.resume();
        }
    }

    std::vector<std::shared_ptr<Call>> calls;
};

// A `refresh` of nullopt stands for a response without a new refresh token, an `expiresIn` of
// nullopt for one without a lifetime in seconds.
auth::TokenResult tokens(const QString& access, std::optional<QString> refresh, std::optional<qint64> expiresIn)
{
    return auth::TokenResponse{access, std::move(refresh), expiresIn, {}, QStringLiteral("Bearer")};
}

auth::TokenResult refused()
{
    return auth::TokenError{auth::TokenError::Kind::Refused, QStringLiteral("Token endpoint refused: invalid_grant")};
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        credentials.accessToken = QStringLiteral("access-1");
        credentials.refreshToken = QStringLiteral("refresh-1");
        credentials.tokenEndpoint = QStringLiteral("https://login.example.test/t/p/oauth2/v2.0/token");
        credentials.scopes = {QStringLiteral("client"), QStringLiteral("offline_access")};
        // Measured on the fake clock: 59 seconds later the token is still valid, at 60 it has
        // expired.
        credentials.expiration = clock->now().addSecs(60);
        cubit.authorized(BranchId(QStringLiteral("branch-1")), credentials, TenantId(QStringLiteral("tenant-1")));
    }

    // Runs while the fixture's members still exist, which the resumed coroutines may need. The
    // size is read again in each round, so a call added by an answer is ended too.
    void TearDown() override
    {
        // Ends every refresh still waiting (each test keeps its results alive
        // until it has answered what it started), so no call outlives the test.
        for (size_t i = 0; i < refresher->calls.size(); ++i) {
            if (!refresher->calls[i]->answer) {
                refresher->answer(i, refused());
            }
        }
    }

    // `out` has two levels: the outer optional is empty while the refresh runs, the inner one when
    // it ended without credentials. The return value merges both cases, so tests that must tell
    // them apart look at `out`.
    std::optional<KivoCredentials> startRefresh(std::optional<std::optional<KivoCredentials>>& out)
    {
        tasks.push_back(auth::test::captureInto(cubit.refreshKivoCredentials(), out));
        return out ? *out : std::nullopt;
    }

    // Clock and refresher stand before `cubit` because members are built in declaration order and
    // its initializer uses both.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ScriptedRefresher> refresher = std::make_shared<ScriptedRefresher>();
    AuthenticationCubit cubit{refresher, clock};
    KivoCredentials credentials;
    std::vector<QCoro::Task<>> tasks;
    std::vector<AuthenticationState> seen;
};

TEST(Session, SignedOutCallsCarryNothing)
{
    // Built without the fixture, whose SetUp would sign in first.
    AuthenticationCubit cubit(std::make_shared<ScriptedRefresher>(), std::make_shared<FakeClock>());
    EXPECT_EQ(cubit.state(), AuthenticationState(UnauthorizedState{false}));
    EXPECT_FALSE(cubit.tenantId());
    EXPECT_FALSE(cubit.branchId());
    EXPECT_FALSE(cubit.credentials());
    EXPECT_FALSE(QCoro::waitFor(cubit.refreshKivoCredentials()));
}

TEST_F(SessionTest, ValidTokenIsUsedUnchangedUntilItsExpiry)
{
    EXPECT_EQ(cubit.tenantId(), QStringLiteral("tenant-1"));
    EXPECT_EQ(cubit.branchId(), QStringLiteral("branch-1"));
    clock->advance(std::chrono::seconds(59)); // one second before the expiry
    EXPECT_EQ(QCoro::waitFor(cubit.refreshKivoCredentials()), credentials);
    const auto session = QCoro::waitFor(cubit.refreshCredentials());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->accessToken, QStringLiteral("access-1"));
    // No request at all shows that both getters handed out the stored token.
    EXPECT_TRUE(refresher->calls.empty());
}

TEST_F(SessionTest, ExpiredTokenIsRefreshedOnceForAllCallersAndKeepsTenantAndBranch)
{
    clock->advance(std::chrono::seconds(60));
    cubit.subscribe(nullptr, [&](const auto&, const AuthenticationState& current) { seen.push_back(current); });

    std::optional<std::optional<KivoCredentials>> first, second, joinedLate;
    startRefresh(first);
    startRefresh(second);
    startRefresh(joinedLate);
    // All three callers arrive while the first request is suspended, so they must find it and wait
    // for it instead of sending refresh-1 again.
    ASSERT_EQ(refresher->calls.size(), 1u) << "concurrent callers must share one refresh";
    EXPECT_EQ(refresher->calls[0]->refreshToken, QStringLiteral("refresh-1"));
    EXPECT_EQ(refresher->calls[0]->scopes, credentials.scopes);
    EXPECT_EQ(refresher->calls[0]->endpoint.toString(), credentials.tokenEndpoint);

    // Noted before the clock moves, because the new expiry counts from the request and not from
    // the answer.
    const QDateTime requestStart = clock->now();
    clock->advance(std::chrono::seconds(2)); // the answer takes a while
    refresher->answer(0, tokens(QStringLiteral("access-2"), std::nullopt, 3600));
    ASSERT_TRUE(first && *first && second && *second);
    EXPECT_EQ((*first)->accessToken, QStringLiteral("access-2"));
    EXPECT_EQ(**second, **first);
    ASSERT_TRUE(joinedLate && *joinedLate);
    EXPECT_EQ(**joinedLate, **first) << "every caller that joined the refresh gets its tokens";
    EXPECT_EQ((*first)->refreshToken, QStringLiteral("refresh-1")) << "no new refresh token: the old one stays";
    // 3600 seconds of lifetime less a margin of 10 gives 3590 after the request; the 2 seconds of
    // waiting are not added.
    EXPECT_EQ((*first)->expiration, requestStart.addSecs(3600 - 10));

    // Three callers, one refresh, one emitted state.
    ASSERT_EQ(seen.size(), 1u);
    const auto* authorized = std::get_if<AuthorizedState>(&seen[0]);
    ASSERT_TRUE(authorized);
    EXPECT_EQ(authorized->tenantId, TenantId(QStringLiteral("tenant-1")));
    EXPECT_EQ(authorized->branchId, BranchId(QStringLiteral("branch-1")));
    EXPECT_EQ(authorized->credentials, **first);

    // The next call after the new expiry refreshes again, with the kept refresh token.
    clock->advance(std::chrono::seconds(3600));
    // The clock now stands 2 + 3600 = 3602 seconds after the first request, 12 past the expiry at
    // 3590.
    std::optional<std::optional<KivoCredentials>> third;
    startRefresh(third);
    ASSERT_EQ(refresher->calls.size(), 2u);
    EXPECT_EQ(refresher->calls[1]->refreshToken, QStringLiteral("refresh-1"));
    refresher->answer(1, tokens(QStringLiteral("access-3"), QStringLiteral("refresh-3"), 3600));
    ASSERT_TRUE(third && *third);
    EXPECT_EQ((*third)->refreshToken, QStringLiteral("refresh-3"));
}

TEST_F(SessionTest, FailedRefreshEndsTheSessionQuietly)
{
    const struct
    {
        const char* name;
        auth::TokenResult answer;
    } cases[] = {
        {"refused", refused()},
        {"network", auth::TokenError{auth::TokenError::Kind::Network, QStringLiteral("down")}},
        {"no expiry", tokens(QStringLiteral("a"), QStringLiteral("r"), std::nullopt)},
    };
    // Counts on across the cases because the refresher keeps old calls; it fits only if each case
    // starts exactly one refresh.
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended the session, so each one signs in anew.
        cubit.authorized(BranchId(QStringLiteral("b")), credentials, TenantId(QStringLiteral("t")));
        clock->set(credentials.expiration);
        std::optional<std::optional<KivoCredentials>> asked, joined;
        startRefresh(asked);
        startRefresh(joined);
        refresher->answer(index++, c.answer);
        ASSERT_TRUE(asked && joined);
        EXPECT_FALSE(*asked);
        EXPECT_FALSE(*joined);
        // The flag is false when a session ends by itself and true after unauthorized().
        EXPECT_EQ(cubit.state(), AuthenticationState(UnauthorizedState{false}));
        EXPECT_FALSE(cubit.credentials());
        EXPECT_FALSE(cubit.tenantId());
    }
}

TEST_F(SessionTest, SignOutWinsOverARunningRefresh)
{
    clock->advance(std::chrono::minutes(5));
    std::optional<std::optional<KivoCredentials>> result;
    startRefresh(result);
    cubit.unauthorized();
    EXPECT_EQ(cubit.state(), AuthenticationState(UnauthorizedState{true}));
    refresher->answer(0, tokens(QStringLiteral("late"), QStringLiteral("r2"), 3600));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    // The late tokens must neither sign the user in again nor turn the flag back to false.
    EXPECT_EQ(cubit.state(), AuthenticationState(UnauthorizedState{true}));
}

TEST_F(SessionTest, ClosedSessionNeitherRefreshesNorEmits)
{
    clock->advance(std::chrono::minutes(5));
    std::optional<std::optional<KivoCredentials>> result;
    startRefresh(result);
    cubit.close();
    refresher->answer(0, tokens(QStringLiteral("late"), QStringLiteral("r2"), 3600));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    // Has to return at once: a new request would wait for an answer that nobody gives.
    EXPECT_FALSE(QCoro::waitFor(cubit.refreshKivoCredentials()));
}

} // namespace
} // namespace movra
