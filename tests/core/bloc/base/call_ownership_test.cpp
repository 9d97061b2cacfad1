#include "core/bloc/async_delay.h"
#include "core/bloc/bloc.h"
#include "core/bloc/state_holder.h"
#include "tests/core/common/recording_log.h"
#include "tests/support/qt_wait.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace movra {
namespace {

const QString kCancelled = QStringLiteral("CANCELLED");

// Reads as a data source makes them: each is announced to the owner of the scope it starts in,
// and its answer is delivered under that call's owner, as the call gate does. A cancelled read
// still answers, with "CANCELLED", as gRPC does.
class FakeReads
{
public:
    QCoro::Task<QString> read(QString answer)
    {
        auto pending = std::make_shared<Pending>();
        pending->answer = std::move(answer);
        CallOwner::announce(pending->call);
        pending->call->sent([pending] { pending->cancelled = true; });
        m_pending.push_back(pending);
        Answer answered{pending};
        co_await answered;
        pending->call->answered();
        co_return pending->cancelled ? kCancelled : pending->answer;
    }

    int count() const { return int(m_pending.size()); }
    bool cancelled(int i) const { return m_pending[std::size_t(i)]->cancelled; }
    void answer(int i)
    {
        const auto pending = m_pending[std::size_t(i)];
        const CallOwner::Scope delivery(pending->call->owner());
        std::exchange(pending->waiter, {}).resume();
    }
    void answerAll()
    {
        for (int i = 0; i < count(); ++i) {
            if (m_pending[std::size_t(i)]->waiter)
                answer(i);
        }
    }

private:
    struct Pending
    {
        std::shared_ptr<OwnedCall> call = std::make_shared<OwnedCall>();
        std::coroutine_handle<> waiter;
        QString answer;
        bool cancelled = false;
    };
    struct Answer
    {
        std::shared_ptr<Pending> pending;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { pending->waiter = waiter; }
        void await_resume() const noexcept {}
    };
    std::vector<std::shared_ptr<Pending>> m_pending;
};

// What a screen shows: the data, or the failure its error box would show.
struct Shown
{
    QString data;
    QString error;
    bool operator==(const Shown&) const = default;
};

class ReaderCubit : public Cubit<Shown>
{
public:
    explicit ReaderCubit(FakeReads& reads) : Cubit(Shown{}), m_reads(reads) {}

    // The guarded load of most holders.
    QCoro::Task<> load(QString answer)
    {
        try {
            const QString got = co_await guard([&] { return m_reads.read(answer); });
            show(got);
        } catch (const OperationCancelled&) {
        }
    }

    // A load that checks the holder's lifetime itself (the sign-in holders).
    QCoro::Task<> loadCheckingItself(QString answer)
    {
        const auto life = lifetime();
        const QString got = co_await owned([&] { return m_reads.read(answer); });
        if (life->open)
            show(got);
    }

    // A read, a wait that is not a backend call, then the read the first one leads to.
    QCoro::Task<> loadChain(AsyncDelay& delay)
    {
        try {
            const QString got = co_await guard([&] { return chain(m_reads, delay); });
            show(got);
        } catch (const OperationCancelled&) {
        }
    }

private:
    static QCoro::Task<QString> chain(FakeReads& reads, AsyncDelay& delay)
    {
        const QString first = co_await reads.read(QStringLiteral("first"));
        co_await delay.wait(std::chrono::milliseconds(1));
        co_return co_await reads.read(first + QStringLiteral(" then second"));
    }

    void show(const QString& got) { emitState(got == kCancelled ? Shown{state().data, got} : Shown{got, {}}); }

