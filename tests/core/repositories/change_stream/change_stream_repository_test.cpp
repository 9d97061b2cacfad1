/*
 * Runs the change-stream repository against a fake gRPC backend inside the test process, from the
 * registration call down to the listener callbacks. A typical test registers some kinds, attaches
 * Recorder listeners, waits until the backend reports an open stream, and then pushes messages or
 * ends the call from the backend side. Deliveries reach the listeners through the Qt event loop,
 * so what a Recorder holds only changes while a test lets that loop run. The backend and the data
 * source are shared by the whole suite, so the streams of one test must be closed before the next
 * one begins.
 */
#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tulm_api/data_sources/server_stream.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/failures/api_stream_failure.h"
#include "tests/core/repositories/change_stream/stream_updates.h"
#include "tulm_api/identifiers/client_id.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tests/support/qt_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace movra {
namespace {

using fake::FakeTulmBackend;

using testing::waitUntil;

// Lets queued deliveries run, so a test can tell that nothing more arrives.
void drainEvents()
{
    // Twenty rounds with a 2 ms sleep each take at least 40 ms. The sleep gives other threads time
    // to queue more deliveries for the next round to pick up.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// Gives the in-memory caches a value type to hold; the tests compare the caches by pointer and
// never store an entity.
struct Entity
{
    QString name;
};

// Everything one listener saw.
struct Recorder
{
    std::vector<ChangeEvent> events;
    std::vector<FailurePtr> failures;
    std::vector<ErrorPtr> errors;
    // A counter and not a flag, so that a second end notification would show up as 2.
    int done = 0;

    // The callbacks capture this, so a Recorder must stay where it is and outlive the subscription
    // returned here. The tests declare the recorder first, which makes the subscription go away
    // before it.
    ChangeStreamSubscription listenTo(ChangeEventStream& stream)
    {
        return stream.listen(
            [this](const Result<ChangeEvent>& item) {
                item.when([this](const ChangeEvent& event) { events.push_back(event); },
                          [this](const FailurePtr& failure) { failures.push_back(failure); });
            },
            [this](const ErrorPtr& error) { errors.push_back(error); }, [this] { ++done; });
    }
};

// The static backend and data source live as long as the suite, while gtest builds a new fixture
// object for each test and with it a fresh clock, set of caches and repository.
class ChangeStreamRepositoryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        backend = new FakeTulmBackend();
        std::string error;
        ASSERT_TRUE(backend->start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) << error;
        // Can only be built once the backend has started, because it takes the port from
        // backend->port().
        dataSource = new StreamServiceDataSourceTulmApi(
            GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)});
    }
    static void TearDownTestSuite()
    {
        // The client goes first, while the server it talks to still exists.
        delete dataSource;
        dataSource = nullptr;
        delete backend;
        backend = nullptr;
    }
    void SetUp() override
    {
        backend->clearCalls();
        // A stream of the previous test may still be closing on the server. If it were counted, a
        // wait for openStreamCount() == 1 could succeed before this test's own stream is open.
        ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 0; })) << "a stream of an earlier test";
    }

    // Each field gets its own instance, so a test can tell by pointer which cache a kind was
    // given. They all run on the fixture's clock.
    ChangeStreamEntityCaches entityCaches()
    {
        ChangeStreamEntityCaches caches;
        caches.patientOwners = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        caches.patients = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        caches.boxes = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        caches.medicalCases = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        caches.labDevices = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        caches.users = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        caches.currentTenant = std::make_shared<CacheDataSourceInMemory<Entity>>(clock);
        return caches;
    }


    static inline FakeTulmBackend* backend = nullptr;
    static inline StreamServiceDataSourceTulmApi* dataSource = nullptr;
    // Has to stand above repository: members are initialized in declaration order, and the
    // initializer of repository reads the clock, also through entityCaches().
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
    const QString ownClient = ClientId::instance().value();
    // The transformer gets the same identifier as ownClient, so a pushed message that carries
    // ownClient counts as this client's change.
    ChangeStreamRepositoryTulmApi repository{
        *dataSource, std::make_shared<ChangeStreamTransformer>(clock, ClientId::instance().value()), entityCaches()};
};

