#pragma once

#include "tulm_api/grpc/call_owner.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <vector>

namespace movra::testing {

// An awaitable a test completes by hand: stands for a pending backend call. Copies
// share one state, since the compiler may copy the operand of co_await.
class ManualEvent
{
public:
    bool await_ready() const noexcept { return m_shared->set; }
    void await_suspend(std::coroutine_handle<> waiter) { m_shared->waiters.push_back(waiter); }
    void await_resume() const noexcept {}

    void set()
    {
        m_shared->set = true;
        const auto waiters = std::move(m_shared->waiters);
        m_shared->waiters.clear();
        for (auto waiter : waiters) {
            waiter.resume();
        }
    }
    int waiting() const { return int(m_shared->waiters.size()); }

private:
    struct Shared
    {
        bool set = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

template<class T>
QCoro::Task<T> valueAfter(ManualEvent event, T value)
{
    co_await event;
    co_return value;
}

inline QCoro::Task<> after(ManualEvent event)
{
    co_await event;
}

// A backend call as a state holder meets it: announced to the owners of calls as a data source
// does, then pending until `reply` is set. Counts how often its owner cancelled it.
inline QCoro::Task<> backendCall(ManualEvent reply, std::shared_ptr<int> cancels)
{
    const auto call = std::make_shared<OwnedCall>();
    CallOwner::announce(call);
    call->sent([cancels] { ++*cancels; });
    co_await reply;
    call->answered();
}

} // namespace movra::testing