    FakeReads& m_reads;
};

class CallOwnershipTest : public ::testing::Test
{
protected:
    testing::ScopedRecordingLog log;
    FakeReads reads;
};

// Two holders load in the same turn of the event loop, beside a read nobody owns. Closing the
// first cancels its read only: the second shows its data, the first shows no error.
TEST_F(CallOwnershipTest, ACallEndsWithTheHolderThatStartedItAndWithNoOther)
{
    for (const bool secondChecksItself : {false, true}) {
        SCOPED_TRACE(secondChecksItself ? "second checks its lifetime itself" : "both guarded");
        FakeReads turn;
        ReaderCubit first(turn);
        ReaderCubit second(turn);
        QCoro::Task<> firstLoad = first.load(QStringLiteral("a"));
        QCoro::Task<> secondLoad = secondChecksItself ? second.loadCheckingItself(QStringLiteral("b"))
                                                      : second.load(QStringLiteral("b"));
        QCoro::Task<QString> nobodys = turn.read(QStringLiteral("c"));
        ASSERT_EQ(turn.count(), 3);

        first.close();
        EXPECT_TRUE(turn.cancelled(0));
        EXPECT_FALSE(turn.cancelled(1));
        EXPECT_FALSE(turn.cancelled(2));

        turn.answerAll();
        EXPECT_EQ(first.state(), Shown{});
        EXPECT_EQ(second.state(), (Shown{QStringLiteral("b"), {}}));
        EXPECT_TRUE(firstLoad.isReady() && secondLoad.isReady() && nobodys.isReady());
    }
    EXPECT_TRUE(log.records().empty());
}

// A restarted handler cancels the reads of the run it replaces, not its own; the bloc shows the
// newest answer and never the cancellation.
TEST_F(CallOwnershipTest, ARestartCancelsThePredecessorsCallsOnly)
{
    struct Fetch
    {
        QString answer;
    };
    class FetchBloc : public Bloc<Fetch, Shown>
    {
    public:
        FetchBloc(FakeReads& reads, EventTransformer transformer) : Bloc(Shown{})
        {
            on<Fetch>(
                [&reads](Fetch event, Emitter<Shown> emitter) -> QCoro::Task<> {
                    const QString got = co_await emitter.guard([&] { return reads.read(event.answer); });
                    emitter(got == kCancelled ? Shown{{}, got} : Shown{got, {}});
                },
                transformer);
        }
    };
    {
        FetchBloc bloc(reads, EventTransformer::restartable);
        bloc.add(Fetch{QStringLiteral("old")});
        bloc.add(Fetch{QStringLiteral("new")});
        ASSERT_EQ(reads.count(), 2);
        EXPECT_TRUE(reads.cancelled(0));
        EXPECT_FALSE(reads.cancelled(1));
        reads.answer(1);
        reads.answer(0);
        EXPECT_EQ(bloc.state(), (Shown{QStringLiteral("new"), {}}));
    }
    {
        // Concurrent runs are separate operations: none cancels another; the close ends them all.
        FakeReads concurrent;
        FetchBloc bloc(concurrent, EventTransformer::concurrent);
        bloc.add(Fetch{QStringLiteral("one")});
        bloc.add(Fetch{QStringLiteral("two")});
        EXPECT_FALSE(concurrent.cancelled(0) || concurrent.cancelled(1));
        bloc.close();
        EXPECT_TRUE(concurrent.cancelled(0) && concurrent.cancelled(1));
        concurrent.answerAll();
        EXPECT_EQ(bloc.state(), Shown{});
    }
    EXPECT_TRUE(log.records().empty());
}

// The read after a timer wait (the application's secure-store jobs and network replies are kept
// the same way) is still the holder's: closing it then cancels that read, and the closed holder
// shows nothing. An open holder's chain runs to its end.
TEST_F(CallOwnershipTest, AChainKeepsItsOwnerAcrossAWaitThatIsNotABackendCall)
{
    QtAsyncDelay delay;
    ReaderCubit closing(reads);
    ReaderCubit staying(reads);
    QCoro::Task<> closingLoad = closing.loadChain(delay);
    QCoro::Task<> stayingLoad = staying.loadChain(delay);
    reads.answer(0);
    reads.answer(1);
    QTRY_COMPARE(reads.count(), 4);
    closing.close();
    EXPECT_TRUE(reads.cancelled(2));
    EXPECT_FALSE(reads.cancelled(3));
    reads.answer(2);
    reads.answer(3);
    EXPECT_EQ(closing.state(), Shown{});
    EXPECT_EQ(staying.state(), (Shown{QStringLiteral("first then second"), {}}));
    EXPECT_TRUE(closingLoad.isReady() && stayingLoad.isReady());
    EXPECT_TRUE(log.records().empty());
}

// A listener of a holder's state is another party: what it starts while the holder's answer is
// delivered is not the holder's, so the holder's close leaves it alone.
TEST_F(CallOwnershipTest, WhatAListenerStartsIsNotTheNotifyingHoldersCall)
{
    ReaderCubit holder(reads);
    std::optional<QCoro::Task<QString>> listenersRead;
    holder.subscribe(nullptr, [&](const Shown&, const Shown&) {
        if (!listenersRead)
            listenersRead.emplace(reads.read(QStringLiteral("of the listener")));
    });
    QCoro::Task<> load = holder.load(QStringLiteral("a"));
    reads.answer(0);
    ASSERT_EQ(reads.count(), 2);
    holder.close();
    EXPECT_FALSE(reads.cancelled(1));
    reads.answer(1);
    EXPECT_TRUE(listenersRead->isReady());
}

} // namespace
} // namespace movra
