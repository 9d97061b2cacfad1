#pragma once

#include "tulm_api/grpc/call_gate.h"

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <optional>
#include <utility>

namespace movra {

// Awaits `task` on behalf of an owner that may go away meanwhile: the task runs to its end either
// way, but the awaiting coroutine resumes through the owner's gate, so once the owner has closed
// it the coroutine is parked and never touches the owner again.
//
//   auto result = co_await guarded(m_gate, m_repository.read(id));
template <class T>
class GuardedAwaiter {
public:
    GuardedAwaiter(CallGatePtr gate, QCoro::Task<T> task) : m_gate(std::move(gate)), m_task(std::move(task)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        run(std::move(m_task), m_gate, &m_result, awaiting);
    }
    T await_resume() { return std::move(*m_result); }

private:
    // `out` lives in the awaiting frame, which is either waiting for this or parked: never freed.
    static QCoro::Task<> run(QCoro::Task<T> task, CallGatePtr gate, std::optional<T> *out,
                             std::coroutine_handle<> awaiting) {
        out->emplace(co_await std::move(task));
        gate->resume(awaiting);
    }

    CallGatePtr m_gate;
    QCoro::Task<T> m_task;
    std::optional<T> m_result;
};

template <class T>
GuardedAwaiter<T> guarded(CallGatePtr gate, QCoro::Task<T> task) {
    return GuardedAwaiter<T>(std::move(gate), std::move(task));
}

} // namespace movra
