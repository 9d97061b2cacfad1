/*
 * Tests the sign-in page's state machines on scripted fakes, without a browser or network.
 * ScriptedFlow suspends each sign-in until finish() resumes it, and the resumed code runs before
 * finish() returns, so states can be checked on the next line. A fake clock drives the switch from
 * loading to waiting for the browser. The coordinator tests join the pieces: a finished flow leads
 * to the user, the remembered accounts, the practices and branches, and at last the session.
 */
#include "core/authentication/failures/authentication_failures.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "core/authentication/sign_in/sign_in_coordinator.h"
#include "core/authentication/previous_accounts/in_memory_secure_store.h"
#include "testing/fakes/fake_sign_in_readers.h"
#include "tests/core/authentication/fake_clock.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QCoroTask>

#include <coroutine>
#include <deque>

#include <gtest/gtest.h>

namespace movra {
namespace {

using auth::SignInOutcome;
using auth::test::FakeClock;

// A browser sign-in that ends when the test says so.
class ScriptedFlow final : public SignInFlow
{
public:
    // Shared between the suspended coroutine and `started`, so that the test can read the hint and
    // fill in the outcome from outside.
    struct Pending
    {
        QString hint;
        std::optional<SignInOutcome> outcome;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter
    {
        std::shared_ptr<Pending> pending;
        bool await_ready() const noexcept { return pending->outcome.has_value(); }
        // Keeps the handle and leaves the coroutine suspended; control returns to the cubit that
        // asked for the sign-in.
        void await_suspend(std::coroutine_handle<> handle) { pending->waiter = handle; }
        void await_resume() const noexcept {}
    };

    // The task starts eagerly and notes itself in `started` before it suspends, so a test finds
    // the flow there right after login().
    QCoro::Task<SignInOutcome> signIn(QString loginHint) override
    {
        auto pending = std::make_shared<Pending>();
        pending->hint = loginHint;
        started.push_back(pending);
        Awaiter awaiter{pending}; // named: GCC 12 destroys a braced co_await operand twice
        co_await awaiter;
        // Reached only with an outcome set, because finish() stores it before it resumes.
        co_return *pending->outcome;
    }

    // Counts only and leaves the pending flow open. A test can therefore let an outcome arrive
    // after the cancel and check that it is ignored; flows still open have to be ended with
    // finish().
    void cancel() override { ++cancels; }

    // `index` follows the order in which the flows were started, counted from 0. Everything that
    // the outcome sets off without suspending again has happened when this returns.
    void finish(size_t index, SignInOutcome outcome)
    {
        auto pending = started.at(index);
        pending->outcome = std::move(outcome);
        // Emptied before the resume, so that finishing a flow twice cannot resume the same
        // coroutine again.
        if (auto waiter = std::exchange(pending->waiter, nullptr)) {
            waiter.resume();
        }
    }

