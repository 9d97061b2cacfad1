/*
 * Exercises how state holders load data and carry failures, how a listener shows those failures in
 * an error box, and how a callback is deferred for a widget. Most tests steer the order of events
 * by hand: a coroutine waits on a manual event, and setting it resumes the coroutine before set()
 * returns, so expectations can follow at once. In the listener tests a failure goes from the
 * cubit's state to the box, and closing the box leads to the reset and then to the closed
 * callback. The load tests release answers in a chosen order to see which run may still change the
 * state.
 */
#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/kivo_cubit_base.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/safe_post_frame_callback.h"
#include "tests/core/bloc/manual_event.h"
#include "tests/core/common/recording_log.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/result/result.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace movra {
namespace {

using testing::ManualEvent;

// The defaulted comparison covers the base part, with its failure and loading flag, as well as the
// value.
struct TestState : KivoCubitBaseState
{
    int value = 0;
    bool operator==(const TestState&) const = default;
};

class TestCubit final : public KivoCubitBase<TestState>
{
public:
    TestCubit() : KivoCubitBase(TestState{}) {}

    // Without a second argument the value goes back to 0, whereas setValue() keeps the failure
    // already in the state. The tests rely on both.
    void fail(FailurePtr failure, int value = 0)
    {
        TestState next = state();
        next.failure = std::move(failure);
        next.value = value;
        emitState(std::move(next));
    }
    void setValue(int value)
    {
        TestState next = state();
        next.value = value;
        emitState(std::move(next));
    }

    // The reset waits for `resetGate` when one is set; keepsFailure models a holder whose
    // reset leaves the state unchanged.
    QCoro::Task<> resetFailure() override
    {
        // Counted before the wait, so a test can tell a reset that has begun from one that is
        // done.
        ++resetCalls;
        if (resetGate) {
            co_await *resetGate;
        }
        if (!keepsFailure) {
            TestState next = state();
            next.failure = nullptr;
            emitState(std::move(next));
        }
        // Set last, and also when the failure is kept, so it means that the reset ran to its end
        // and not that the failure is gone.
        resetDone = true;
    }

    // Not owned: the gate has to outlive a reset that waits on it.
    ManualEvent* resetGate = nullptr;
    bool keepsFailure = false;
    bool resetDone = false;
    int resetCalls = 0;
};

// The error box as the design system will show it, recorded; each box stays open until
// the test closes it.
class FakeErrorBox final : public ErrorMessageBoxPresenter
{
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget* context, FailurePtr failure) override
    {
        shown.push_back(failure);
        contexts.push_back(context);
        // The coroutine and the list share the event, so it stays alive for the waiting coroutine
        // after closeBox() has taken it off the list.
        auto closed = std::make_shared<ManualEvent>();
        // Has to come before the wait, which hands control back to the test; closeBox() would
        // otherwise find no box to close.
        open.push_back(closed);
        co_await *closed;
    }

    // Closes the box that was opened first.
    void closeBox()
    {
        ASSERT_FALSE(open.empty());
        auto box = open.front();
        // Taken off the list before it is set, because set() runs what waited on the box straight
        // away, and that may open another one.
        open.erase(open.begin());
        box->set();
    }

    std::vector<FailurePtr> shown;
    std::vector<QWidget*> contexts;
    std::vector<std::shared_ptr<ManualEvent>> open;
};

// Makes a new object on each call, so two calls with the same message give failures that are equal
// by content but not by address. The tests use this to check that the listener compares content.
FailurePtr failure(const char* message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QString::fromLatin1(message));
}

class FailureListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cubit is offered on the page and the presenter on the page's parent, so the listener
        // under the page needs both levels. Providers and parent link are in place before the
        // listener is built.
        ProviderScope::of(&page)->provide(&cubit);
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(box);
        page.setParent(&root);
        listener = new BlocFailureListener<TestCubit>(new QLabel(QStringLiteral("content")), &page,
                                                      [this](const TestState& state) {
                                                          closedStates.push_back(state);
                                                          // Taken at the moment of the callback, since reading
                                                          // the flag after the test would not show which came
                                                          // first.
                                                          resetDoneWhenClosed.push_back(cubit.resetDone);
                                                      });
    }

    // Boxes a test leaves open are closed, so no coroutine stays suspended after it.
    void TearDown() override
    {
        // Checked again after each close, because resuming a listener could open a further box.
        while (!box->open.empty()) {
            box->closeBox();
        }
    }

    // Declared before page so that page is destroyed first and leaves its parent; in the reverse
    // order root would delete a child that is a member of this fixture.
    QWidget root;
    QWidget page;
    TestCubit cubit;
    std::shared_ptr<FakeErrorBox> box = std::make_shared<FakeErrorBox>();
    // Belongs to page through Qt's parent link, but a test may delete it earlier, which also
    // removes it from page.
    BlocFailureListener<TestCubit>* listener = nullptr;
    std::vector<TestState> closedStates;
    std::vector<bool> resetDoneWhenClosed;
};

