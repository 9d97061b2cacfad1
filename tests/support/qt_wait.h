#pragma once

// QtTest's QTRY_VERIFY and QTRY_COMPARE report a failure to QtTest, which a GoogleTest run never
// looks at: the test would pass. These wait the same way and fail the GoogleTest test.

#include <QTest>

#include <gtest/gtest.h>

#undef QTRY_VERIFY
#undef QTRY_COMPARE
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_COMPARE_WITH_TIMEOUT

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                                        \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, timeout)) << #expr

#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                           \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&]() -> bool { return (actual) == (expected); }, timeout);                              \
        ASSERT_EQ(actual, expected);                                                                                   \
    } while (false)

#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 20000)

namespace movra::testing {

// Runs the event loop until `condition` holds (answers and stream events from the gRPC threads are
// delivered meanwhile) or `timeoutMs` has passed; says whether it holds.
template<class Condition>
bool waitUntil(Condition condition, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&]() -> bool { return static_cast<bool>(condition()); }, timeoutMs);
}

} // namespace movra::testing
