#include "tulm_api/grpc/call_owner.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace movra {
namespace {

// A call as a data source starts it: announced, then sent with a cancel that is counted.
struct StartedCall
{
    std::shared_ptr<OwnedCall> call = std::make_shared<OwnedCall>();
    std::shared_ptr<int> cancels = std::make_shared<int>(0);

    StartedCall()
    {
        CallOwner::announce(call);
        call->sent([cancels = cancels] { ++*cancels; });
    }
};

// A call is its scope's, and only its scope's: neither timing nor the event loop decides. Two
// owners started in one turn of the event loop keep their own calls; a call outside any scope is
// nobody's, also when an owner is made right after it.
TEST(CallOwnerTest, ACallBelongsToTheScopeItStartsIn)
{
    const CallOwnerPtr first = CallOwner::create();
    const CallOwnerPtr second = CallOwner::create();
    std::optional<StartedCall> ofFirst;
    std::optional<StartedCall> ofSecond;
    std::optional<StartedCall> nested;
    std::optional<StartedCall> afterNested;
    {
        const CallOwner::Scope scope(first);
        ofFirst.emplace();
        {
            const CallOwner::Scope inner(second);
            nested.emplace();
        }
        afterNested.emplace();
    }
    {
        const CallOwner::Scope scope(second);
        ofSecond.emplace();
    }
    const StartedCall outside;
    const CallOwnerPtr late = CallOwner::create();
    EXPECT_EQ(ofFirst->call->owner(), first);
    EXPECT_EQ(afterNested->call->owner(), first);
    EXPECT_EQ(nested->call->owner(), second);
    EXPECT_EQ(ofSecond->call->owner(), second);
    EXPECT_EQ(outside.call->owner(), nullptr);
    EXPECT_EQ(CallOwner::current(), nullptr);

    first->close();
    EXPECT_EQ(*ofFirst->cancels + *afterNested->cancels, 2);
    EXPECT_EQ(*nested->cancels + *ofSecond->cancels + *outside.cancels, 0);
    second->close();
    EXPECT_EQ(*nested->cancels + *ofSecond->cancels, 2);
    late->close();
    EXPECT_EQ(*outside.cancels, 0);
}

TEST(CallOwnerTest, ClosingCancelsTheCallsInFlightOnceAndLaterOnesAtOnce)
{
    auto owner = CallOwner::create();
    std::optional<StartedCall> inFlight;
    std::optional<StartedCall> answered;
    const auto notSentYet = std::make_shared<OwnedCall>();
    {
        const CallOwner::Scope scope(owner);
        inFlight.emplace();
        answered.emplace();
        CallOwner::announce(notSentYet);
    }
    answered->call->answered();

    owner->close();
    owner->close();
    EXPECT_EQ(*inFlight->cancels, 1);
    EXPECT_EQ(*answered->cancels, 0);
    EXPECT_TRUE(notSentYet->isCancelled());
    int cancelledOnSending = 0;
    notSentYet->sent([&] { ++cancelledOnSending; }); // a data source checks first; this is the safety net
    EXPECT_EQ(cancelledOnSending, 1);

    const StartedCall late;
    owner->take(late.call);
    EXPECT_EQ(*late.cancels, 1);

    auto dropped = CallOwner::create();
    std::optional<StartedCall> ofDropped;
    {
        const CallOwner::Scope scope(dropped);
        ofDropped.emplace();
    }
    dropped.reset();
    EXPECT_EQ(*ofDropped->cancels, 1);
}

// An operation's owner is made under its holder's: the holder's close ends every operation, an
// operation's close (a restart) ends only its own calls.
TEST(CallOwnerTest, AnOwnerMadeUnderAnotherClosesWithItAndOnlyWithIt)
{
    const CallOwnerPtr holder = CallOwner::create();
    const CallOwnerPtr earlier = CallOwner::create(holder);
    const CallOwnerPtr later = CallOwner::create(holder);
    std::optional<StartedCall> ofEarlier;
    std::optional<StartedCall> ofLater;
    {
        const CallOwner::Scope scope(earlier);
        ofEarlier.emplace();
    }
    {
        const CallOwner::Scope scope(later);
        ofLater.emplace();
    }
    earlier->close();
    EXPECT_EQ(*ofEarlier->cancels, 1);
    EXPECT_EQ(*ofLater->cancels, 0);
    EXPECT_TRUE(holder->isOpen());
    holder->close();
    EXPECT_EQ(*ofLater->cancels, 1);
    EXPECT_FALSE(later->isOpen());
    EXPECT_FALSE(CallOwner::create(holder)->isOpen());
}

// A chain that waits for something other than a backend call (here a timer; in the application a
// secure-store job or a network reply) goes on under the owner it had: its next call is still
// that owner's, while work that runs meanwhile under another owner keeps its own.
TEST(CallOwnerTest, AChainKeepsItsOwnerAcrossAnAwaitThatIsNotABackendCall)
{
    const CallOwnerPtr owner = CallOwner::create();
    const CallOwnerPtr other = CallOwner::create();
    std::optional<StartedCall> next;
    std::optional<StartedCall> withoutKeeping;
    std::optional<StartedCall> ofOther;
    std::optional<StartedCall> afterAReadyTask;
    auto chain = [&]() -> QCoro::Task<> {
        co_await keepingOwner(QCoro::sleepFor(std::chrono::milliseconds(1)));
        next.emplace();
        co_await keepingOwner([]() -> QCoro::Task<int> { co_return 1; }());
        afterAReadyTask.emplace();
    };
    auto bare = [&]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        withoutKeeping.emplace();
    };
    std::optional<QCoro::Task<>> kept;
    std::optional<QCoro::Task<>> lost;
    {
        const CallOwner::Scope scope(owner);
        kept.emplace(chain());
        lost.emplace(bare());
    }
    QTimer::singleShot(0, [&] {
        const CallOwner::Scope scope(other);
        ofOther.emplace();
    });
    while (!kept->isReady() || !lost->isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(next && afterAReadyTask && withoutKeeping && ofOther);
    EXPECT_EQ(next->call->owner(), owner);
    EXPECT_EQ(afterAReadyTask->call->owner(), owner);
    EXPECT_EQ(withoutKeeping->call->owner(), nullptr);
    EXPECT_EQ(ofOther->call->owner(), other);
    EXPECT_EQ(CallOwner::current(), nullptr);
}

TEST(CallOwnerTest, AFailureOfTheAwaitedTaskReachesTheChain)
{
    auto failing = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("store locked");
    };
    std::optional<QString> caught;
    auto chain = [&]() -> QCoro::Task<> {
        try {
            co_await keepingOwner(failing());
        } catch (const std::runtime_error& e) {
            caught = QString::fromUtf8(e.what());
        }
    };
    QCoro::Task<> running = chain();
    while (!running.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(caught, QStringLiteral("store locked"));
}

} // namespace
} // namespace movra