// The order matters, as the registration test expects the request to list the kinds in this
// sequence. tenant and partnerUser are left out here and registered separately in that test.
const QList<StreamType> kApplicationKinds = {
    StreamType::patientOwner, StreamType::patientAnimal,    StreamType::patientLivestock,
    StreamType::medicalCase,  StreamType::medicalTreatment, StreamType::box,
    StreamType::labDevice,    StreamType::tenantUser,       StreamType::currentTenant,
};

TEST_F(ChangeStreamRepositoryTest, RegistersTheKindsInOrderAndReturnsTheirCaches)
{
    ChangeStreamAndCache registration = repository.registerChangeStreams(kApplicationKinds);
    // Nothing listens in this test, so the open stream shows that registering alone starts the
    // server call.
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));

    const auto calls = backend->calls("/StreamService/RegisterUpdateStreams");
    ASSERT_EQ(calls.size(), 1u);
    const auto request = calls.front().requestAs<RegisterUpdateStreamsRequest>();
    const std::vector<int> sent(request.register_for_stream_types().begin(), request.register_for_stream_types().end());
    // The wire numbers in the order of kApplicationKinds: patientOwner is 3, the two animal kinds
    // 10 and 11, medicalCase 1, medicalTreatment 0, then box 6, labDevice 5, tenantUser 7 and
    // currentTenant 8.
    EXPECT_EQ(sent, (std::vector<int>{3, 10, 11, 1, 0, 6, 5, 7, 8}));
    EXPECT_EQ(calls.front().header("client-id"), ownClient.toStdString());

    // The treatments have no cache (every read of one asks the backend).
    EXPECT_EQ(registration.caches.size(), 8);
    EXPECT_EQ(registration.caches.cacheFor(StreamType::medicalTreatment), nullptr);
    std::set<ChangeEventCache*> distinct;
    for (const auto& [type, cache] : registration.caches.entries()) {
        distinct.insert(cache.get());
    }
    // Eight entries but seven different caches, because the two animal kinds share one.
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_EQ(registration.caches.cacheFor(StreamType::patientAnimal),
              registration.caches.cacheFor(StreamType::patientLivestock));

    // A kind without a cache gets no entry.
    ChangeStreamAndCache tenants = repository.registerChangeStreams({StreamType::tenant, StreamType::partnerUser});
    EXPECT_EQ(tenants.caches.size(), 1);
    EXPECT_EQ(tenants.caches.cacheFor(StreamType::tenant), nullptr);
    // Partner users and tenant users share a cache, and a second registration hands out the same
    // cache objects instead of new ones.
    EXPECT_EQ(tenants.caches.cacheFor(StreamType::partnerUser), registration.caches.cacheFor(StreamType::tenantUser));
}

TEST_F(ChangeStreamRepositoryTest, ABurstArrivesInOrderAndTyped)
{
    ChangeStreamAndCache registration = repository.registerChangeStreams(kApplicationKinds);
    Recorder first;
    Recorder second;
    ChangeStreamSubscription a = first.listenTo(*registration.stream);
    ChangeStreamSubscription b = second.listenTo(*registration.stream);
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));

    // Pushed before the burst, so the confirmation takes index 0 in each recorder and message i
    // lands at index i + 1.
    UpdateStreamResponse confirmation;
    confirmation.set_is_connection_confirmation(true);
    backend->pushStreamMessage(confirmation);
    const ::StreamType kinds[] = {PATIENT_OWNER_STREAM, PATIENT_LIVESTOCK_STREAM, BOX_STREAM, TENANT_USER_STREAM};
    constexpr int kBurst = 400;
    // Kind, change type and origin cycle with 4, 3 and 5, which share no factor, so a combination
    // returns only after 60 messages. Message 10, for example, is a BOX_STREAM update (10 % 4 = 2)
    // with update type number 1 (10 % 3) from this client (10 % 5 = 0).
    for (int i = 0; i < kBurst; ++i) {
        backend->pushStreamMessage(testing::streamUpdate(kinds[i % 4], static_cast<UpdateType>(i % 3),
                                                         std::to_string(i),
                                                         i % 5 == 0 ? ownClient : QStringLiteral("other")));
    }
    // The 400 updates and the confirmation make 401 events.
    ASSERT_TRUE(waitUntil([&] { return int(second.events.size()) == kBurst + 1; }));

    EXPECT_EQ(first.events.size(), second.events.size());
    EXPECT_TRUE(first.events.front().isConnectionConfirmation());
    for (int i = 0; i < kBurst; ++i) {
        const ChangeEvent& event = first.events[size_t(i) + 1];
        // An ASSERT, because one lost message would shift all later ones and bury the first
        // mismatch under hundreds of others.
        ASSERT_EQ(event.id().value(), QString::number(i)) << "out of order";
        // The cast also pins both enums to the same numbers for 0, 1 and 2.
        EXPECT_EQ(event.changeType(), static_cast<ChangeType>(i % 3));
        EXPECT_EQ(event.changedBy(), i % 5 == 0 ? ChangedBy::thisClient : ChangedBy::otherClient);
        switch (i % 4) {
        case 0: EXPECT_NE(event.idAs<PatientOwnerId>(), nullptr); break;
        // Both animal kinds use TypedAnimalId, so the class alone would not prove that this is
        // livestock.
        case 1: EXPECT_TRUE(event.idAs<TypedAnimalId>() && event.idAs<TypedAnimalId>()->isLivestock()); break;
        case 2: EXPECT_NE(event.idAs<BoxSerialNumber>(), nullptr); break;
        case 3: EXPECT_NE(event.idAs<UserId>(), nullptr); break;
        }
    }
    EXPECT_TRUE(first.failures.empty());
    EXPECT_EQ(first.done, 0);
}