    std::vector<std::shared_ptr<Pending>> started;
    int cancels = 0;
};

// Ada Vet, and the tokens she was read with.
class FakeUsers final : public testing::FakeCurrentUserReader
{
public:
    FakeUsers()
    {
        // A standing answer for every read, until a test replaces it through the same member.
        onReadCurrentUser.returns(SignedInUser{UserId(QStringLiteral("u1")), QStringLiteral("vet@example.test"),
                                               QStringLiteral("Ada"), QStringLiteral("Vet")});
    }
    // One entry per read, in order; an empty list proves that the user was never asked for.
    QStringList tokens() const { return onReadCurrentUser.argumentList<0>(); }
};

// Only the access token varies, so tests tell sign-ins apart by following it into the user read or
// the session.
SignInOutcome signedIn(const QString& token)
{
    SignInOutcome outcome;
    outcome.kind = SignInOutcome::Kind::SignedIn;
    outcome.credentials.accessToken = token;
    outcome.credentials.refreshToken = QStringLiteral("r");
    outcome.credentials.expiration = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    return outcome;
}

// An outcome without tokens; `error` is the text that LoginCubit puts into its failure message.
SignInOutcome ended(SignInOutcome::Kind kind, const QString& error = {})
{
    SignInOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}

class LoginCubitTest : public ::testing::Test
{
protected:
    // Flow, users and clock are declared before `cubit`, which is built from them and destroyed
    // before them.
    std::shared_ptr<ScriptedFlow> flow = std::make_shared<ScriptedFlow>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    FakeClock clock;
    LoginCubit cubit{flow, users, clock};
};

TEST_F(LoginCubitTest, SecondPressWithinASecondIsIgnoredAndThenThePageWaitsForTheBrowser)
{
    cubit.login(QStringLiteral("a@example.test"));
    // Dropped, not queued: the only flow keeps the hint of the first press.
    cubit.login(QStringLiteral("b@example.test"));
    ASSERT_EQ(flow->started.size(), 1u);
    EXPECT_EQ(flow->started[0]->hint, QStringLiteral("a@example.test"));
    EXPECT_TRUE(std::holds_alternative<LoadingLoginState>(cubit.state()));

    // 999 + 1 milliseconds pin the switch to exactly one second after the press.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(std::holds_alternative<LoadingLoginState>(cubit.state()));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(std::holds_alternative<WaitingForBrowserLoginState>(cubit.state()));

    // The browser is still open; a new press starts a new flow, and the late
    // end of the first one no longer counts.
    cubit.login(QString());
    ASSERT_EQ(flow->started.size(), 2u);
    // This flow was replaced by the second press. Had its end been taken over, the page would be
    // back at the start while the new browser page is still open.
    flow->finish(0, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
    EXPECT_TRUE(std::holds_alternative<LoadingLoginState>(cubit.state()));
    flow->finish(1, signedIn(QStringLiteral("token-2")));
    ASSERT_TRUE(std::holds_alternative<UserAuthorizedLoginState>(cubit.state()));
    EXPECT_EQ(users->tokens(), QStringList{QStringLiteral("token-2")});
}

// Four flows are started in turn: 0 is cancelled while waiting, 1 within the first second, 2 times
// out, and 3 shows that a new sign-in may follow the failure.
TEST_F(LoginCubitTest, WaitingForTheBrowserCanBeCancelledAndEndsWithAFailureWhenNothingComes)
{
    // Cancelled while waiting: back to the start, the flow told, its late end ignored.
    cubit.cancelSignIn(); // nothing under way: nothing happens
    // With no sign-in under way the flow is not even told.
    EXPECT_EQ(flow->cancels, 0);
    cubit.login();
    clock.advance(LoginCubit::kResetDelay);
    ASSERT_TRUE(std::holds_alternative<WaitingForBrowserLoginState>(cubit.state()));
    cubit.cancelSignIn();
    EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(cubit.state()));
    EXPECT_EQ(flow->cancels, 1);
    // Even a successful outcome is discarded after the cancel, and its token is not used to read
    // the user.
    flow->finish(0, signedIn(QStringLiteral("late")));
    EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(cubit.state()));
    EXPECT_TRUE(users->tokens().isEmpty());

    // Cancelled within the first second as well.
    cubit.login();
    cubit.cancelSignIn();
    EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(cubit.state()));
    // The timer from login() must go as well, or it would later turn the start view into waiting
    // for the browser.
    EXPECT_EQ(clock.activeTimers(), 0);