TEST_F(FailureListenerTest, ANewFailureIsShownOnceThenReset)
{
    cubit.fail(failure("a"));
    ASSERT_EQ(box->shown.size(), 1u);
    EXPECT_TRUE(sameFailure(box->shown.front(), failure("a")));
    EXPECT_EQ(box->contexts.front(), listener);

    cubit.setValue(1); // the same failure stays in the state
    // A new failure object with equal content and a changed value, 2, which the state handed to
    // the closed callback must carry.
    cubit.fail(failure("a"), 2);
    EXPECT_EQ(box->shown.size(), 1u) << "an equal failure is not shown again";
    EXPECT_EQ(cubit.resetCalls, 0) << "nothing is reset while the box is open";

    // Everything that follows the close happens inside this call: the reset, then the callback
    // with the state as the reset left it, so no failure but still value 2.
    box->closeBox();
    EXPECT_EQ(cubit.resetCalls, 1);
    EXPECT_EQ(cubit.state().failure, nullptr);
    ASSERT_EQ(closedStates.size(), 1u);
    EXPECT_EQ(closedStates.front().failure, nullptr);
    EXPECT_EQ(closedStates.front().value, 2);

    cubit.fail(failure("a"));
    EXPECT_EQ(box->shown.size(), 2u) << "once cleared, the same failure shows again";
}

TEST_F(FailureListenerTest, StatesWithoutANewFailureShowNothing)
{
    cubit.setValue(1);
    cubit.setValue(2);
    EXPECT_TRUE(box->shown.empty());

    cubit.fail(failure("a"));
    // Clearing a failure changes the state but brings nothing to show, so the count stays at 1
    // until "b" arrives.
    cubit.fail(nullptr);
    EXPECT_EQ(box->shown.size(), 1u);
    cubit.fail(failure("b"));
    EXPECT_EQ(box->shown.size(), 2u) << "a different failure is new";
}

TEST_F(FailureListenerTest, TheResetCompletesBeforeOnClosedIsCalled)
{
    ManualEvent gate;
    cubit.resetGate = &gate;
    cubit.fail(failure("a"));
    box->closeBox();
    EXPECT_EQ(cubit.resetCalls, 1);
    EXPECT_TRUE(closedStates.empty()) << "waits for the reset";
    // The reset marks itself done before the listener's wait on it ends, so the flag recorded in
    // the callback is true.
    gate.set();
    ASSERT_EQ(resetDoneWhenClosed.size(), 1u);
    EXPECT_TRUE(resetDoneWhenClosed.front());
}

TEST_F(FailureListenerTest, AHolderThatKeepsItsFailureIsNotShownItAgain)
{
    cubit.keepsFailure = true;
    cubit.fail(failure("a"));
    // The reset runs but leaves "a" in the state. The states with 5 and 6 carry an equal failure,
    // so neither counts as new, and the closed callback still comes exactly once.
    box->closeBox();
    cubit.setValue(5);
    cubit.fail(failure("a"), 6);
    EXPECT_EQ(box->shown.size(), 1u);
    ASSERT_EQ(closedStates.size(), 1u);
    EXPECT_NE(closedStates.front().failure, nullptr);
}

TEST_F(FailureListenerTest, TheListenerMayGoAwayWhileItsBoxIsOpen)
{
    cubit.fail(failure("a"));
    // The coroutine waiting on the box outlives the listener. When the box closes it must neither
    // reset the cubit nor call back, as the listener it would act for is gone.
    delete listener;
    box->closeBox();
    EXPECT_EQ(cubit.resetCalls, 0);
    EXPECT_TRUE(closedStates.empty());
}

TEST(SafeEmitTest, EmittingAfterCloseChangesNothing)
{
    TestCubit cubit;
    int changes = 0;
    cubit.subscribe(nullptr, [&](const TestState&, const TestState&) { ++changes; });
    cubit.setValue(1);
    // From here on emissions are dropped: neither the 2 nor the late failure reaches the state or
    // the subscriber, so the count stays at 1.
    cubit.close();
    cubit.setValue(2);
    cubit.fail(failure("late"));
    EXPECT_EQ(cubit.state().value, 1);
    EXPECT_EQ(cubit.state().failure, nullptr);
    EXPECT_EQ(changes, 1);
}

