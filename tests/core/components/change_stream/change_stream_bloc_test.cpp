#include "core/components/change_stream/change_stream_bloc.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tests/core/components/change_stream/cached_change_streams.h"

#include "tulm_api/failures/api_stream_failure.h"
#include "tulm_api/failures/grpc_failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::CachedChangeStreams;
using testing::ManualAsyncDelay;
using testing::ownerEvent;

class ChangeStreamBlocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bloc = std::make_unique<ChangeStreamBloc>(
            repository, ChangeStreamBloc::applicationStreamTypes(), [this] { return hasSession; }, delay);
        bloc->subscribe(nullptr, [this](const ChangeStreamState& previous, const ChangeStreamState& current) {
            if (current.changeEvent && !(previous.changeEvent == current.changeEvent)) {
                published.push_back(*current.changeEvent);
                publishedAt.push_back(elapsed);
            }
        });
    }
    void TearDown() override
    {
        // Every waiting coroutine resumes (and finds the bloc closed) before the test ends.
        bloc->close();
        delay->advance(24h);
        bloc.reset();
    }

    void advance(std::chrono::milliseconds step)
    {
        elapsed += step;
        delay->advance(step);
    }

    void push(const ChangeEvent& event) { repository->latest().addData(Result<ChangeEvent>::success(event)); }
    void failStream()
    {
        repository->latest().addData(Result<ChangeEvent>::failure(
            std::make_shared<const ApiStreamFailure>(GrpcError{14, QStringLiteral("unavailable"), std::nullopt})));
        repository->latest().close();
    }

    std::shared_ptr<CachedChangeStreams> repository = std::make_shared<CachedChangeStreams>();
    std::shared_ptr<ManualAsyncDelay> delay = std::make_shared<ManualAsyncDelay>();
    bool hasSession = true;
    std::unique_ptr<ChangeStreamBloc> bloc;
    std::vector<ChangeEvent> published;
    std::vector<std::chrono::milliseconds> publishedAt;
    std::chrono::milliseconds elapsed{0};
};

TEST_F(ChangeStreamBlocTest, StartRegistersTheNineKindsAtOnce)
{
    bloc->add(ChangeStreamStart{});
    ASSERT_EQ(repository->registrations(), 1);
    EXPECT_EQ(repository->registeredTypes, ChangeStreamBloc::applicationStreamTypes());
    EXPECT_EQ(repository->registeredTypes.size(), 9);
    EXPECT_FALSE(repository->registeredTypes.contains(StreamType::tenant));
    EXPECT_TRUE(bloc->state().isStarted);
    EXPECT_EQ(bloc->state().caches.size(), 3);
    EXPECT_EQ(repository->latest().listenerCount(), 1);

    bloc->add(ChangeStreamStop{});
    EXPECT_EQ(bloc->state(), ChangeStreamState::initial());
    EXPECT_TRUE(repository->latest().isDone()) << "the stop cancels the subscription";
}

TEST_F(ChangeStreamBlocTest, ABurstForOneIdentifierPublishesOnlyTheLast)
{
    bloc->add(ChangeStreamStart{});
    push(ownerEvent(QStringLiteral("o1"), ChangeType::created));
    advance(40ms);
    push(ownerEvent(QStringLiteral("o1"), ChangeType::updated));
    advance(40ms);
    push(ownerEvent(QStringLiteral("o1"), ChangeType::deleted));
    advance(99ms);
    EXPECT_TRUE(published.empty()) << "each event of the burst restarts the 100 ms";
    advance(1ms);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].changeType(), ChangeType::deleted);
    EXPECT_EQ(publishedAt[0], 180ms);
    advance(1s);
    EXPECT_EQ(published.size(), 1u);
}