    // The browser never came back: the page says the sign-in cannot go on.
    cubit.login();
    clock.advance(LoginCubit::kResetDelay);
    flow->finish(2, ended(SignInOutcome::Kind::TimedOut, QStringLiteral("No answer from the browser within 300 s")));
    ASSERT_TRUE(std::holds_alternative<FailureLoginState>(cubit.state()));
    const FailurePtr failure = std::get<FailureLoginState>(cubit.state()).failure;
    EXPECT_EQ(failure->code(), 401);
    // Timeouts carry this code, whereas the failed outcomes in OutcomesOfTheBrowserFlow keep the
    // default one.
    EXPECT_EQ(failure->errorCode(), QStringLiteral("error_StandardAzureB2CService"));
    // And a new sign-in may start at once.
    cubit.login();
    EXPECT_EQ(flow->started.size(), 4u);
    // The flows left open end, so that nothing waits for them when the test does.
    flow->finish(1, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
    flow->finish(3, ended(SignInOutcome::Kind::Cancelled, QStringLiteral("CANCELED")));
}

TEST_F(LoginCubitTest, FlowEndingWithinTheFirstSecondIsNotResetAfterwards)
{
    cubit.login();
    // Ends the flow before the one-second timer has fired.
    flow->finish(0, signedIn(QStringLiteral("t")));
    ASSERT_TRUE(std::holds_alternative<UserAuthorizedLoginState>(cubit.state()));
    const auto& state = std::get<UserAuthorizedLoginState>(cubit.state());
    EXPECT_EQ(state.user.email, QStringLiteral("vet@example.test"));
    EXPECT_EQ(state.credentials.accessToken, QStringLiteral("t"));
    // Far beyond the delay: a timer left running would by now have replaced the signed-in state
    // with waiting for the browser.
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(std::holds_alternative<UserAuthorizedLoginState>(cubit.state()));
    EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(LoginCubitTest, OutcomesOfTheBrowserFlow)
{
    // Cancelling and denied access are the user's own choice and lead back to the start without a
    // message. A failed flow shows its error behind a fixed prefix, so "No refresh token" becomes
    // "Authentication failure: No refresh token".
    const struct
    {
        const char* name;
        SignInOutcome outcome;
        const char* failure; // empty: back to the start view without a failure
    } cases[] = {
        {"cancelled", ended(SignInOutcome::Kind::Cancelled, "CANCELED: User canceled login"), ""},
        {"access denied", ended(SignInOutcome::Kind::AccessDenied), ""},
        {"no refresh token", ended(SignInOutcome::Kind::Failed, "No refresh token"),
         "Authentication failure: No refresh token"},
        {"platform", ended(SignInOutcome::Kind::Failed, "PlatformException"),
         "Authentication failure: PlatformException"},
        {"refused", ended(SignInOutcome::Kind::Failed, "Token endpoint refused: invalid_grant"),
         "Authentication failure: Token endpoint refused: invalid_grant"},
    };
    // Runs on through all cases, as ScriptedFlow keeps the flows that have ended.
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(std::chrono::seconds(1)); // leave any loading state
        cubit.login();
        flow->finish(index++, c.outcome);
        if (*c.failure == '\0') {
            EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(cubit.state()));
        } else {
            ASSERT_TRUE(std::holds_alternative<FailureLoginState>(cubit.state()));
            const FailurePtr failure = std::get<FailureLoginState>(cubit.state()).failure;
            EXPECT_EQ(failure->code(), 401);
            EXPECT_EQ(failure->message(), QString::fromLatin1(c.failure));
            EXPECT_EQ(failure->errorCode(), Failure::defaultErrorCode());
        }
        // None of these outcomes has tokens, so the user must not be read after any of them.
        EXPECT_TRUE(users->tokens().isEmpty());
    }
}

TEST_F(LoginCubitTest, UserReadFailureAndTenantChoice)
{
    const FailurePtr readFailure =
        makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(QStringLiteral("down")));
    // Replaces the standing answer from the FakeUsers constructor. The browser flow below
    // succeeds, so the failure can come only from reading the user.
    users->onReadCurrentUser.answers(Result<SignedInUser>::failure(readFailure));
    cubit.login();
    flow->finish(0, signedIn(QStringLiteral("t")));
    ASSERT_TRUE(std::holds_alternative<FailureLoginState>(cubit.state()));
    // The reader's failure is passed on as it is, without the prefix used for failures of the
    // flow.
    EXPECT_TRUE(sameFailure(std::get<FailureLoginState>(cubit.state()).failure, readFailure));