// A holder that reads a number the way the application's holders read an entity.
class NumberCubit final : public KivoCubitBase<TestState>
{
public:
    NumberCubit() : KivoCubitBase(TestState{}) {}

    QCoro::Task<> read(QCoro::Task<Result<int>> answer)
    {
        // read() is not a coroutine, so its parameter does not outlast the call; the reference
        // capture relies on loadInto() calling the function before it first suspends. The second
        // function puts the data of a successful answer into the next state.
        return loadInto([&answer] { return std::move(answer); },
                        [](TestState& next, int value) { next.value = value; });
    }
    // A read whose calls are this holder's, held until `reply` is set.
    QCoro::Task<> readFromBackend(ManualEvent reply, std::shared_ptr<int> cancels)
    {
        // The task begins inside the callable, while loadInto() runs it, and that makes its
        // backend call this holder's, to be cancelled by close(). The task handed to read() has
        // already begun outside.
        return loadInto([&] { return answerAfterCall(std::move(reply), std::move(cancels)); },
                        [](TestState& next, int value) { next.value = value; });
    }
    // Ends the load under way without starting another, so a late answer cannot bring back a
    // deleted entity.
    void deleted() { supersedeLoad(); }
    // Shows 10 once `first` is answered, then 20 once `second` is: one load in two steps.
    QCoro::Task<> readInSteps(ManualEvent first, ManualEvent second)
    {
        // The events are captured by value: copies share one state, so setting the test's event
        // wakes the coroutine that holds a copy.
        return loadInSteps([this, first, second](const LoadRun& run) { return twoSteps(run, first, second); });
    }
    // Adds 100 once `reply` is answered, as a part of the load under way.
    QCoro::Task<> addToTheLoad(ManualEvent reply)
    {
        return joinLoad([this, reply](const LoadRun& run) { return addStep(run, reply); });
    }

    // Whether guard() takes an `Awaited`: a task begun outside the holder has no owner here, so
    // guard() refuses it at compile time; a callable that begins one it takes.
    template<class Awaited>
    static constexpr bool guards()
    {
        // Within a template an invalid call makes this expression false instead of stopping the
        // build, so the static assertions can check a refusal as well as an acceptance.
        return requires(const NumberCubit& c, Awaited awaited)
        {
            c.guard(std::move(awaited));
        };
    }
    void runUnawaited(QCoro::Task<> task) { detach(std::move(task)); }
    void setValue(int value)
    {
        TestState next = state();
        next.value = value;
        emitState(std::move(next));
    }
    void fail(FailurePtr failure)
    {
        TestState next = state();
        next.failure = std::move(failure);
        emitState(std::move(next));
    }

private:
    // The run and the events are taken by value, which keeps them in the coroutine's frame across
    // both waits.
    QCoro::Task<> twoSteps(LoadRun run, ManualEvent first, ManualEvent second)
    {
        // If the run has been ended meanwhile, the read gives no result back and this setValue()
        // is not reached. data() is taken without a check because the answers made here are
        // successes.
        setValue((co_await run.read([&] { return answerAfterReply(first, 10); })).data());
        setValue((co_await run.read([&] { return answerAfterReply(second, 20); })).data());
    }
    QCoro::Task<> addStep(LoadRun run, ManualEvent reply)
    {
        const Result<int> added = co_await run.read([&] { return answerAfterReply(reply, 100); });
        // The state is read after the wait, so 100 is added to what is shown when the answer
        // comes, not to what was shown when the part began.
        setValue(state().value + added.data());
    }
    static QCoro::Task<Result<int>> answerAfterReply(ManualEvent reply, int value)
    {
        co_await reply;
        co_return Result<int>::success(value);
    }
    static QCoro::Task<Result<int>> answerAfterCall(ManualEvent reply, std::shared_ptr<int> cancels)
    {
        co_await testing::backendCall(std::move(reply), std::move(cancels));
        co_return Result<int>::success(7);
    }
};

QCoro::Task<Result<int>> answerAfter(ManualEvent reply, Result<int> answer)
{
    co_await reply;
    co_return answer;
}

QCoro::Task<> throwAfter(ManualEvent reply)
{
    // Waiting first makes the exception arise after the code that started the task has moved on,
    // so no caller is there to catch it.
    co_await reply;
    throw std::runtime_error("unexpected");
}

static_assert(!NumberCubit::guards<QCoro::Task<int>>());
static_assert(NumberCubit::guards<std::function<QCoro::Task<int>()>>());

