/*
 * A hand-driven clock for coroutine tests: wait() parks its caller with a due time, and advance()
 * moves the clock and wakes the parked callers.
 */
#pragma once

#include "core/bloc/async_delay.h"
#include "tests/core/bloc/manual_event.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace movra::testing {

// Time that moves only when the test advances it; waiters due by then resume in order,
// synchronously inside advance().
class ManualAsyncDelay final : public AsyncDelay
{
public:
    QCoro::Task<> wait(std::chrono::milliseconds duration) override
    {
        auto waiter = std::make_shared<Waiter>();
        waiter->due = m_now + duration;
        m_waiters.push_back(waiter);
        co_await waiter->event;
    }

    void advance(std::chrono::milliseconds step)
    {
        const auto target = m_now + step;
        for (;;) {
            auto next = std::min_element(m_waiters.begin(), m_waiters.end(),
                                         [](const auto& a, const auto& b) { return a->due < b->due; });
            if (next == m_waiters.end() || (*next)->due > target) {
                break;
            }
            // The waiter leaves the vector before its event is set, because the resumed coroutine
            // may call wait() again and the push_back would invalidate next.
            const auto waiter = *next;
            m_waiters.erase(next);
            // The clock stops at each due time: in advance(500ms) from 0, a waiter resumed at 300
            // that waits 100ms more is due at 400 and still resumes in this call.
            m_now = waiter->due;
            waiter->event.set();
        }
        m_now = target;
    }

    int pending() const { return int(m_waiters.size()); }

private:
    struct Waiter
    {
        std::chrono::milliseconds due{0};
        ManualEvent event;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Waiter>> m_waiters;
};

} // namespace movra::testing