    // Choosing a tenant before the user is known signs the page out.
    const auth::Branch branch{BranchId(QStringLiteral("b1")), QStringLiteral("Main")};
    cubit.selectTenantBranch(branch, TenantId(QStringLiteral("t1")));
    EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(cubit.state()));

    // Only the identifier is filled: a user without email and names can still sign in.
    users->onReadCurrentUser.answers(
        Result<SignedInUser>::success(SignedInUser{UserId(QStringLiteral("u2")), {}, {}, {}}));
    cubit.login();
    flow->finish(1, signedIn(QStringLiteral("t2")));
    ASSERT_TRUE(std::holds_alternative<UserAuthorizedLoginState>(cubit.state()));
    cubit.selectTenantBranch(branch, TenantId(QStringLiteral("t1")));
    ASSERT_TRUE(std::holds_alternative<BranchSelectedLoginState>(cubit.state()));
    const auto& selected = std::get<BranchSelectedLoginState>(cubit.state());
    EXPECT_EQ(selected.tenantId, TenantId(QStringLiteral("t1")));
    EXPECT_EQ(selected.branch, branch);
    // The tokens come from the second sign-in and travel from the authorized state into the
    // selected one, where the session picks them up.
    EXPECT_EQ(selected.credentials.accessToken, QStringLiteral("t2"));

    cubit.logOut();
    EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(cubit.state()));
}

TEST_F(LoginCubitTest, NothingHappensAfterClose)
{
    cubit.login();
    // Closed while the page is still loading, with both the timer and the flow pending.
    cubit.close();
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_EQ(flow->cancels, 1) << "closing the page ends the waiting browser sign-in";
    flow->finish(0, signedIn(QStringLiteral("t")));
    // The state stays as it was at the close: neither the cancel nor the late outcome changes it.
    EXPECT_TRUE(std::holds_alternative<LoadingLoginState>(cubit.state()));
    EXPECT_TRUE(users->tokens().isEmpty());
}

// The practices in `ids`, each named after its identifier, with their `branches`; the branches
// of `failingTenant` fail. Every read notes itself in `calls`, in order.
class FakeTenantReader final : public testing::FakeTenantBranchReader
{
public:
    // The answers capture `this` and look up the members at each call, so a test can change
    // practices, branches or the failing tenant between two loads.
    FakeTenantReader()
    {
        onReadAllTenantsForCurrentUser.answersWith([this](const QString& accessToken) {
            calls.append(QStringLiteral("tenants ") + accessToken);
            return Result<QList<TenantId>>::success(ids);
        });
        onReadTenant.answersWith([this](const TenantId& tenantId, const QString& accessToken) {
            calls.append(QStringLiteral("tenant %1 %2").arg(tenantId.value(), accessToken));
            return Result<auth::Tenant>::success(
                auth::Tenant{tenantId, QStringLiteral("Practice ") + tenantId.value()});
        });
        // The token comes first among the arguments here, but the note puts the tenant first, so
        // that it reads like the "tenant" lines.
        onReadAllBranchesForTenant.answersWith([this](const QString& accessToken, const QString& tenantId) {
            calls.append(QStringLiteral("branches %1 %2").arg(tenantId, accessToken));
            // Checked after the note is written, so a failing read still appears in `calls`.
            if (tenantId == failingTenant) {
                return Result<QList<auth::Branch>>::failure(failure);
            }
            // A practice without an entry in `branches` gets an empty list, which counts as a
            // successful read.
            return Result<QList<auth::Branch>>::success(branches.value(tenantId));
        });
    }

    QList<TenantId> ids;
    QHash<QString, QList<auth::Branch>> branches;
    QString failingTenant;
    // One fixed object, so that a test can check that exactly this failure reached the state.
    FailurePtr failure = makeFailure<UnknownFailure>(std::make_shared<ExceptionError>(QStringLiteral("branch read")));
    QStringList calls;
};