TEST(LoadTest, ShowsLoadingThenTheDataOrTheFailure)
{
    struct Case
    {
        Result<int> answer;
        int value;
        bool failed;
    };
    // Each case starts with 1 on show: the success replaces it with 3, the failure leaves it and
    // adds the failure.
    const Case cases[] = {
        {Result<int>::success(3), 3, false},
        {Result<int>::failure(failure("read")), 1, true},
    };
    for (const Case& c : cases) {
        NumberCubit cubit;
        cubit.setValue(1);
        ManualEvent reply;
        auto reading = cubit.read(answerAfter(reply, c.answer));
        EXPECT_TRUE(cubit.state().isLoading);
        reply.set();
        EXPECT_FALSE(cubit.state().isLoading);
        EXPECT_EQ(cubit.state().value, c.value) << "a failure keeps what was shown";
        EXPECT_EQ(cubit.state().failure != nullptr, c.failed);
    }
}

TEST(LoadTest, AnOlderAnswerIsDroppedWhenANewerLoadOrADeletionCameFirst)
{
    NumberCubit cubit;
    ManualEvent older;
    ManualEvent newer;
    auto first = cubit.read(answerAfter(older, Result<int>::success(1)));
    auto second = cubit.read(answerAfter(newer, Result<int>::success(2)));
    // The newer load is answered first and shows 2; the older answer, 1, then arrives and is
    // dropped.
    newer.set();
    older.set();
    EXPECT_EQ(cubit.state().value, 2);

    ManualEvent late;
    auto third = cubit.read(answerAfter(late, Result<int>::success(3)));
    cubit.deleted();
    late.set();
    EXPECT_EQ(cubit.state().value, 2) << "an entity deleted meanwhile is not brought back";
}