// An entity created and at once changed (a backend that completes a new order or enters an
// invited user into the practice) is announced as created before the last event: a list that
// has never shown it learns of it, one that follows updates still hears the update. Its cache
// entry is evicted as for the update, whichever event comes last.
TEST_F(ChangeStreamBlocTest, ABurstThatCreatesAndThenUpdatesAnnouncesTheCreationBeforeTheLastEvent)
{
    using Types = std::vector<ChangeType>;
    struct Case
    {
        Types burst;
        Types published;
    };
    const std::vector<Case> cases{
        {{ChangeType::created, ChangeType::updated}, {ChangeType::created, ChangeType::updated}},
        {{ChangeType::created, ChangeType::updated, ChangeType::updated}, {ChangeType::created, ChangeType::updated}},
        {{ChangeType::updated, ChangeType::updated}, {ChangeType::updated}},
        {{ChangeType::created, ChangeType::updated, ChangeType::deleted}, {ChangeType::deleted}},
        {{ChangeType::created, ChangeType::deleted, ChangeType::updated}, {ChangeType::updated}},
        // The backend's update, then this client's own notice that a case gained a result.
        {{ChangeType::updated, ChangeType::created}, {ChangeType::created}},
    };
    bloc->add(ChangeStreamStart{});
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("o%1").arg(++n);
        repository->owners->setItem(testing::Entity{id}, id);
        published.clear();
        // The creation is this client's own; what follows comes from elsewhere.
        for (ChangeType type : c.burst) {
            push(ownerEvent(id, type, type == ChangeType::created ? ChangedBy::thisClient : ChangedBy::otherClient));
            advance(40ms);
        }
        advance(100ms);
        Types types;
        for (const ChangeEvent& event : published) {
            types.push_back(event.changeType());
            EXPECT_EQ(event.changedBy(),
                      event.changeType() == ChangeType::created ? ChangedBy::thisClient : ChangedBy::otherClient)
                << "case " << n;
        }
        EXPECT_EQ(types, c.published) << "case " << n;
        EXPECT_EQ(repository->owners->getItem(id), nullptr) << "case " << n << ": the change evicts the entry";
    }
    // A later burst of the same entity is only what it is.
    published.clear();
    push(ownerEvent(QStringLiteral("o1"), ChangeType::updated));
    advance(100ms);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].changeType(), ChangeType::updated);
}

TEST_F(ChangeStreamBlocTest, DifferentIdentifiersDoNotDelayEachOther)
{
    bloc->add(ChangeStreamStart{});
    push(ownerEvent(QStringLiteral("o1"), ChangeType::updated));
    advance(10ms);
    // Same kind and change, another identifier.
    push(ownerEvent(QStringLiteral("o2"), ChangeType::updated));
    for (int i = 0; i < 20; ++i) {
        advance(10ms);
    }
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[0].id().value(), QStringLiteral("o1"));
    EXPECT_EQ(publishedAt[0], 100ms);
    EXPECT_EQ(published[1].id().value(), QStringLiteral("o2"));
    EXPECT_EQ(publishedAt[1], 110ms);
}

TEST_F(ChangeStreamBlocTest, UpdatesAndDeletionsEvictBeforeTheEventIsPublished)
{
    bloc->add(ChangeStreamStart{});
    for (const char* id : {"created", "updated", "deleted"}) {
        repository->owners->setItem(testing::Entity{QString::fromLatin1(id)}, QString::fromLatin1(id));
    }
    // What a listener sees in the cache at the moment it hears of the event.
    std::vector<bool> cachedWhenHeard;
    bloc->subscribe(nullptr, [&](const ChangeStreamState& previous, const ChangeStreamState& current) {
        if (current.changeEvent && !(previous.changeEvent == current.changeEvent)) {
            cachedWhenHeard.push_back(repository->owners->getItem(current.changeEvent->id().value()) != nullptr);
        }
    });

    push(ownerEvent(QStringLiteral("created"), ChangeType::created));
    push(ownerEvent(QStringLiteral("updated"), ChangeType::updated));
    push(ownerEvent(QStringLiteral("deleted"), ChangeType::deleted));
    advance(99ms);
    EXPECT_EQ(repository->owners->size(), 3) << "nothing is evicted before the debounce ends";
    advance(1ms);

    EXPECT_EQ(cachedWhenHeard, (std::vector<bool>{true, false, false}));
    EXPECT_NE(repository->owners->getItem(QStringLiteral("created")), nullptr);
}

TEST_F(ChangeStreamBlocTest, ReconnectScheduleUpToTheLimit)
{
    bloc->add(ChangeStreamStart{});
    std::chrono::milliseconds waited{0};
    for (int attempt = 1; attempt <= 10; ++attempt) {
        failStream();
        const ChangeStreamState& state = bloc->state();
        ASSERT_TRUE(state.isReconnecting);
        ASSERT_EQ(state.reconnectAttempts, attempt);
        EXPECT_EQ(state.showsDisconnectAlert(), attempt >= 3) << "attempt " << attempt;
        EXPECT_EQ(state.isReconnectLimitReached(), attempt == 10);
        ASSERT_NE(state.failure, nullptr);
        EXPECT_EQ(state.failure->code(), ApiStreamFailure::kCode);

        const std::chrono::milliseconds wait = 2s * attempt;
        advance(wait - 1ms);
        ASSERT_EQ(repository->registrations(), attempt) << "registered before its wait of " << wait.count() << " ms";
        advance(1ms);
        ASSERT_EQ(repository->registrations(), attempt + 1);
        waited += wait;
    }
    EXPECT_EQ(waited, 110s);

    // The tenth attempt fails too: no eleventh, the alert stays with "Connect".
    failStream();
    advance(1h);
    EXPECT_EQ(repository->registrations(), 11);
    EXPECT_EQ(bloc->state().reconnectAttempts, 10);
    EXPECT_TRUE(bloc->state().showsDisconnectAlert());

    // "Connect" starts the count again: 2 s before the next attempt, alert gone meanwhile.
    bloc->add(ChangeStreamReconnect{});
    EXPECT_EQ(bloc->state().reconnectAttempts, 1);
    EXPECT_FALSE(bloc->state().showsDisconnectAlert());
    advance(1999ms);
    EXPECT_EQ(repository->registrations(), 11);
    advance(1ms);
    EXPECT_EQ(repository->registrations(), 12);
}

