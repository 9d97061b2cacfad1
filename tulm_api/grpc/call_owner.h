#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace movra {

class CallOwner;

// One backend call, from its start to its answer, as the owner that may end it sees it. Until the
// call is sent, cancelling only marks it (the data source then sends nothing); once it is sent,
// cancelling runs what the data source handed over (gRPC's TryCancel). Qt thread only.
class OwnedCall
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The call went out; `cancelSent` ends it. Runs at once when the call was cancelled meanwhile.
    void sent(std::function<void()> cancelSent);
    // The answer is in: nothing is left to cancel.
    void answered() { m_cancelSent = nullptr; }
    std::shared_ptr<CallOwner> owner() const { return m_owner.lock(); }

private:
    friend class CallOwner;
    std::weak_ptr<CallOwner> m_owner;
    std::function<void()> m_cancelSent;
    bool m_owned = false;
    bool m_cancelled = false;
};

// The backend calls of one operation (a bloc's handler run, a cubit's work): closing it cancels
// those still in flight, and a call it is given later is cancelled at once. An owner made under a
// parent (the holder's) closes with it. Qt thread only.
//
// The owner is named where a call starts, never guessed: a data source gives each read it starts
// to the owner installed on this thread by a Scope, or to nobody. Scopes are installed
// - by a state holder's guard(start) while `start` begins the task (a task runs at once up to its
//   first suspension, so the calls it begins then are announced inside the scope);
// - by CallGate while it delivers a call's answer: the continuation belongs to that call's owner;
// - by keepingOwner() while a chain resumes after an await that is not a backend call.
class CallOwner : public std::enable_shared_from_this<CallOwner>
{
public:
    static std::shared_ptr<CallOwner> create(const std::shared_ptr<CallOwner>& parent = nullptr);
    ~CallOwner();
    CallOwner(const CallOwner&) = delete;
    CallOwner& operator=(const CallOwner&) = delete;

    // Cancels the calls in flight and closes the owners made under this one. Idempotent.
    void close();
    bool isOpen() const { return m_open; }

    // Takes `call` unless another owner has it.
    void take(const std::shared_ptr<OwnedCall>& call);

    // A data source announces every call that may be cancelled as it starts, before anything is
    // sent: the owner of the scope under way takes it.
    static void announce(const std::shared_ptr<OwnedCall>& call);
    // The owner of the scope under way, or null.
    static std::shared_ptr<CallOwner> current();

    // Installs `owner` (null: nobody) for the calls started while it lives; restores the outer one.
    class Scope
    {
    public:
        explicit Scope(std::shared_ptr<CallOwner> owner);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<CallOwner> m_outer;
    };

private:
    CallOwner() = default;

    bool m_open = true;
    std::vector<std::weak_ptr<OwnedCall>> m_calls;
    std::vector<std::weak_ptr<CallOwner>> m_children;
};

using CallOwnerPtr = std::shared_ptr<CallOwner>;

namespace detail {

// A coroutine nobody awaits: it runs to its end on its own and frees itself.
struct DetachedRelay
{
    struct promise_type
    {
        DetachedRelay get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

template<class T>
struct KeptOwnerAwaiter
{
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    QCoro::Task<T> task;
    std::optional<Value> value;
    std::exception_ptr error;
    bool suspending = false;
    bool doneInline = false;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> caller)
    {
        suspending = true;
        relay(this, std::move(task), CallOwner::current(), caller);
        // Until the relay resumes the caller (later, from the event loop), this awaiter is alive.
        suspending = false;
        return !doneInline;
    }
    T await_resume()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*value);
    }

    static DetachedRelay relay(KeptOwnerAwaiter* self, QCoro::Task<T> task, std::shared_ptr<CallOwner> owner,
                               std::coroutine_handle<> caller)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                self->value.emplace();
            } else {
                self->value.emplace(co_await std::move(task));
            }
        } catch (...) {
            self->error = std::current_exception();
        }
        if (self->suspending) { // it was done already: the caller goes on without suspending
            self->doneInline = true;
            co_return;
        }
        // `self` lives in the caller's frame, which may be gone once the caller has run on.
        const CallOwner::Scope scope(std::move(owner));
        caller.resume();
    }
};

} // namespace detail

// Awaits `task`, a wait that is not a backend call (a secure-store job, a network reply, a timer),
// and resumes the awaiting chain under the owner it had before: the calls it starts next are still
// that operation's. A backend call needs none of this: its answer is delivered under its owner.
//
//   const auto token = co_await keepingOwner(m_store->readToken());
template<class T>
detail::KeptOwnerAwaiter<T> keepingOwner(QCoro::Task<T> task)
{
    detail::KeptOwnerAwaiter<T> awaiter{std::move(task), std::nullopt, nullptr, false, false};
    return awaiter;
}

} // namespace movra