TEST(LoadTest, AStepwiseLoadShowsEachStepUntilANewerLoadOrTheCloseEndsIt)
{
    struct Case
    {
        const char* name;
        // After the first step; a newer load is still waiting for its answer.
        std::function<std::optional<QCoro::Task<>>(NumberCubit&, ManualEvent)> between;
        int shown;
    };
    // Left alone, the second step replaces 10 with 20. A newer load, a deletion or a close in
    // between leaves 10, because the second step's answer no longer counts.
    const Case cases[] = {
        {"left alone", [](NumberCubit&, ManualEvent) { return std::optional<QCoro::Task<>>(); }, 20},
        {"a newer load",
         [](NumberCubit& cubit, ManualEvent pending) {
             return std::optional<QCoro::Task<>>(cubit.read(answerAfter(pending, Result<int>::success(5))));
         },
         10},
        {"a deletion",
         [](NumberCubit& cubit, ManualEvent) {
             cubit.deleted();
             return std::optional<QCoro::Task<>>();
         },
         10},
        {"closed",
         [](NumberCubit& cubit, ManualEvent) {
             cubit.close();
             return std::optional<QCoro::Task<>>();
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberCubit cubit;
        ManualEvent first;
        ManualEvent second;
        auto reading = cubit.readInSteps(first, second);
        first.set();
        EXPECT_EQ(cubit.state().value, 10) << "the first step shows before the second is read";
        ManualEvent pending;
        // Kept until the end of the case so that its completion can be checked; it is empty where
        // no newer load was begun.
        const std::optional<QCoro::Task<>> newer = c.between(cubit, pending);
        // Also set for a run that was ended: its coroutine still has to be resumed to finish,
        // though it shows nothing. The newer load's 5 is still held back at this point.
        second.set();
        EXPECT_EQ(cubit.state().value, c.shown);
        EXPECT_TRUE(reading.isReady()) << "an ended run does not stay suspended";
        // The newer load ends too, so that nothing is left suspended when the holder goes.
        pending.set();
        EXPECT_TRUE(!newer || newer->isReady());
    }
}

TEST(LoadTest, APartJoinedToALoadEndsWithItWhenANewerLoadBegins)
{
    NumberCubit cubit;
    cubit.setValue(1);
    ManualEvent added;
    // No load is under way here, and the joined part still applies: 1 + 100 = 101.
    auto adding = cubit.addToTheLoad(added);
    added.set();
    EXPECT_EQ(cubit.state().value, 101);

    ManualEvent late;
    auto lateAdding = cubit.addToTheLoad(late);
    ManualEvent newer;
    auto reading = cubit.read(answerAfter(newer, Result<int>::success(2)));
    late.set();
    newer.set();
    EXPECT_EQ(cubit.state().value, 2) << "the part of the older load is dropped";
}

TEST(LoadTest, AClosedHolderCancelsItsReadAndShowsNothingOfIt)
{
    NumberCubit cubit;
    ManualEvent reply;
    const auto cancels = std::make_shared<int>(0);
    auto reading = cubit.readFromBackend(reply, cancels);
    cubit.close();
    EXPECT_EQ(*cancels, 1);
    // The answer comes after the cancellation. A closed holder emits nothing for it, neither the
    // end of loading nor a failure.
    reply.set();
    EXPECT_TRUE(cubit.state().isLoading) << "the closed holder's state stays as it was";
    EXPECT_EQ(cubit.state().failure, nullptr);
}

TEST(LoadTest, TheDefaultResetClearsTheFailureOnly)
{
    NumberCubit cubit;
    cubit.setValue(4);
    cubit.fail(failure("a"));
    // NumberCubit does not override the reset, so this is the base class's own, unlike in the
    // listener tests.
    auto reset = cubit.resetFailure();
    EXPECT_EQ(cubit.state().failure, nullptr);
    EXPECT_EQ(cubit.state().value, 4);
}

TEST(DetachTest, AnExceptionOfWorkNobodyAwaitsIsLoggedAndShownAsAFailure)
{
    testing::ScopedRecordingLog log;
    NumberCubit cubit;
    ManualEvent reply;
    cubit.runUnawaited(throwAfter(reply));
    EXPECT_EQ(cubit.state().failure, nullptr);
    // The exception is thrown inside this call but does not escape from it: detach() logs it under
    // the holder's class name and puts a failure with its text into the state.
    reply.set();
    ASSERT_NE(cubit.state().failure, nullptr);
    EXPECT_TRUE(cubit.state().failure->message().contains(QStringLiteral("unexpected")));
    EXPECT_FALSE(cubit.state().isLoading);
    ASSERT_EQ(log.records().size(), 1);
    EXPECT_TRUE(log.records().front().name.contains(QStringLiteral("NumberCubit")));
}

TEST(DetachTest, AHolderGoneMeanwhileIsNotTouchedButTheExceptionIsLogged)
{
    testing::ScopedRecordingLog log;
    ManualEvent reply;
    {
        // The inner scope destroys the cubit while its task is still suspended; the event is
        // declared outside so that it can resume the task afterwards.
        NumberCubit cubit;
        cubit.runUnawaited(throwAfter(reply));
    }
    reply.set();
    EXPECT_EQ(log.records().size(), 1);
}

// A holder whose state has no failure to show: what a page starts on it without awaiting is
// still not lost when it throws, and leaves the state as it was.
class PlainCubit final : public Cubit<int>
{
public:
    PlainCubit() : Cubit<int>(0) {}
};

TEST(DetachTest, AHolderWithoutAFailureStateLogsWhatItsStartedTaskThrows)
{
    testing::ScopedRecordingLog log;
    PlainCubit cubit;
    ManualEvent reply;
    // start() is called from outside the holder, while the other tests reach detach() through a
    // member of the cubit.
    cubit.start(throwAfter(reply));
    reply.set();
    ASSERT_EQ(log.records().size(), 1);
    EXPECT_TRUE(log.records().front().name.contains(QStringLiteral("PlainCubit")));
    EXPECT_EQ(cubit.state(), 0);
}

TEST(DetachTest, ACancelledReadEndsQuietly)
{
    testing::ScopedRecordingLog log;
    ManualEvent reply;
    const auto cancels = std::make_shared<int>(0);
    {
        NumberCubit cubit;
        // Destroying the holder is enough to cancel its read, with no call to close(). Unlike the
        // exception of the previous tests, the cancellation leaves no log record.
        cubit.runUnawaited(cubit.readFromBackend(reply, cancels));
    }
    reply.set();
    EXPECT_EQ(*cancels, 1);
    EXPECT_TRUE(log.records().isEmpty());
}

TEST(SafePostFrameCallbackTest, RunsOnceLaterOnlyForAWidgetThatExists)
{
    int runs = 0;
    auto widget = std::make_unique<QWidget>();
    safePostFrameCallback(widget.get(), [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "not before the current events are done";
    // Events are processed twice so that a callback that ran again on a later turn would raise the
    // count to 2.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    // Without a widget the callback is dropped rather than run, so neither this call nor the next
    // one raises the count above 1.
    safePostFrameCallback(nullptr, [&] { ++runs; });
    safePostFrameCallback(widget.get(), [&] { ++runs; });
    widget.reset(); // gone before the callback's turn
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace movra
