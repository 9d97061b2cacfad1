/*
 * Checks how Bloc runs its handlers: how each transformer treats events that overlap, and what
 * closing, destroying and throwing do to handlers that are suspended. CounterBloc makes this
 * repeatable: its Load handler waits at a gate chosen by the event's id, and the test sets that
 * gate to let the handler finish inside set(). Its Tick handler does not wait, so it shows whether
 * the bloc still takes events. Recorded log entries tell real errors from mere cancellation.
 */
#include "core/bloc/bloc.h"
#include "tests/core/common/recording_log.h"
#include "tests/core/bloc/manual_event.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <variant>

namespace movra {
namespace {

using testing::ManualEvent;

struct Load
{
    int id;
};
struct Tick
{
};
using CounterEvent = std::variant<Load, Tick>;

struct CounterState
{
    QList<int> loaded;
    int ticks = 0;
    friend bool operator==(const CounterState&, const CounterState&) = default;
};

// What the handlers did, kept apart from the bloc so it can be read after the bloc is gone.
struct HandlerTrace
{
    int started = 0;
    int ended = 0;   // a handler's frame unwound or returned, after its gate was set or not
    int emitted = 0; // a handler reached its emit after its wait
};

// Each Load waits for the gate of its id, then appends the id.
class CounterBloc : public Bloc<CounterEvent, CounterState>
{
public:
    CounterBloc(EventTransformer transformer, bool useGuard, QObject* parent = nullptr) : Bloc(CounterState{}, parent)
    {
        on<Load>(
            [this, useGuard, trace = trace](Load event, Emitter<CounterState> emitter) -> QCoro::Task<> {
                // The bloc's own members are touched only before the wait or after the
                // cancellation check, because the bloc may be destroyed while the handler is
                // suspended.
                started.append(event.id);
                ++trace->started;
                // This object lives in the coroutine frame, so its destructor counts a plain
                // return and an unwinding alike. It holds its own pointer to the trace because the
                // bloc may be gone by then.
                struct Ended
                {
                    std::shared_ptr<HandlerTrace> trace;
                    ~Ended() { ++trace->ended; }
                } ended{trace};
                // Looking up a missing id creates its gate. References into a std::map stay valid
                // when other ids are added and when the map is swapped, so a suspended handler can
                // keep this one.
                ManualEvent& gate = gates[event.id];
                if (useGuard) {
                    // A cancelled handler does not get past the guard, so no check is needed after
                    // it.
                    co_await emitter.guard([&] { return testing::after(gate); });
                } else {
                    co_await gate;
                    // Without the guard a cancelled handler does resume here, and it must leave
                    // before state() reads through a bloc that may no longer exist.
                    if (emitter.isDone()) {
                        co_return;
                    }
                }
                ++trace->emitted;
                // The state is read after the wait, so handlers that overlap build on each other's
                // results instead of overwriting them.
                CounterState next = state();
                next.loaded.append(event.id);
                emitter(next);
            },
            transformer);
        on<Tick>([this](Tick, Emitter<CounterState> emitter) {
            CounterState next = state();
            ++next.ticks;
            emitter(next);
        });
    }

