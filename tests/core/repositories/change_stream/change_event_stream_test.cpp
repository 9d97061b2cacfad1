/*
 * Checks that a change event stream stays in order when its listeners misbehave or leave during
 * delivery, and when it is closed. Events added to the stream go to its listeners in turn. Its
 * source is cancelled when the last listener leaves or the stream closes, and a counting source
 * makes that visible.
 */
#include "core/repositories/change_stream/domain/change_event_stream.h"
#include "tulm_api/identifiers/identifiers.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace movra {
namespace {

// The counter belongs to the test, because the stream owns this source and may destroy it before
// the count is read.
class CountingSource final : public ChangeEventSource
{
public:
    explicit CountingSource(int* cancels) : m_cancels(cancels) {}
    void cancel() override { ++*m_cancels; }

private:
    int* m_cancels;
};

Result<ChangeEvent> item(const char* id)
{
    return Result<ChangeEvent>::success(ChangeEvent::of(BoxSerialNumber(QString::fromLatin1(id)), ChangeType::updated,
                                                        QString(), ChangedBy::otherClient, DateTime(),
                                                        StreamType::box));
}

TEST(ChangeEventStreamTest, AThrowingListenerDoesNotKeepOthersFromTheEvent)
{
    auto stream = ChangeEventStream::create();
    int heard = 0;
    // Listens first, so its exception comes before the other listener has had its turn.
    auto thrower = stream->listen([](const Result<ChangeEvent>&) { throw std::runtime_error("listener bug"); });
    auto other = stream->listen([&](const Result<ChangeEvent>&) { ++heard; });
    stream->addData(item("a"));
    EXPECT_EQ(heard, 1);
}

TEST(ChangeEventStreamTest, ListenersMayCancelOthersAndDropTheStreamWhileBeingTold)
{
    int cancels = 0;
    auto stream = ChangeEventStream::create();
    stream->setSource(std::make_unique<CountingSource>(&cancels));
    // Declared before the first listener, whose callback refers to it, and filled in afterwards.
    ChangeStreamSubscription second;
    int secondHeard = 0;
    auto first = stream->listen([&](const Result<ChangeEvent>&) {
        second.cancel();
        stream.reset(); // the subscriptions keep it alive until they go
    });
    second = stream->listen([&](const Result<ChangeEvent>&) { ++secondHeard; });
    // The callback resets the shared pointer while addData is still running, so the call goes
    // through a raw pointer.
    ChangeEventStream* raw = stream.get();
    raw->addData(item("a"));
    EXPECT_EQ(secondHeard, 0) << "cancelled before its turn";
    // The first subscription is still active, so the source must keep running.
    EXPECT_EQ(cancels, 0);
    first.cancel(); // the last listener: the source is cancelled and the stream released
    EXPECT_EQ(cancels, 1);
}

TEST(ChangeEventStreamTest, TheEndIsToldOnceAndNothingFollowsIt)
{
    int cancels = 0;
    auto stream = ChangeEventStream::create();
    stream->setSource(std::make_unique<CountingSource>(&cancels));
    int items = 0;
    int ends = 0;
    auto subscription = stream->listen([&](const Result<ChangeEvent>&) { ++items; }, {}, [&] { ++ends; });
    stream->close();
    // Closing again changes nothing: the end and the cancel are each counted once below.
    stream->close();
    stream->addData(item("late"));
    EXPECT_EQ(items, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(subscription.isActive());
}

} // namespace
} // namespace movra
