/*
 * Pins down how a Result is taken apart: by when and its one-branch forms, by comparison, and by
 * the helpers when() and resultOrThrowFailure(), which take a task that delivers a Result. later()
 * supplies such a task with a real suspension in it. QCoro::waitFor runs an event loop until its
 * task is done, so the timers fire without further setup.
 */
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>

namespace movra {
namespace {

using namespace std::chrono_literals;

// Each call builds a new object, which lets the equality test compare failures that are equal but
// not identical.
FailurePtr notFound()
{
    return GrpcFailure::fromError({5, QStringLiteral("m"), QStringLiteral("error_StandardNotFound")});
}

TEST(Result, whenCallsOnlyTheMatchingBranch)
{
    const auto success = Result<int>::success(4);
    const auto failure = Result<int>::failure(notFound());

    EXPECT_EQ(success.when([](int v) { return v * 2; }, [](const FailurePtr&) { return -1; }), 8);
    EXPECT_EQ(failure.when([](int v) { return v * 2; }, [](const FailurePtr& f) { return int(f->code()); }), 5);

    // The callback would return 1 and leave the counter at 1, so the two checks together show that
    // it never ran.
    int failureCalls = 0;
    // A success without a success callback calls nothing and yields nothing.
    EXPECT_EQ(success.whenFailure([&](const FailurePtr&) { return ++failureCalls; }), std::nullopt);
    EXPECT_EQ(failureCalls, 0);
    EXPECT_EQ(failure.whenSuccess([](int v) { return v; }), std::nullopt);
    EXPECT_EQ(success.whenSuccess([](int v) { return v + 1; }), 5);

    const auto done = Result<void>::success();
    bool called = false;
    done.whenSuccess([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(done.failure(), nullptr);
}

TEST(Result, equalityIsByVariantAndValue)
{
    EXPECT_EQ(Result<int>::success(1), Result<int>::success(1));
    EXPECT_NE(Result<int>::success(1), Result<int>::success(2));
    EXPECT_EQ(Result<int>::failure(notFound()), Result<int>::failure(notFound())); // distinct objects, equal values
    EXPECT_NE(Result<int>::failure(notFound()), Result<int>::success(1));
    EXPECT_EQ(Result<void>::success(), Result<void>::success());
    EXPECT_NE(Result<void>::success(), Result<void>::failure(notFound()));
    EXPECT_EQ(Result<QList<int>>::success({1, 2}), Result<QList<int>>::success({1, 2}));
}

// The result is taken by value, so it lives in the coroutine frame across the sleep.
QCoro::Task<Result<int>> later(Result<int> result)
{
    co_await QCoro::sleepFor(1ms);
    co_return result;
}

TEST(Result, awaitingWhenDoesNotWaitForAnAsynchronousCallback)
{
    QList<QString> steps;
    QCoro::waitFor(when(
        later(Result<int>::success(3)),
        [&steps](int) -> QCoro::Task<> {
            steps.append(QStringLiteral("callback started"));
            co_await QCoro::sleepFor(20ms);
            steps.append(QStringLiteral("callback finished"));
        },
        [](const FailurePtr&) {}));
    steps.append(QStringLiteral("when completed"));
    EXPECT_EQ(steps, (QList<QString>{QStringLiteral("callback started"), QStringLiteral("when completed")}));
    // 40 ms outlasts the callback's 20 ms sleep, so the third step is appended while steps,
    // captured by reference, still exists.
    QCoro::waitFor(QCoro::sleepFor(40ms));
    EXPECT_EQ(steps.size(), 3);
}

// QCoro::waitFor cannot carry an exception out, so the catch happens inside.
QCoro::Task<FailurePtr> thrownFailure(QCoro::Task<int> chain)
{
    // Only a thrown FailurePtr is caught; a chain that ends normally gives a null pointer.
    try {
        co_await std::move(chain);
    } catch (const FailurePtr& failure) {
        co_return failure;
    }
    co_return FailurePtr();
}

TEST(Result, resultOrThrowFailureThrowsTheVeryFailureObject)
{
    EXPECT_EQ(QCoro::waitFor(resultOrThrowFailure(later(Result<int>::success(7)))), 7);

    const FailurePtr failure = notFound();
    const FailurePtr thrown = QCoro::waitFor(thrownFailure(resultOrThrowFailure(later(Result<int>::failure(failure)))));
    // Comparing addresses checks identity: a copy with the same code and message would not pass.
    EXPECT_EQ(thrown.get(), failure.get());
}

} // namespace
} // namespace movra