auth::Branch branch(const char* id)
{
    return auth::Branch{BranchId(QString::fromLatin1(id)), QStringLiteral("Branch ") + QString::fromLatin1(id)};
}

// Names the practice as FakeTenantReader does, "t1" becoming "Practice t1", so that expected and
// loaded values compare equal.
auth::Tenant tenant(const char* id)
{
    return auth::Tenant{TenantId(QString::fromLatin1(id)), QStringLiteral("Practice ") + QString::fromLatin1(id)};
}

TEST(BranchCubit, OneTenantWithOneBranchIsChosenWithoutAsking)
{
    auto reader = std::make_shared<FakeTenantReader>();
    reader->ids = {TenantId(QStringLiteral("t1"))};
    reader->branches.insert(QStringLiteral("t1"), {branch("b1")});
    BranchCubit cubit(reader);
    QCoro::waitFor(cubit.loadTenants(QStringLiteral("tok")));
    // With one practice and one branch there is nothing to ask, so loading ends in the selected
    // state directly.
    ASSERT_TRUE(std::holds_alternative<TenantBranchSelectedState>(cubit.state()));
    EXPECT_EQ(std::get<TenantBranchSelectedState>(cubit.state()).tenant, tenant("t1"));
    EXPECT_EQ(std::get<TenantBranchSelectedState>(cubit.state()).branch, branch("b1"));
    EXPECT_EQ(reader->calls, (QStringList{"tenants tok", "tenant t1 tok", "branches t1 tok"}));
}

TEST(BranchCubit, ReadsInOrderAndStopsAtTheFirstFailure)
{
    auto reader = std::make_shared<FakeTenantReader>();
    reader->ids = {TenantId(QStringLiteral("t1")), TenantId(QStringLiteral("t2")), TenantId(QStringLiteral("t3"))};
    reader->branches.insert(QStringLiteral("t1"), {branch("b1")});
    // The second of three, so that the test sees both what still runs before the failure and what
    // is left out after it.
    reader->failingTenant = QStringLiteral("t2");
    BranchCubit cubit(reader);
    QCoro::waitFor(cubit.loadTenants(QStringLiteral("tok")));
    ASSERT_TRUE(std::holds_alternative<FailureBranchState>(cubit.state()));
    EXPECT_TRUE(sameFailure(std::get<FailureBranchState>(cubit.state()).failure, reader->failure));
    // All practices are read first, then the branches in the same order. The branches of t3 are
    // missing from the list because t2 ended the load.
    EXPECT_EQ(reader->calls, (QStringList{"tenants tok", "tenant t1 tok", "tenant t2 tok", "tenant t3 tok",
                                          "branches t1 tok", "branches t2 tok"}));

    reader->failingTenant.clear();
    reader->branches.insert(QStringLiteral("t2"), {branch("b2"), branch("b3")});
    // The same cubit loads again, so an earlier failure does not block it.
    QCoro::waitFor(cubit.loadTenants(QStringLiteral("tok")));
    ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(cubit.state()));
    const auth::TenantBranches& loaded = std::get<TenantsLoadedState>(cubit.state()).tenants;
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].first, tenant("t1"));
    EXPECT_EQ(loaded[1].second, (QList<auth::Branch>{branch("b2"), branch("b3")}));
    // t3 has no branches, yet it stays in the list at its place.
    EXPECT_TRUE(loaded[2].second.isEmpty());
}

TEST(BranchSelectionModel, OneTenantWithSeveralBranches)
{
    // The only practice is preselected and locked, while three branches leave that choice to the
    // user.
    BranchSelectionModel model({{tenant("t1"), {branch("b1"), branch("b2"), branch("b3")}}});
    EXPECT_EQ(model.chosenTenant(), tenant("t1"));
    EXPECT_FALSE(model.canChooseTenant());
    EXPECT_TRUE(model.canChooseBranch());
    EXPECT_FALSE(model.chosenBranch().has_value());
    EXPECT_FALSE(model.canLogIn());
    model.chooseBranch(branch("b2"));
    EXPECT_TRUE(model.canLogIn());
}

