// The change stream of a signed-in application through a backend outage: the backend goes away,
// the stream is registered again on its schedule, the disconnect alert comes from the third
// failed attempt, and once the backend is back the next attempt connects and the alert goes.
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/identifiers/client_id.h"
#include "tests/support/qt_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace movra {
namespace {

// The outage runs through several reconnection attempts: a longer wait than the tests' usual.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    return testing::waitUntil(condition, timeoutMs);
}

// The reconnection waits pass by hand while the backend is away; once it is back they pass in
// real time, as in the application, so that gRPC's own connection back-off has run its course
// as it would have in the field.
class OutageDelay final : public AsyncDelay
{
public:
    QCoro::Task<> wait(std::chrono::milliseconds duration) override
    {
        if (m_real) {
            return m_realDelay.wait(duration);
        }
        return m_manual.wait(duration);
    }
    testing::ManualAsyncDelay& manual() { return m_manual; }
    void goReal() { m_real = true; }

private:
    bool m_real = false;
    testing::ManualAsyncDelay m_manual;
    QtAsyncDelay m_realDelay;
};

std::string confirmation()
{
    UpdateStreamResponse response;
    response.set_is_connection_confirmation(true);
    return response.SerializeAsString();
}

TEST(BackendOutage, TheChangeStreamReconnectsAndTheDisconnectAlertComesAndGoes)
{
    fake::FakeTulmBackend backend;
    std::string error;
    const fake::FakeBackendOptions first{MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0};
    ASSERT_TRUE(backend.start(first, &error)) << error;
    const int port = backend.port();
    backend.setStreamGreeting({confirmation()});
    const GrpcConfig config{QStringLiteral("127.0.0.1"), port, true, QStringLiteral(MOVRA_TEST_CA_FILE)};

    const StreamServiceDataSourceTulmApi streamSource{config};
    const auto streams = std::make_shared<ChangeStreamRepositoryTulmApi>(
        streamSource,
        std::make_shared<ChangeStreamTransformer>(std::make_shared<SystemMicrosecondClock>(),
                                                  ClientId::instance().value()),
        ChangeStreamEntityCaches{});
    const auto delay = std::make_shared<OutageDelay>();
    ChangeStreamBloc bloc(
        streams, ChangeStreamBloc::applicationStreamTypes(), [] { return true; }, delay);

    bloc.add(ChangeStreamStart{});
    ASSERT_TRUE(waitUntil([&] { return backend.openStreamCount() == 1 && !bloc.state().isReconnecting; }));

    // The backend goes away: the stream fails and waits for its first attempt, no alert yet.
    backend.stop();
    ASSERT_TRUE(waitUntil([&] { return bloc.state().reconnectAttempts == 1; }));
    EXPECT_TRUE(bloc.state().isReconnecting);
    EXPECT_FALSE(bloc.state().showsDisconnectAlert());

    // Each attempt fails while the backend is away; from the third on the alert covers the page.
    for (int attempt = 1; attempt < ChangeStreamState::kAlertFromAttempt; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return delay->manual().pending() == 1; })) << attempt;
        delay->manual().advance(ChangeStreamBloc::reconnectWait(attempt));
        ASSERT_TRUE(waitUntil([&] { return bloc.state().reconnectAttempts == attempt + 1; })) << attempt;
    }
    EXPECT_TRUE(bloc.state().showsDisconnectAlert());
    EXPECT_FALSE(bloc.state().isReconnectLimitReached());

    // The backend is back on its address: the next attempt connects and the alert goes.
    fake::FakeBackendOptions again = first;
    again.port = port;
    ASSERT_TRUE(backend.start(again, &error)) << error;
    backend.setStreamGreeting({confirmation()});
    delay->goReal();
    ASSERT_TRUE(waitUntil([&] { return delay->manual().pending() == 1; }));
    delay->manual().advance(ChangeStreamBloc::reconnectWait(ChangeStreamState::kAlertFromAttempt));
    ASSERT_TRUE(waitUntil([&] { return !bloc.state().isReconnecting; }, 60000))
        << "attempts " << bloc.state().reconnectAttempts;
    EXPECT_FALSE(bloc.state().showsDisconnectAlert());
    EXPECT_EQ(bloc.state().reconnectAttempts, 0);
    EXPECT_EQ(backend.openStreamCount(), 1);

    bloc.close();
    EXPECT_TRUE(waitUntil([&] { return backend.openStreamCount() == 0; }));
}

// A save while the backend is away fails with a clear failure and keeps the customer for the
// next try; once the backend is back the same save goes through, and the customer exists once.
TEST(BackendOutage, ASaveDuringTheOutageFailsAndTheSameSaveAfterwardsCreatesOneCustomer)
{
    fake::FakeTulmBackend backend;
    std::string error;
    const fake::FakeBackendOptions first{MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0};
    ASSERT_TRUE(backend.start(first, &error)) << error;
    const auto store = fake::installSeed(backend);
    const int port = backend.port();
    const GrpcConfig config{QStringLiteral("127.0.0.1"), port, true, QStringLiteral(MOVRA_TEST_CA_FILE)};
    const PatientOwnerDataSourceTulmApi source{config};
    const PatientOwnerRepositoryTulmApi customers{
        source, std::make_shared<CacheDataSourceInMemory<PatientOwner>>(std::make_shared<SystemMicrosecondClock>())};
    const PatientOwnerPtr typed =
        PatientOwner::build({.isPerson = true,
                             .salutationApiValue = 2,
                             .firstName = QStringLiteral("Alex"),
                             .lastName = QStringLiteral("Ausfall"),
                             .country = CountryReference(QString::fromLatin1(fake::seed::kCountryGermany))});
    constexpr char kCreate[] = "/PatientOwnerService/CreatePatientOwner";

    backend.stop();
    const auto duringOutage = QCoro::waitFor(customers.create(typed));
    ASSERT_TRUE(duringOutage.isFailure());
    EXPECT_FALSE(duringOutage.failure()->message().isEmpty());
    EXPECT_EQ(typed->lastName(), QStringLiteral("Ausfall")) << "the typed customer is kept for the next try";
    EXPECT_TRUE(backend.calls(kCreate).empty());

    fake::FakeBackendOptions again = first;
    again.port = port;
    ASSERT_TRUE(backend.start(again, &error)) << error;
    // The user saves again until it goes through: the channel may still be backing off from the
    // outage for a moment, and a save that does not reach the backend creates nothing.
    // The tries come at a user's pace, not as a tight loop.
    std::optional<PatientOwnerId> created;
    int tries = 0;
    QElapsedTimer sinceLastTry;
    ASSERT_TRUE(waitUntil([&] {
        if (sinceLastTry.isValid() && sinceLastTry.elapsed() < 100) {
            return false;
        }
        sinceLastTry.start();
        ++tries;
        const auto result = QCoro::waitFor(customers.create(typed));
        if (result.isSuccess()) {
            created = result.data();
        }
        return created.has_value();
    }));
    EXPECT_EQ(backend.calls(kCreate).size(), 1u) << "saved once, no duplicate, after " << tries << " tries";
    const auto read = QCoro::waitFor(customers.read(*created));
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.data()->lastName(), QStringLiteral("Ausfall"));
}

} // namespace
} // namespace movra