// A backend that sends faster than the application handles cannot fill its memory: past the
// bound of waiting messages the stream ends with one failure that says so.
TEST_F(ChangeStreamRepositoryTest, AFloodOfMessagesEndsTheStreamWithAFailure)
{
    ChangeStreamAndCache registration = repository.registerChangeStreams({StreamType::box});
    Recorder recorder;
    ChangeStreamSubscription subscription = recorder.listenTo(*registration.stream);
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));
    // Sent while this thread handles nothing of what arrives.
    const int flood = 5 * ServerStream<UpdateStreamResponse>::kMaxWaitingMessages;
    // Five times the bound of waiting messages is pushed without entering the event loop, so
    // nothing is taken off the waiting messages meanwhile.
    for (int i = 0; i < flood; ++i) {
        backend->pushStreamMessage(
            testing::streamUpdate(BOX_STREAM, UPDATED, std::to_string(i), QStringLiteral("other")));
    }
    // Still handling nothing here, until the client has given the call up.
    QElapsedTimer waited;
    waited.start();
    // A plain sleep keeps the event loop idle. Handling events here would empty the waiting
    // messages, and the bound might never be reached. The 20 seconds only stop the test from
    // hanging.
    while (backend->openStreamCount() != 0 && waited.elapsed() < 20000) {
        QThread::msleep(1);
    }
    // The count has to fall although this thread has not handled a single event since the flood,
    // so giving up the call must not depend on the listener's thread.
    ASSERT_EQ(backend->openStreamCount(), 0) << "the client kept reading without bound";
    ASSERT_TRUE(waitUntil([&] { return recorder.done > 0; }));
    drainEvents();
    // How many messages got through depends on timing, so only the upper limit is checked.
    EXPECT_LT(int(recorder.events.size()), flood);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_TRUE(recorder.failures.front()->message().contains(QStringLiteral("more messages than could be handled")))
        << recorder.failures.front()->message().toStdString();
    EXPECT_TRUE(registration.stream->isDone());
}

TEST_F(ChangeStreamRepositoryTest, AStreamErrorIsOneFailureThenTheEnd)
{
    ChangeStreamAndCache registration = repository.registerChangeStreams({StreamType::box});
    Recorder recorder;
    ChangeStreamSubscription subscription = recorder.listenTo(*registration.stream);
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));

    // Sent before the error, to show that a message already under way is still delivered and comes
    // out as the one event.
    backend->pushStreamMessage(testing::streamUpdate(BOX_STREAM, DELETED, "sn-1", QStringLiteral("other")));
    backend->endStreams(grpc::StatusCode::UNAVAILABLE, "going away", "error_StreamClosed");
    ASSERT_TRUE(waitUntil([&] { return recorder.done > 0; }));
    drainEvents();

    ASSERT_EQ(recorder.events.size(), 1u);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures.front()->code(), ApiStreamFailure::kCode);
    EXPECT_NE(dynamic_cast<const ApiStreamFailure*>(recorder.failures.front().get()), nullptr);
    EXPECT_TRUE(recorder.failures.front()->message().contains("going away"));
    EXPECT_TRUE(recorder.errors.empty()) << "a stream error is a failure item, never an error";
    EXPECT_EQ(recorder.done, 1);
    EXPECT_TRUE(registration.stream->isDone());
}

