#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/kivo_cubit_base.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/safe_post_frame_callback.h"
#include "tests/core/bloc/manual_event.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace movra {
namespace {

using testing::ManualEvent;

struct TestState : KivoCubitBaseState
{
    int value = 0;
    bool operator==(const TestState&) const = default;
};

class TestCubit final : public KivoCubitBase<TestState>
{
public:
    TestCubit() : KivoCubitBase(TestState{}) {}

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
        ++resetCalls;
        if (resetGate) {
            co_await *resetGate;
        }
        if (!keepsFailure) {
            TestState next = state();
            next.failure = nullptr;
            emitState(std::move(next));
        }
        resetDone = true;
    }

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
        auto closed = std::make_shared<ManualEvent>();
        open.push_back(closed);
        co_await *closed;
    }

    void closeBox()
    {
        ASSERT_FALSE(open.empty());
        auto box = open.front();
        open.erase(open.begin());
        box->set();
    }

    std::vector<FailurePtr> shown;
    std::vector<QWidget*> contexts;
    std::vector<std::shared_ptr<ManualEvent>> open;
};

FailurePtr failure(const char* message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QString::fromLatin1(message));
}

class FailureListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProviderScope::of(&page)->provide(&cubit);
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(box);
        page.setParent(&root);
        listener = new BlocFailureListener<TestCubit>(new QLabel(QStringLiteral("content")), &page,
                                                      [this](const TestState& state) {
                                                          closedStates.push_back(state);
                                                          resetDoneWhenClosed.push_back(cubit.resetDone);
                                                      });
    }

    // Boxes a test leaves open are closed, so no coroutine stays suspended after it.
    void TearDown() override
    {
        while (!box->open.empty()) {
            box->closeBox();
        }
    }

    QWidget root;
    QWidget page;
    TestCubit cubit;
    std::shared_ptr<FakeErrorBox> box = std::make_shared<FakeErrorBox>();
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
    cubit.fail(failure("a"), 2);
    EXPECT_EQ(box->shown.size(), 1u) << "an equal failure is not shown again";
    EXPECT_EQ(cubit.resetCalls, 0) << "nothing is reset while the box is open";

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
    gate.set();
    ASSERT_EQ(resetDoneWhenClosed.size(), 1u);
    EXPECT_TRUE(resetDoneWhenClosed.front());
}

TEST_F(FailureListenerTest, AHolderThatKeepsItsFailureIsNotShownItAgain)
{
    cubit.keepsFailure = true;
    cubit.fail(failure("a"));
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
    cubit.close();
    cubit.setValue(2);
    cubit.fail(failure("late"));
    EXPECT_EQ(cubit.state().value, 1);
    EXPECT_EQ(cubit.state().failure, nullptr);
    EXPECT_EQ(changes, 1);
}

TEST(SafePostFrameCallbackTest, RunsOnceLaterOnlyForAWidgetThatExists)
{
    int runs = 0;
    auto widget = std::make_unique<QWidget>();
    safePostFrameCallback(widget.get(), [&] { ++runs; });
    EXPECT_EQ(runs, 0) << "not before the current events are done";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    safePostFrameCallback(nullptr, [&] { ++runs; });
    safePostFrameCallback(widget.get(), [&] { ++runs; });
    widget.reset(); // gone before the callback's turn
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace movra
