/*
 * Runs the real session, change stream bloc, repositories and gRPC data sources against a fake
 * backend in the same process. A session step starts or stops the bloc, the bloc registers a
 * stream at the backend, and a change made there comes back as an event that evicts the cached
 * customer, so the next read fetches it again. Bloc state follows a session step at once, while
 * whatever crosses the network is awaited with waitUntil. One test needs no backend and checks
 * only the rule for which session steps change the data shown.
 */
#include "core/authentication/session/authentication_cubit.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_session_link.h"
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/identifiers/client_id.h"
#include "tests/core/repositories/patient_owner/another_client.h"
#include "tests/support/qt_wait.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace movra {
namespace {

using testing::waitUntil;

// The session's tokens are never refreshed here: they expire in a day.
class NoRefresh final : public TokenRefresher
{
public:
    // Refuses each request, so a test that did trigger a refresh could not quietly go on with new
    // tokens.
    QCoro::Task<auth::TokenResult> refresh(QUrl, QString, QStringList) override
    {
        co_return auth::TokenError{auth::TokenError::Kind::Refused, QStringLiteral("not in this test")};
    }
};

// The application's side, wired as the application wires it, against the seeded backend: the
// customer cache shared by the customer repository and the stream, a session and the stream's
// state holder, which only the session starts.
struct SeededWiring
{
    // The order of these members is part of the wiring. The backend comes first, so it is
    // destroyed last, after everything that talks to it.
    fake::FakeTulmBackend backend;
    std::string error;
    // Starting inside the initialiser makes the port known before `config` reads it below. A
    // failure cannot stop construction, so each test asserts `started` first; `error` is declared
    // above because start() writes into it.
    bool started = backend.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error);
    std::shared_ptr<fake::FakeStore> store = fake::installSeed(backend);
    GrpcConfig config{QStringLiteral("127.0.0.1"), backend.port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};
    std::shared_ptr<SystemMicrosecondClock> clock = std::make_shared<SystemMicrosecondClock>();
    // The repository fills this cache on reads and the stream evicts from it. With two separate
    // caches an event would leave the repository's stale entry in place.
    std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> owners =
        std::make_shared<CacheDataSourceInMemory<PatientOwner>>(clock);
    PatientOwnerDataSourceTulmApi ownerSource{config};
    PatientOwnerRepositoryTulmApi customers{ownerSource, owners};
    StreamServiceDataSourceTulmApi streamSource{config};
    // customerCaches() runs during this initialisation and copies `owners`, which therefore has to
    // be declared earlier.
    std::shared_ptr<ChangeStreamRepositoryTulmApi> streams = std::make_shared<ChangeStreamRepositoryTulmApi>(
        streamSource, std::make_shared<ChangeStreamTransformer>(clock, ClientId::instance().value()), customerCaches());
    AuthenticationCubit session{std::make_shared<NoRefresh>(), std::make_shared<SystemClock>()};
    // Declared last, so it is destroyed before the session and the repository it was built from.
    ChangeStreamBloc bloc{streams, ChangeStreamBloc::applicationStreamTypes(), sessionCheckOf(session)};

    // Closes the bloc while all members still exist, also when a failed ASSERT leaves the test
    // early.
    ~SeededWiring() { bloc.close(); }

    ChangeStreamEntityCaches customerCaches() const
    {
        ChangeStreamEntityCaches caches;
        caches.patientOwners = owners;
        return caches;
    }

    // Tokens that are valid for a day: nothing is refreshed during the test.
    static KivoCredentials dayLongCredentials()
    {
        KivoCredentials credentials;
        credentials.accessToken = QStringLiteral("access");
        credentials.refreshToken = QStringLiteral("refresh");
        credentials.expiration = QDateTime::currentDateTimeUtc().addDays(1);
        return credentials;
    }
};