TEST_F(ChangeStreamRepositoryTest, TheBackendEndingTheStreamEndsItWithoutAFailure)
{
    ChangeStreamAndCache registration = repository.registerChangeStreams({StreamType::box});
    Recorder recorder;
    ChangeStreamSubscription subscription = recorder.listenTo(*registration.stream);
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));
    // An OK status is a normal close: the listener gets the end alone, where UNAVAILABLE in the
    // test above puts a failure item before it.
    backend->endStreams(grpc::StatusCode::OK);
    ASSERT_TRUE(waitUntil([&] { return recorder.done > 0; }));
    drainEvents();
    EXPECT_EQ(recorder.done, 1);
    EXPECT_TRUE(recorder.failures.empty());

    // A listener that comes after the end is told so at once.
    Recorder late;
    ChangeStreamSubscription lateSubscription = late.listenTo(*registration.stream);
    // Checked without handling events in between, so listen() itself has to report the end.
    EXPECT_EQ(late.done, 1);
}

TEST_F(ChangeStreamRepositoryTest, TheServerCallEndsWithTheLastListener)
{
    ChangeStreamAndCache registration = repository.registerChangeStreams({StreamType::box});
    Recorder first;
    Recorder second;
    ChangeStreamSubscription a = first.listenTo(*registration.stream);
    ChangeStreamSubscription b = second.listenTo(*registration.stream);
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));

    // One of two listeners leaves, so the call must go on: the next message reaches second but no
    // longer first.
    a.cancel();
    backend->pushStreamMessage(testing::streamUpdate(BOX_STREAM, CREATED, "sn-1", QString()));
    ASSERT_TRUE(waitUntil([&] { return second.events.size() == 1; }));
    EXPECT_TRUE(first.events.empty());

    // registration.stream is still held here, so cancelling the last listener is enough to end the
    // call without dropping the stream object.
    b.cancel();
    EXPECT_TRUE(waitUntil([] { return backend->openStreamCount() == 0; }));
    EXPECT_EQ(second.done, 0) << "a cancelled listener is not told anything more";
}

TEST_F(ChangeStreamRepositoryTest, AListenerMayReconnectFromInsideItsCallbacks)
{
    // The shape of the state holder's reconnect: on the end it drops the old stream and
    // subscription and registers again, all inside the callback.
    ChangeStreamAndCache current = repository.registerChangeStreams({StreamType::box});
    ChangeStreamSubscription subscription;
    int ends = 0;
    std::vector<QString> ids;
    // A std::function because the body calls itself by name from the end callback, which a lambda
    // held in auto could not do.
    std::function<void()> listen = [&] {
        subscription = current.stream->listen(
            [&](const Result<ChangeEvent>& item) {
                item.whenSuccess([&](const ChangeEvent& e) { ids.push_back(e.id().value()); });
            },
            {},
            [&] {
                ++ends;
                if (ends == 1) {
                    // Replaces the stream whose end callback is still running, and listen() then
                    // overwrites the subscription that this callback belongs to. Neither may break
                    // the call in progress.
                    current = repository.registerChangeStreams({StreamType::box});
                    listen();
                }
            });
    };
    listen();
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));
    backend->endStreams(grpc::StatusCode::INTERNAL, "boom");
    // Both conditions are needed, since an open count of 1 could still be the old call before its
    // end is noticed.
    ASSERT_TRUE(waitUntil([&] { return ends == 1 && backend->openStreamCount() == 1; }));
    backend->pushStreamMessage(testing::streamUpdate(BOX_STREAM, UPDATED, "after", QString()));
    ASSERT_TRUE(waitUntil([&] { return ids.size() == 1; }));
    EXPECT_EQ(ids.front(), "after");
    subscription.cancel();
    current.stream.reset();
    EXPECT_TRUE(waitUntil([] { return backend->openStreamCount() == 0; }));
}

} // namespace
} // namespace movra
