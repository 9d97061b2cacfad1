#include "tulm_api/grpc/call_owner.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

class CallOwnerTest : public ::testing::Test
{
protected:
    // Nothing left over from an earlier test for an owner to take.
    void SetUp() override { QCoreApplication::processEvents(); }
};

TEST_F(CallOwnerTest, AnOwnerTakesOnlyUnownedCallsStartedSinceItWasMadeAndSinceTheEventLoopRan)
{
    const StartedCall older;
    const CallOwnerPtr other = CallOwner::create();
    const CallOwnerPtr owner = CallOwner::create();
    const StartedCall takenByOther;
    other->takeUnowned();
    const StartedCall newer;
    owner->takeUnowned();
    EXPECT_EQ(older.call->owner(), nullptr);
    EXPECT_EQ(takenByOther.call->owner(), other);
    EXPECT_EQ(newer.call->owner(), owner);

    const StartedCall beforeTheLoopRan;
    QCoreApplication::processEvents();
    owner->takeUnowned();
    EXPECT_EQ(beforeTheLoopRan.call->owner(), nullptr);

    owner->close();
    EXPECT_EQ(*newer.cancels, 1);
    EXPECT_EQ(*older.cancels + *takenByOther.cancels + *beforeTheLoopRan.cancels, 0);
}

TEST_F(CallOwnerTest, ClosingCancelsTheCallsInFlightOnceAndLaterOnesAtOnce)
{
    auto owner = CallOwner::create();
    const StartedCall inFlight;
    const StartedCall answered;
    const auto notSentYet = std::make_shared<OwnedCall>();
    CallOwner::announce(notSentYet);
    owner->takeUnowned();
    answered.call->answered();

    owner->close();
    owner->close();
    EXPECT_EQ(*inFlight.cancels, 1);
    EXPECT_EQ(*answered.cancels, 0);
    EXPECT_TRUE(notSentYet->isCancelled());
    int cancelledOnSending = 0;
    notSentYet->sent([&] { ++cancelledOnSending; }); // a data source checks first; this is the safety net
    EXPECT_EQ(cancelledOnSending, 1);

    const StartedCall late;
    owner->take(late.call);
    EXPECT_EQ(*late.cancels, 1);

    auto dropped = CallOwner::create();
    const StartedCall ofDropped;
    dropped->takeUnowned();
    dropped.reset();
    EXPECT_EQ(*ofDropped.cancels, 1);
}

TEST_F(CallOwnerTest, CallsStartedWhileAnAnswerIsDeliveredFollowThatCallsOwnerUnlessAGuardTookThem)
{
    const CallOwnerPtr answered = CallOwner::create();
    const CallOwnerPtr guarding = CallOwner::create();
    const StartedCall outside;
    std::optional<StartedCall> guarded;
    std::optional<StartedCall> following;
    {
        CallOwner::Delivery delivery(answered);
        guarded.emplace();
        guarding->takeUnowned();
        following.emplace();
    }
    EXPECT_EQ(guarded->call->owner(), guarding);
    EXPECT_EQ(following->call->owner(), answered);
    EXPECT_EQ(outside.call->owner(), nullptr);

    // Nor are the calls of an answer without owner left for a guard that runs later.
    std::optional<StartedCall> ofAnUnownedAnswer;
    {
        CallOwner::Delivery delivery(nullptr);
        ofAnUnownedAnswer.emplace();
    }
    guarding->takeUnowned();
    EXPECT_EQ(ofAnUnownedAnswer->call->owner(), nullptr);
}

} // namespace
} // namespace movra