TEST(ChangeStreamEndToEndTest, AnotherClientsChangeReachesTheSignedInApplication)
{
    SeededWiring wiring;
    ASSERT_TRUE(wiring.started) << wiring.error;
    // std::tie yields references, so these names are the wiring's own objects and not copies.
    auto [backend, customers, owners, session, bloc, config, clock] = std::tie(
        wiring.backend, wiring.customers, wiring.owners, wiring.session, wiring.bloc, wiring.config, wiring.clock);
    // Linked before the sign-in, so that the sign-in itself is what starts the bloc.
    followSession(session, bloc);

    session.authorized(BranchId(QStringLiteral("branch")), SeededWiring::dayLongCredentials(),
                       TenantId(QStringLiteral("tenant")));
    ASSERT_TRUE(bloc.state().isStarted);
    ASSERT_TRUE(waitUntil([&] { return backend.openStreamCount() == 1; }));

    // This read puts the customer into the cache, which gives the event something to evict, and
    // supplies the entity that the other client renames.
    const PatientOwnerId id(QString::fromLatin1(fake::seed::kOwnerJonasWeber));
    const auto before = QCoro::waitFor(customers.read(id));
    ASSERT_TRUE(before.isSuccess());
    ASSERT_NE(owners->getItem(id.value()), nullptr);

    // Another client changes the customer.
    ASSERT_TRUE(testing::renameAsAnotherClient(config, clock, *before.data(), QStringLiteral("Weber-Krause")));

    // What a customer page asks of the state.
    const ChangeEventFilter ofThisCustomer{id.value(), ChangeEventFilter::typeOf<PatientOwnerId>(), ChangeType::updated,
                                           ChangedBy::otherClient};
    // Eviction comes before publication, so once the state shows the event the cache can be
    // checked without another wait.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().isChangeEvent(ofThisCustomer); }));
    EXPECT_EQ(owners->getItem(id.value()), nullptr) << "the stale entry is gone";
    // With the entry evicted, this read has to go to the backend, which returns the new last name.
    const auto after = QCoro::waitFor(customers.read(id));
    ASSERT_TRUE(after.isSuccess());
    EXPECT_EQ(after.data()->lastName(), QStringLiteral("Weber-Krause"));

    // Signing out ends the stream at the backend too.
    session.unauthorized();
    EXPECT_EQ(bloc.state(), ChangeStreamState::initial());
    EXPECT_TRUE(waitUntil([&] { return backend.openStreamCount() == 0; }));
    // The wiring's destructor closes the bloc again, so close() has to accept a second call.
    bloc.close();
}