    QList<int> started;
    std::map<int, ManualEvent> gates;
    std::shared_ptr<HandlerTrace> trace = std::make_shared<HandlerTrace>();
};

class BlocTest : public ::testing::Test
{
protected:
    testing::ScopedRecordingLog log;
};

TEST_F(BlocTest, sequentialHandlesOneEventAtATimeInArrivalOrder)
{
    CounterBloc bloc(EventTransformer::sequential, false);
    bloc.add(Load{1});
    bloc.add(Load{2});
    bloc.add(Load{3});
    EXPECT_EQ(bloc.started, (QList<int>{1}));

    bloc.gates[2].set(); // finishing early does not let 2 overtake 1
    EXPECT_EQ(bloc.started, (QList<int>{1}));
    // One set() runs a chain: 1 finishes, 2 starts and passes its gate, which is already set, then
    // 3 starts and waits. Hence three are started but only 1 and 2 are loaded.
    bloc.gates[1].set();
    EXPECT_EQ(bloc.started, (QList<int>{1, 2, 3}));
    EXPECT_EQ(bloc.state().loaded, (QList<int>{1, 2}));
    bloc.gates[3].set();
    EXPECT_EQ(bloc.state().loaded, (QList<int>{1, 2, 3}));
}

TEST_F(BlocTest, concurrentStartsEveryEventAtOnce)
{
    CounterBloc bloc(EventTransformer::concurrent, false);
    bloc.add(Load{1});
    bloc.add(Load{2});
    EXPECT_EQ(bloc.started, (QList<int>{1, 2}));
    // The handlers finish in the order their gates are set, not the order of arrival, so the list
    // reads 2, 1.
    bloc.gates[2].set();
    bloc.gates[1].set();
    EXPECT_EQ(bloc.state().loaded, (QList<int>{2, 1}));
}

TEST_F(BlocTest, restartableIgnoresTheEmitsOfTheReplacedHandler)
{
    for (const bool useGuard : {false, true}) {
        SCOPED_TRACE(useGuard ? "guarded" : "checked");
        CounterBloc bloc(EventTransformer::restartable, useGuard);
        bloc.add(Load{1});
        bloc.add(Load{2});
        EXPECT_EQ(bloc.started, (QList<int>{1, 2}));
        bloc.gates[1].set(); // the replaced handler resumes: no effect
        EXPECT_EQ(bloc.state().loaded, QList<int>{});
        bloc.gates[2].set();
        EXPECT_EQ(bloc.state().loaded, (QList<int>{2}));
        bloc.add(Load{3}); // nothing runs any more: a new event starts normally
        bloc.gates[3].set();
        EXPECT_EQ(bloc.state().loaded, (QList<int>{2, 3}));
    }
    // Cancellation is not an error.
    EXPECT_TRUE(log.records().isEmpty());
}

TEST_F(BlocTest, droppableDropsEventsWhileBusy)
{
    CounterBloc bloc(EventTransformer::droppable, false);
    bloc.add(Load{1});
    // Event 2 is lost rather than postponed: it does not start even after 1 has finished.
    bloc.add(Load{2});
    EXPECT_EQ(bloc.started, (QList<int>{1}));
    bloc.gates[1].set();
    bloc.add(Load{3});
    bloc.gates[3].set();
    EXPECT_EQ(bloc.started, (QList<int>{1, 3}));
    EXPECT_EQ(bloc.state().loaded, (QList<int>{1, 3}));
}

TEST_F(BlocTest, transformersApplyPerEventType)
{
    CounterBloc bloc(EventTransformer::droppable, false);
    bloc.add(Load{1});
    // The waiting Load keeps only its own event type busy. If the transformer covered the whole
    // bloc, both ticks would be dropped.
    bloc.add(Tick{});
    bloc.add(Tick{});
    EXPECT_EQ(bloc.state().ticks, 2);
    bloc.gates[1].set();
}

TEST_F(BlocTest, nothingIsEmittedAfterClose)
{
    for (const auto transformer : {EventTransformer::sequential, EventTransformer::concurrent,
                                   EventTransformer::restartable, EventTransformer::droppable}) {
        for (const bool useGuard : {false, true}) {
            CounterBloc bloc(transformer, useGuard);
            int notified = 0;
            bloc.subscribe(nullptr, [&notified](const CounterState&, const CounterState&) { ++notified; });
            bloc.add(Load{1});
            bloc.add(Load{2});
            bloc.close();
            // Under sequential and droppable only Load 1 has started, so nobody waits at gate 2;
            // setting both keeps the steps equal for all transformers.
            bloc.gates[1].set();
            bloc.gates[2].set();
            bloc.add(Tick{});
            EXPECT_EQ(bloc.state(), CounterState{});
            EXPECT_EQ(notified, 0);
            EXPECT_TRUE(bloc.isClosed());
        }
    }
}

TEST_F(BlocTest, blocDestroyedWhileHandlersAreSuspended)
{
    for (const auto transformer : {EventTransformer::sequential, EventTransformer::concurrent,
                                   EventTransformer::restartable, EventTransformer::droppable}) {
        for (const bool useGuard : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "transformer " << int(transformer) << ", guard " << useGuard);
            // The gates outlive the bloc, as a pending backend call outlives a page.
            auto gates = std::make_shared<std::map<int, ManualEvent>>();
            std::shared_ptr<HandlerTrace> trace;
            QPointer<QLabel> shown;
            {
                auto* page = new QWidget;
                auto* label = new QLabel(page);
                shown = label;
                // The page is the parent of both label and bloc, so deleting it destroys the two
                // together while handlers are still suspended.
                auto* bloc = new CounterBloc(transformer, useGuard, page);
                // A second owner keeps the counters readable after the bloc is deleted.
                trace = bloc->trace;
                bloc->subscribe(label, [label](const CounterState&, const CounterState& s) {
                    label->setText(QString::number(s.loaded.size()));
                });
                bloc->add(Load{1});
                bloc->add(Load{2});
                // Move the waiters over to gates that stay alive.
                bloc->gates.swap(*gates);
                delete page;
            }
            ASSERT_TRUE(shown.isNull());
            // The number depends on the transformer: 1 for sequential and droppable, 2 for
            // concurrent and restartable. The checks below therefore compare with it, not with a
            // fixed count.
            const int suspended = trace->started;
            EXPECT_GE(suspended, 1);
            (*gates)[1].set();
            (*gates)[2].set();
            // Every suspended handler came back and ended without touching the gone bloc.
            EXPECT_EQ(trace->ended, suspended);
            EXPECT_EQ(trace->emitted, 0);
            EXPECT_EQ((*gates)[1].waiting() + (*gates)[2].waiting(), 0);
        }
    }
}

TEST_F(BlocTest, closingTheBlocCancelsTheCallsItsHandlersAwait)
{
    class FetchBloc : public Bloc<Load, CounterState>
    {
    public:
        FetchBloc(ManualEvent reply, std::shared_ptr<int> cancels) : Bloc(CounterState{})
        {
            on<Load>([reply, cancels](Load, Emitter<CounterState> emitter) -> QCoro::Task<> {
                co_await emitter.guard([&] { return testing::backendCall(reply, cancels); });
                // If this line were reached after the close and took effect, loaded would hold 1
                // and the comparison with an empty state would fail.
                emitter(CounterState{{1}, 0});
            });
        }
    };
    ManualEvent reply;
    const auto cancels = std::make_shared<int>(0);
    FetchBloc bloc(reply, cancels);
    bloc.add(Load{1});
    bloc.close();
    // The cancel is counted before the reply is set, so close() itself cancels the call and does
    // not wait for its answer.
    EXPECT_EQ(*cancels, 1);
    reply.set();
    EXPECT_EQ(bloc.state(), CounterState{});
    EXPECT_TRUE(log.records().empty());
}

TEST_F(BlocTest, aThrowingHandlerIsLoggedAndTheBlocGoesOn)
{
    struct Boom
    {
    };
    using Event = std::variant<Boom, Tick>;
    struct ThrowingBloc : Bloc<Event, CounterState>
    {
        ThrowingBloc() : Bloc(CounterState{})
        {
            on<Boom>(
                [](Boom, Emitter<CounterState>) -> QCoro::Task<> {
                    // The wait makes the exception come from a resumed coroutine, after add() has
                    // returned, and not from inside add().
                    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
                    throw std::runtime_error("handler failed");
                },
                EventTransformer::sequential);
            on<Tick>([this](Tick, Emitter<CounterState> emitter) { emitter(CounterState{{}, state().ticks + 1}); });
        }
    };
    ThrowingBloc bloc;
    bloc.add(Boom{});
    // This one is queued behind the first, so its log entry proves that a throwing handler still
    // lets the next event run.
    bloc.add(Boom{});
    // Both handlers run one after the other; a loaded machine may need more than a few ms.
    for (int i = 0; i < 500 && log.records().size() < 2; ++i) {
        // waitFor runs an event loop, without which the handlers' timers would not fire.
        QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(10)));
    }
    bloc.add(Tick{});
    EXPECT_EQ(bloc.state().ticks, 1);
    ASSERT_EQ(log.records().size(), 2);
    EXPECT_EQ(log.records()[0].name, QStringLiteral("ThrowingBloc"));
    EXPECT_EQ(log.records()[0].error->toString(), QStringLiteral("handler failed"));
}

TEST_F(BlocTest, singleEventTypeAndSharedPointerEvents)
{
    struct Base
    {
        // The virtual destructor makes the type polymorphic, so an Add can be recognised at run
        // time behind a pointer to Base.
        virtual ~Base() = default;
    };
    struct Add : Base
    {
        int n = 0;
    };
    struct PointerBloc : Bloc<std::shared_ptr<const Base>, int>
    {
        PointerBloc() : Bloc(0)
        {
            // The handler is registered for the concrete type and takes the event itself, not the
            // shared pointer that was added; here 0 + 3 gives 3.
            on<Add>([this](Add e, Emitter<int> emitter) { emitter(state() + e.n); });
        }
    };
    PointerBloc bloc;
    auto add = std::make_shared<Add>();
    add->n = 3;
    bloc.add(add);
    bloc.add(std::make_shared<Base>()); // no handler: logged, ignored
    EXPECT_EQ(bloc.state(), 3);
    EXPECT_EQ(log.records().size(), 1);
}

} // namespace
} // namespace movra