TEST(BranchSelectionModel, TwoTenants)
{
    // With two practices nothing is preselected, and no branch can be chosen until the practice is
    // known.
    BranchSelectionModel model({{tenant("t1"), {branch("b1")}}, {tenant("t2"), {branch("b2"), branch("b3")}}});
    EXPECT_EQ(model.tenants(), (QList<auth::Tenant>{tenant("t1"), tenant("t2")}));
    EXPECT_TRUE(model.canChooseTenant());
    EXPECT_FALSE(model.chosenTenant().has_value());
    EXPECT_FALSE(model.canChooseBranch());
    EXPECT_FALSE(model.canLogIn());

    model.chooseTenant(tenant("t1")); // a single branch is preselected and locked
    EXPECT_EQ(model.chosenBranch(), branch("b1"));
    EXPECT_FALSE(model.canChooseBranch());
    EXPECT_TRUE(model.canLogIn());

    model.chooseTenant(tenant("t2")); // another tenant clears the branch
    EXPECT_FALSE(model.chosenBranch().has_value());
    // The offered branches follow the chosen practice: b2 and b3 now, no longer b1.
    EXPECT_EQ(model.branches().size(), 2);
    EXPECT_TRUE(model.canChooseBranch());
    EXPECT_FALSE(model.canLogIn());

    // Taking the practice back empties the branch list too, so no login is possible with a branch
    // left over from t2.
    model.chooseTenant(std::nullopt);
    EXPECT_TRUE(model.branches().isEmpty());
    EXPECT_FALSE(model.canLogIn());
}

// Fills the session's refresher slot in tests that need no refresh. Were one requested, it would
// be refused at once instead of waiting for an answer.
class NeverRefreshes final : public TokenRefresher
{
public:
    QCoro::Task<auth::TokenResult> refresh(QUrl, QString, QStringList) override
    {
        co_return auth::TokenError{auth::TokenError::Kind::Refused, QStringLiteral("unexpected")};
    }
};

class SignInCoordinatorTest : public ::testing::Test
{
protected:
    // Fills the hooks before start() hands them to the coordinator; they only record, so a test
    // can check what was reported and how often.
    SignInCoordinatorTest()
    {
        hooks.userAuthorized = [this](const QString& token) { userTokens.append(token); };
        hooks.sessionStarted = [this] { ++sessionsStarted; };
        hooks.showFailure = [this](const FailurePtr& failure, std::function<void()> onClosed) {
            shown.append(failure);
            // Keeps the callback instead of calling it, so the test decides when the user closes
            // the box.
            closeBox = std::move(onClosed);
        };
    }

    // Practices, branches and store failures have to be set up before this call, because the whole
    // chain up to the session or the open choice runs inside finish(). The coordinator is created
    // first so that it sees the login states from the beginning.
    void start()
    {
        coordinator = std::make_unique<SignInCoordinator>(login, previousUsers, branches, session, hooks);
        login.login();
        flow->finish(0, signedIn(QStringLiteral("fresh")));
    }

    std::shared_ptr<ScriptedFlow> flow = std::make_shared<ScriptedFlow>();
    std::shared_ptr<FakeUsers> users = std::make_shared<FakeUsers>();
    std::shared_ptr<FakeTenantReader> tenants = std::make_shared<FakeTenantReader>();
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    FakeClock clock;
    LoginCubit login{flow, users, clock};
    // The real repository and data source on top of the in-memory store, so a test can read what
    // was saved or make the store fail.
    PreviousUsersCubit previousUsers{
        std::make_shared<LocalUserRepositorySecureStorage>(std::make_shared<UserDataSourceSecureStorage>(store))};
    BranchCubit branches{tenants};
    // Has a clock of its own; advancing `clock` moves the login page but does not age the
    // session's token.
    AuthenticationCubit session{std::make_shared<NeverRefreshes>(), std::make_shared<FakeClock>()};
    SignInCoordinator::Hooks hooks;
    // Empty until start(). Declared after the cubits it connects, so it is destroyed before them.
    std::unique_ptr<SignInCoordinator> coordinator;
    QStringList userTokens;
    int sessionsStarted = 0;
    QList<FailurePtr> shown;
    std::function<void()> closeBox;
};