TEST_F(ChangeStreamBlocTest, EndsAndErrorsCountAsOneFailureEach)
{
    bloc->add(ChangeStreamStart{});
    // A plain end of the stream.
    repository->latest().close();
    EXPECT_EQ(bloc->state().reconnectAttempts, 1);
    ASSERT_NE(bloc->state().failure, nullptr);
    EXPECT_EQ(bloc->state().failure->code(), 500);
    EXPECT_EQ(bloc->state().failure->message(), QStringLiteral("Unknown failure: null"));
    advance(2s);
    ASSERT_EQ(repository->registrations(), 2);

    // A failure item followed by the end: one attempt, not two.
    failStream();
    EXPECT_EQ(bloc->state().reconnectAttempts, 2);
    advance(4s);
    ASSERT_EQ(repository->registrations(), 3);

    // An error event of the stream carrying a gRPC error becomes a gRPC failure.
    repository->latest().addError(GrpcErrorObject::make(GrpcError{13, QStringLiteral("internal"), std::nullopt}));
    ASSERT_NE(bloc->state().failure, nullptr);
    EXPECT_NE(dynamic_cast<const GrpcFailure*>(bloc->state().failure.get()), nullptr);
    EXPECT_EQ(bloc->state().failure->code(), 13);
    EXPECT_EQ(bloc->state().reconnectAttempts, 3);
}

TEST_F(ChangeStreamBlocTest, ConfirmationEndsTheReconnection)
{
    bloc->add(ChangeStreamStart{});
    for (int i = 1; i <= 3; ++i) {
        failStream();
        advance(2s * i);
    }
    ASSERT_TRUE(bloc->state().showsDisconnectAlert());
    push(testing::connectionConfirmation());
    EXPECT_FALSE(bloc->state().isReconnecting);
    EXPECT_EQ(bloc->state().reconnectAttempts, 0);
    EXPECT_FALSE(bloc->state().showsDisconnectAlert());
    advance(1s);
    EXPECT_TRUE(published.empty()) << "the confirmation is no change event";

    // A later failure starts from the first attempt again.
    failStream();
    EXPECT_EQ(bloc->state().reconnectAttempts, 1);
}

// What changed while the stream was down was never announced: the confirmation of a reconnection
// empties every cache and counts a reconnection for the pages; the first confirmation after a
// start does neither.
TEST_F(ChangeStreamBlocTest, AReconnectionEmptiesTheCachesAndIsCountedForThePages)
{
    int reconnectionsHeard = 0;
    bloc->subscribe(nullptr, [&](const ChangeStreamState& previous, const ChangeStreamState& current) {
        reconnectionsHeard += hasReconnected(previous, current) ? 1 : 0;
    });
    bloc->add(ChangeStreamStart{});
    repository->owners->setItem(testing::Entity{QStringLiteral("kept")}, QStringLiteral("kept"));
    push(testing::connectionConfirmation());
    EXPECT_EQ(repository->owners->size(), 1) << "a first registration leaves the caches";
    EXPECT_EQ(bloc->state().reconnections, 0);

    failStream();
    advance(2s);
    repository->owners->setItem(testing::Entity{QStringLiteral("stale")}, QStringLiteral("stale"));
    push(testing::connectionConfirmation());
    EXPECT_EQ(repository->owners->size(), 0) << "nothing read before the reconnection is served";
    EXPECT_EQ(bloc->state().reconnections, 1);
    EXPECT_EQ(reconnectionsHeard, 1);

    // A start (sign-in, token refresh) counts from nothing again without telling anyone.
    bloc->add(ChangeStreamStart{});
    EXPECT_EQ(bloc->state().reconnections, 0);
    EXPECT_EQ(reconnectionsHeard, 1);
}