// Whose data may be shown changes with a sign-in, a sign-out, another practice, branch or
// account; a token refresh changes nothing.
TEST(SessionDataTest, EveryStepButARefreshChangesWhoseDataMayBeShown)
{
    KivoCredentials tokens;
    tokens.accessToken = QStringLiteral("access-1");
    tokens.refreshToken = QStringLiteral("refresh-1");
    tokens.tokenEndpoint = QStringLiteral("https://login.example/token");
    tokens.scopes = {QStringLiteral("client"), QStringLiteral("offline_access")};
    // A refresh replaces both tokens and the expiration but keeps the endpoint and scopes, so none
    // of the replaced fields may count as a change of account.
    KivoCredentials refreshed = tokens;
    refreshed.accessToken = QStringLiteral("access-2");
    refreshed.refreshToken = QStringLiteral("refresh-2");
    refreshed.expiration = QDateTime::currentDateTimeUtc().addSecs(3600);
    // Differs from `tokens` in the endpoint alone, which is enough to count as another account.
    KivoCredentials otherAccount = tokens;
    otherAccount.tokenEndpoint = QStringLiteral("https://login.other.example/token");
    const TenantId stadtpark(QStringLiteral("stadtpark"));
    const BranchId main(QStringLiteral("main"));
    const AuthenticationState signedIn = AuthorizedState{tokens, stadtpark, main, std::nullopt};
    // Each row is one transition. The flag in UnauthorizedState makes no difference: going from
    // the default to `true` stays signed out and changes nothing.
    const struct
    {
        const char* step;
        AuthenticationState from;
        AuthenticationState to;
        bool changes;
    } cases[] = {
        {"sign-in", UnauthorizedState{}, signedIn, true},
        {"sign-in after a sign-out", UnauthorizedState{true}, signedIn, true},
        {"sign-out", signedIn, UnauthorizedState{true}, true},
        {"refresh failed", signedIn, UnauthorizedState{false}, true},
        {"token refresh", signedIn, AuthorizedState{refreshed, stadtpark, main, std::nullopt}, false},
        {"other branch", signedIn, AuthorizedState{tokens, stadtpark, BranchId(QStringLiteral("north")), std::nullopt},
         true},
        {"other practice", signedIn, AuthorizedState{tokens, TenantId(QStringLiteral("farm")), main, std::nullopt},
         true},
        {"practice dropped", signedIn, AuthorizedState{tokens, std::nullopt, main, std::nullopt}, true},
        {"other account", signedIn, AuthorizedState{otherAccount, stadtpark, main, std::nullopt}, true},
        {"still signed out", UnauthorizedState{}, UnauthorizedState{true}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(changesSessionData(c.from, c.to), c.changes) << c.step;
    }
}

// The application's wiring: the customer read in one session is gone when the session ends, and
// again when the branch changes, but a refresh keeps it.
TEST(ChangeStreamEndToEndTest, WhatASessionReadIsEmptiedWhenItEndsOrTheBranchChanges)
{
    SeededWiring wiring;
    ASSERT_TRUE(wiring.started) << wiring.error;
    auto [customers, owners, session, bloc] = std::tie(wiring.customers, wiring.owners, wiring.session, wiring.bloc);
    // Counts how often the link asks for the session's data to be dropped: 1 after the sign-in,
    // still 1 after the refresh, 2 after the branch change, 3 after the sign-out.
    int clears = 0;
    followSession(session, bloc, [&] {
        ++clears;
        owners->clearCache();
    });

    KivoCredentials credentials = SeededWiring::dayLongCredentials();
    // Captures `credentials` by reference, so a token changed later is used by the next call.
    const auto signIn = [&](const QString& branch) {
        session.authorized(BranchId(branch), credentials,
                           TenantId(QString::fromLatin1(fake::seed::kPracticeStadtpark)));
    };
    const PatientOwnerId id(QString::fromLatin1(fake::seed::kOwnerJonasWeber));
    const auto readCustomer = [&] {
        ASSERT_TRUE(QCoro::waitFor(customers.read(id)).isSuccess());
        ASSERT_NE(owners->getItem(id.value()), nullptr);
    };

    signIn(QStringLiteral("main"));
    EXPECT_EQ(clears, 1);
    readCustomer();
    credentials.accessToken = QStringLiteral("access-refreshed");
    signIn(QStringLiteral("main")); // what a refresh emits
    EXPECT_EQ(clears, 1);
    EXPECT_NE(owners->getItem(id.value()), nullptr) << "a refresh keeps what was read";
    signIn(QStringLiteral("north"));
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(owners->getItem(id.value()), nullptr) << "another branch reads again";
    // Fills the cache again; otherwise the check after the sign-out would pass on an already empty
    // cache.
    readCustomer();
    session.unauthorized();
    EXPECT_EQ(clears, 3);
    EXPECT_EQ(owners->getItem(id.value()), nullptr) << "nothing of the ended session stays";
    bloc.close();
}

TEST(ChangeStreamEndToEndTest, AStreamEndedByTheBackendIsRegisteredAgain)
{
    fake::FakeTulmBackend backend;
    std::string error;
    ASSERT_TRUE(backend.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) << error;
    const GrpcConfig config{QStringLiteral("127.0.0.1"), backend.port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};
    const auto clock = std::make_shared<SystemMicrosecondClock>();
    const StreamServiceDataSourceTulmApi streamSource{config};
    // No entity is read here, so the stream gets no caches to evict from.
    const auto streams = std::make_shared<ChangeStreamRepositoryTulmApi>(
        streamSource, std::make_shared<ChangeStreamTransformer>(clock, ClientId::instance().value()),
        ChangeStreamEntityCaches{});
    // There is no session in this test, so the check that guards each registration is answered
    // with true.
    ChangeStreamBloc bloc(streams, ChangeStreamBloc::applicationStreamTypes(), [] { return true; });

    bloc.add(ChangeStreamStart{});
    ASSERT_TRUE(waitUntil([&] { return backend.openStreamCount() == 1; }));
    backend.endStreams(grpc::StatusCode::UNAVAILABLE, "going away");
    ASSERT_TRUE(waitUntil([&] { return bloc.state().reconnectAttempts == 1; }));
    EXPECT_TRUE(bloc.state().isReconnecting);
    ASSERT_NE(bloc.state().failure, nullptr);
    // The first attempt comes after two seconds.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Two calls prove that a second registration was made, and one open stream that it is
            // being served. The limit of 10000 ms leaves room for the two-second wait before it.
            return backend.calls("/StreamService/RegisterUpdateStreams").size() == 2u && backend.openStreamCount() == 1;
        },
        10000));
    bloc.close();
    EXPECT_TRUE(waitUntil([&] { return backend.openStreamCount() == 0; }));
}

} // namespace
} // namespace movra