TEST_F(SignInCoordinatorTest, UserIsRememberedThenTheOnlyBranchStartsTheSession)
{
    tenants->ids = {TenantId(QStringLiteral("t1"))};
    tenants->branches.insert(QStringLiteral("t1"), {branch("b1")});
    start();
    // The hook fires once, with the token the user was read with.
    EXPECT_EQ(userTokens, QStringList{QStringLiteral("fresh")});
    ASSERT_TRUE(store->entry(QStringLiteral("user")).has_value());
    // Looks only for the email within the stored text, so the test does not depend on the storage
    // format.
    EXPECT_TRUE(store->entry(QStringLiteral("user"))->contains(QStringLiteral("vet@example.test")));
    ASSERT_TRUE(std::holds_alternative<AuthorizedState>(session.state()));
    const auto& authorized = std::get<AuthorizedState>(session.state());
    EXPECT_EQ(authorized.tenantId, TenantId(QStringLiteral("t1")));
    EXPECT_EQ(authorized.branchId, BranchId(QStringLiteral("b1")));
    EXPECT_EQ(authorized.credentials.accessToken, QStringLiteral("fresh"));
    EXPECT_EQ(sessionsStarted, 1);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SignInCoordinatorTest, SeveralBranchesWaitForTheChoiceAndAStoreFailureDoesNotStopIt)
{
    // Set before start(), so that remembering the user fails during the sign-in itself.
    store->setFailing(true);
    tenants->ids = {TenantId(QStringLiteral("t1"))};
    tenants->branches.insert(QStringLiteral("t1"), {branch("b1"), branch("b2")});
    start();
    ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(branches.state()));
    EXPECT_TRUE(std::holds_alternative<PreviousUsersFailureState>(previousUsers.state()));
    // Nothing may start the session before the user has picked one of the two branches.
    EXPECT_TRUE(std::holds_alternative<UnauthorizedState>(session.state()));

    // The choice is given to the login cubit alone; the coordinator carries it on into the
    // session.
    login.selectTenantBranch(branch("b2"), TenantId(QStringLiteral("t1")));
    ASSERT_TRUE(std::holds_alternative<AuthorizedState>(session.state()));
    EXPECT_EQ(std::get<AuthorizedState>(session.state()).branchId, BranchId(QStringLiteral("b2")));
}

TEST_F(SignInCoordinatorTest, FailedBranchReadShowsTheErrorThenReturnsToTheStart)
{
    tenants->ids = {TenantId(QStringLiteral("t1")), TenantId(QStringLiteral("t2"))};
    // One failing practice is enough: t1 can be read, but no partial list is offered.
    tenants->failingTenant = QStringLiteral("t2");
    start();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(sameFailure(shown.first(), tenants->failure));
    // The page keeps its state behind the open box, and only the stored callback sends it back.
    EXPECT_TRUE(std::holds_alternative<UserAuthorizedLoginState>(login.state())) << "back only once the box is closed";
    ASSERT_TRUE(closeBox);
    closeBox();
    EXPECT_TRUE(std::holds_alternative<UnauthorizedLoginState>(login.state()));
    // The flag is true here, as after an explicit sign-out, and not false as for a session that
    // ended by itself.
    EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{true}));
    EXPECT_EQ(sessionsStarted, 0);
}

} // namespace
} // namespace movra