// More distinct identifiers within one debounce than can be kept waiting: the waiting ones are
// dropped, every cache is emptied and the pages read again, as after a reconnection.
TEST_F(ChangeStreamBlocTest, AFloodOfIdentifiersIsBoundedAndReadAgainAsAfterAReconnection)
{
    bloc->add(ChangeStreamStart{});
    repository->owners->setItem(testing::Entity{QStringLiteral("kept")}, QStringLiteral("kept"));
    for (int i = 0; i < ChangeStreamBloc::kMaxDebounced; ++i) {
        push(ownerEvent(QStringLiteral("o%1").arg(i), ChangeType::updated));
    }
    EXPECT_EQ(bloc->state().reconnections, 0);
    EXPECT_EQ(repository->owners->size(), 1);
    push(ownerEvent(QStringLiteral("one too many"), ChangeType::updated));
    EXPECT_EQ(bloc->state().reconnections, 1);
    EXPECT_EQ(repository->owners->size(), 0);
    advance(200ms);
    EXPECT_TRUE(published.empty()) << "the dropped events are covered by reading again";
    // The debounce works on as before.
    push(ownerEvent(QStringLiteral("after"), ChangeType::updated));
    advance(100ms);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].id().value(), QStringLiteral("after"));
}

TEST_F(ChangeStreamBlocTest, StartWhileFollowingRegistersAgainAtOnce)
{
    bloc->add(ChangeStreamStart{});
    failStream();
    advance(2s);
    failStream();
    ASSERT_EQ(bloc->state().reconnectAttempts, 2);
    const auto registrationsBefore = repository->registrations();

    // A token refresh while the second attempt waits.
    bloc->add(ChangeStreamStart{});
    EXPECT_EQ(repository->registrations(), registrationsBefore + 1) << "no wait after a start";
    EXPECT_EQ(bloc->state().reconnectAttempts, 0);
    EXPECT_FALSE(bloc->state().isReconnecting);
    // The old wait ends without registering once more.
    advance(1min);
    EXPECT_EQ(repository->registrations(), registrationsBefore + 1);

    // The old stream is no longer heard.
    repository->streams[size_t(registrationsBefore) - 1]->addData(
        Result<ChangeEvent>::success(ownerEvent(QStringLiteral("old"), ChangeType::updated)));
    push(ownerEvent(QStringLiteral("new"), ChangeType::updated));
    advance(100ms);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].id().value(), QStringLiteral("new"));
}

TEST_F(ChangeStreamBlocTest, NoRegistrationAfterAStopOrWithoutSession)
{
    bloc->add(ChangeStreamStart{});
    failStream();
    bloc->add(ChangeStreamStop{});
    advance(1min);
    EXPECT_EQ(repository->registrations(), 1) << "stopped during the wait";
    EXPECT_EQ(bloc->state(), ChangeStreamState::initial());

    bloc->add(ChangeStreamStart{});
    ASSERT_EQ(repository->registrations(), 2);
    failStream();
    hasSession = false; // signed out, the stop not delivered yet
    advance(1min);
    EXPECT_EQ(repository->registrations(), 2) << "a stream is never registered without a session";
}

// A sign-out while an event waits in the debounce drops it: nothing is published into the
// stopped state, nor into the next session's, and no cache entry is dropped for it.
TEST_F(ChangeStreamBlocTest, AStopDropsTheEventsWaitingInTheDebounce)
{
    std::vector<ChangeStreamState> states;
    bloc->subscribe(
        nullptr, [&states](const ChangeStreamState&, const ChangeStreamState& current) { states.push_back(current); });
    for (const bool signInAgain : {false, true}) {
        SCOPED_TRACE(signInAgain ? "signed in again" : "signed out");
        bloc->add(ChangeStreamStart{});
        push(ownerEvent(QStringLiteral("o1"), ChangeType::updated));
        repository->owners->setItem(testing::Entity{}, QStringLiteral("o1"));
        advance(50ms);
        bloc->add(ChangeStreamStop{});
        if (signInAgain) {
            bloc->add(ChangeStreamStart{});
        }
        states.clear();
        advance(1s);
        EXPECT_TRUE(published.empty());
        EXPECT_TRUE(states.empty()) << "nothing is emitted once the stream stopped";
        EXPECT_FALSE(bloc->state().changeEvent.has_value());
        EXPECT_NE(repository->owners->getItem(QStringLiteral("o1")), nullptr);
        bloc->add(ChangeStreamStop{});
    }
}

TEST_F(ChangeStreamBlocTest, CloseCancelsTheSubscriptionAndPendingEvents)
{
    bloc->add(ChangeStreamStart{});
    push(ownerEvent(QStringLiteral("o1"), ChangeType::updated));
    repository->owners->setItem(testing::Entity{}, QStringLiteral("o1"));
    bloc->close();
    EXPECT_TRUE(repository->latest().isDone());
    advance(1s);
    EXPECT_TRUE(published.empty());
    EXPECT_NE(repository->owners->getItem(QStringLiteral("o1")), nullptr);
}

} // namespace
} // namespace movra
