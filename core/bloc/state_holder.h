#pragma once

#include "core/common/logging/log.h"
#include "core/bloc/state_holder_base.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/grpc/call_owner.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <concepts>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace movra {

// Thrown into a holder's coroutine that resumes after its holder was closed or
// destroyed, or after its handler was restarted: unwinding is the only thing such a
// coroutine may still safely do. The bloc's handler runner catches it quietly.
class OperationCancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

// Outlives its holder: asynchronous work checks it instead of the holder.
struct HolderLifetime
{
    bool open = true;
    // The holder's backend calls, those of every operation among them: closed, and so cancelled,
    // with the holder.
    CallOwnerPtr calls = CallOwner::create();
};

// One piece of asynchronous work of a holder (a bloc's handler run, or the work of a
// cubit), with the backend calls it starts: they end with it.
struct OperationControl
{
    explicit OperationControl(std::shared_ptr<HolderLifetime> life)
        : life(std::move(life))
        , calls(CallOwner::create(this->life->calls))
    {
    }
    bool isDone() const { return cancelled || !life->open; }
    // Ends the work (a restart): its calls in flight are cancelled.
    void cancel()
    {
        cancelled = true;
        calls->close();
    }

    std::shared_ptr<HolderLifetime> life;
    CallOwnerPtr calls;
    bool cancelled = false;
};

namespace detail {

template<class Task>
struct TaskValue;
template<class T>
struct TaskValue<QCoro::Task<T>>
{
    using type = T;
};

template<class Start> concept TaskStart = std::invocable<Start&> && requires
{
    typename TaskValue<std::invoke_result_t<Start&>>::type;
};

} // namespace detail

template<class State>
class StateHolder;
template<class State>
class Emitter;

// A task begun by owned(): the backend calls it began are its operation's. guard() awaits only
// such a task (or a callable it begins one with itself), so a read begun outside an operation's
// owner does not compile there.
template<class T>
class OwnedTask
{
public:
    OwnedTask(OwnedTask&&) noexcept = default;
    OwnedTask& operator=(OwnedTask&&) noexcept = default;

    auto operator co_await() const noexcept { return m_task.operator co_await(); }
    // As a plain task, for a coroutine that checks its holder's lifetime itself (still owned).
    operator QCoro::Task<T>() && { return std::move(m_task); }

private:
    template<class>
    friend class StateHolder;
    template<class>
    friend class Emitter;
    template<class U>
    friend QCoro::Task<U> guardOperation(std::shared_ptr<const OperationControl>, OwnedTask<U>);

    explicit OwnedTask(QCoro::Task<T> task) : m_task(std::move(task)) {}

    QCoro::Task<T> m_task;
};

// Starts the task `start` returns with the backend calls it begins owned by `control`'s
// operation (a task runs at once up to its first wait, so those calls are begun here).
template<detail::TaskStart Start>
std::invoke_result_t<Start&> startOwned(const std::shared_ptr<const OperationControl>& control, Start& start)
{
    const CallOwner::Scope scope(control->calls);
    return std::invoke(start);
}

// Awaits `task`; if the work has ended meanwhile (holder closed or destroyed, handler
// restarted) throws OperationCancelled instead of returning, so the caller never
// touches a holder that may be gone.
template<class T>
QCoro::Task<T> guardOperation(std::shared_ptr<const OperationControl> control, OwnedTask<T> owned)
{
    QCoro::Task<T> task = std::move(owned.m_task);
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (control->isDone()) {
            throw OperationCancelled();
        }
    } else {
        T value = co_await std::move(task);
        if (control->isDone()) {
            throw OperationCancelled();
        }
        co_return value;
    }
}

// The exception being handled, as an error for the log (call it inside a catch block).
inline ErrorPtr currentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return ExceptionError::fromException(e);
    } catch (const ErrorPtr& e) {
        return e;
    } catch (...) {
        return ExceptionError::unknown();
    }
}

// What a load does when the backend answers that its entity is not there. One rule for every
// holder: a read that follows a change event of the entity takes it for a deletion (someone
// deleted the entity meanwhile); a first read and a retry show it as the failure it is.
enum class NotFound { failure, deleted };

constexpr NotFound notFoundAfter(bool followsChangeEvent)
{
    return followsChangeEvent ? NotFound::deleted : NotFound::failure;
}

// Whether `answer` says that the entity read is not there: a failed Result with the backend's
// "not found". A holder whose read answers something else gives its answer type an
// `isEntityNotFound(const Answer&)` beside it.
template<class Answer>
requires requires(const Answer& a)
{
    {
        a.isFailure()
        } -> std::convertible_to<bool>;
    a.failure();
}
bool isEntityNotFound(const Answer& answer)
{
    return answer.isFailure() && std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(answer.failure());
}

using SubscriptionId = quint64;

// Readable name of a holder's dynamic type, for log records.
QString holderTypeName(const std::type_info& type);

template<class State>
class Emitter;

// A holder of one immutable state. A new state is applied only while the holder is
// open and only when it differs from the current one; subscribers are then told
// (previous, current) on the holder's thread, in the order the changes happened.
// State needs operator==.
template<class State>
class StateHolder : public StateHolderBase
{
public:
    using Listener = std::function<void(const State& previous, const State& current)>;

    explicit StateHolder(State initial, QObject* parent = nullptr)
        : StateHolderBase(parent)
        , m_state(std::make_shared<const State>(std::move(initial)))
        , m_life(std::make_shared<HolderLifetime>())
        , m_operations(std::make_shared<OperationControl>(m_life))
    {
    }

    ~StateHolder() override
    {
        m_life->open = false;
        m_life->calls->close();
    }

    const State& state() const { return *m_state; }

    // `listener` is called for every later change until unsubscribe(), close(), or
    // the destruction of `context` (when given).
    SubscriptionId subscribe(QObject* context, Listener listener)
    {
        const SubscriptionId id = ++m_lastSubscriptionId;
        if (isClosed()) {
            return id;
        }
        QMetaObject::Connection onContextGone;
        if (context) {
            onContextGone = QObject::connect(context, &QObject::destroyed, this, [this, id] { unsubscribe(id); });
        }
        m_subscribers.push_back(Subscriber{id, QPointer<QObject>(context), context != nullptr,
                                           std::make_shared<Listener>(std::move(listener)), onContextGone});
        return id;
    }

    void unsubscribe(SubscriptionId id)
    {
        std::erase_if(m_subscribers, [id](const Subscriber& s) {
            if (s.id != id) {
                return false;
            }
            QObject::disconnect(s.onContextGone);
            return true;
        });
    }

    // No state is applied after this; running work sees itself as done and its backend
    // calls still in flight are cancelled.
    virtual void close()
    {
        if (!markClosed()) {
            return;
        }
        m_life->open = false;
        m_life->calls->close();
        for (const Subscriber& s : m_subscribers) {
            QObject::disconnect(s.onContextGone);
        }
        m_subscribers.clear();
        m_pending.clear();
    }

protected:
    // Applies `next` (the guarded emit): ignored after close or when equal to the
    // current state. Called from another thread it is queued to the holder's thread.
    void applyState(State next)
    {
        if (QThread::currentThread() != thread()) {
            // Nothing of the holder is read here: the queued call is dropped if the
            // holder is gone by then.
            QMetaObject::invokeMethod(
                this, [this, next = std::move(next)]() mutable { applyState(std::move(next)); }, Qt::QueuedConnection);
            return;
        }
        if (isClosed() || *m_state == next) {
            return;
        }
        auto previous = std::move(m_state);
        m_state = std::make_shared<const State>(std::move(next));
        m_pending.push_back({std::move(previous), m_state});
        if (!m_dispatching) {
            dispatchPending();
        }
    }

    // For coroutines of a holder: starts the task `start` returns, with the backend calls it
    // begins owned by this holder (closing it cancels them), awaits it, then throws
    // OperationCancelled if the holder was closed or destroyed meanwhile. Use it (or check
    // isClosed() via a lifetime you hold) after every co_await before touching the holder.
    //   const auto result = co_await guard([&] { return m_repository->read(id); });
    template<detail::TaskStart Start>
    auto guard(Start start) const
    {
        return guardOperation(m_operations, owned(std::move(start)));
    }
    // Awaits a task begun before by owned(start) (reads begun at once, awaited in turn); throws
    // OperationCancelled as above.
    template<class T>
    QCoro::Task<T> guard(OwnedTask<T> task) const
    {
        return guardOperation<T>(m_operations, std::move(task));
    }
    // A task begun elsewhere has no owner here: begin it inside guard([&] { ... }) or owned().
    template<class T>
    void guard(QCoro::Task<T> task) const = delete;
    // Starts the task `start` returns with the backend calls it begins owned by this holder,
    // to be awaited through guard() or by a coroutine that checks the holder's lifetime itself.
    template<detail::TaskStart Start>
    auto owned(Start start) const
    {
        return OwnedTask<typename detail::TaskValue<std::invoke_result_t<Start&>>::type>(
            startOwned(m_operations, start));
    }

    const std::shared_ptr<HolderLifetime>& lifetime() const { return m_life; }

private:
    friend class Emitter<State>;

    struct Subscriber
    {
        SubscriptionId id;
        QPointer<QObject> context;
        bool hasContext;
        std::shared_ptr<Listener> listener;
        QMetaObject::Connection onContextGone;
    };
    struct Change
    {
        std::shared_ptr<const State> previous;
        std::shared_ptr<const State> current;
    };

    bool isSubscribed(SubscriptionId id) const
    {
        return std::any_of(m_subscribers.begin(), m_subscribers.end(),
                           [id](const Subscriber& s) { return s.id == id; });
    }

    // A listener may emit again (queued behind the change being told), unsubscribe,
    // close or even destroy the holder; each case is checked before going on.
    void dispatchPending()
    {
        const QPointer<StateHolderBase> self(this);
        // The listeners are other parties: what they start is not this holder's work (a listener
        // that starts calls names their owner itself).
        const CallOwner::Scope nobody(nullptr);
        m_dispatching = true;
        while (!m_pending.empty()) {
            const Change change = m_pending.front();
            m_pending.pop_front();
            const std::vector<Subscriber> subscribers = m_subscribers;
            for (const Subscriber& s : subscribers) {
                if (!self || isClosed()) {
                    break;
                }
                if ((s.hasContext && !s.context) || !isSubscribed(s.id)) {
                    continue;
                }
                try {
                    (*s.listener)(*change.previous, *change.current);
                } catch (...) {
                    logError(QStringLiteral("A state listener threw"), ExceptionError::unknown(),
                             self ? holderTypeName(typeid(*this)) : QStringLiteral("StateHolder"));
                }
            }
            if (!self) {
                return;
            }
            Q_EMIT stateChanged();
            if (!self) {
                return;
            }
        }
        m_dispatching = false;
    }

    std::shared_ptr<const State> m_state;
    std::shared_ptr<HolderLifetime> m_life;
    std::shared_ptr<OperationControl> m_operations;
    std::vector<Subscriber> m_subscribers;
    std::deque<Change> m_pending;
    SubscriptionId m_lastSubscriptionId = 0;
    bool m_dispatching = false;
};

// A state holder that changes state by emitting, not by events. Its coroutines
// await through guard(): a view may close or destroy the cubit while a call is
// pending, and code after a bare co_await would then run on a dead object.
template<class State>
class Cubit : public StateHolder<State>
{
public:
    using StateHolder<State>::StateHolder;

    ~Cubit() override { this->lifetime()->open = false; }

    // For a page that starts one of this holder's tasks without awaiting it (its first read): an
    // exception the task ends with is logged, not lost with the task. A holder whose state shows
    // failures has a start() of its own that shows it too.
    //   m_cubit->start(m_cubit->initialize());
    void start(QCoro::Task<> task) { runLogged(std::move(task), holderTypeName(typeid(*this))); }

protected:
    // Ignored after close() and when `next` equals the current state.
    void emitState(State next) { this->applyState(std::move(next)); }

    // The one way a cubit reads and shows what it read: emits `loading` (when given), starts the
    // task `start` returns as this holder's work and emits the state `apply` makes of its answer.
    // Nothing is emitted when the holder was closed meanwhile (its call was cancelled), nor when a
    // newer load() began or supersedeLoad() was called since (a newer answer, or a deletion, wins).
    template<detail::TaskStart Start, class Apply>
    QCoro::Task<> load(std::optional<State> loading, Start start, Apply apply)
    {
        if (this->isClosed()) {
            co_return;
        }
        const quint64 generation = ++m_loadGeneration;
        if (loading) {
            emitState(std::move(*loading));
        }
        using Answer = typename detail::TaskValue<std::invoke_result_t<Start&>>::type;
        std::optional<Answer> answer;
        try {
            answer.emplace(co_await this->guard(std::move(start)));
        } catch (const OperationCancelled&) {
            co_return;
        }
        if (generation != m_loadGeneration) {
            co_return;
        }
        emitState(apply(std::move(*answer)));
    }
    // load() for a read of one entity that may have been deleted: an answer that the entity is not
    // there becomes the state `deleted` makes when `notFound` says so, and `apply`'s otherwise.
    template<detail::TaskStart Start, class Apply, class Deleted>
    QCoro::Task<> load(std::optional<State> loading, Start start, Apply apply, NotFound notFound, Deleted deleted)
    {
        return load(std::move(loading), std::move(start),
                    [apply = std::move(apply), deleted = std::move(deleted), notFound](auto answer) mutable {
                        if (notFound == NotFound::deleted && isEntityNotFound(answer)) {
                            return State(deleted());
                        }
                        return State(apply(std::move(answer)));
                    });
    }
    // The answer of a load() still under way is dropped.
    void supersedeLoad() { ++m_loadGeneration; }

    // One run of a load that reads in several steps and shows what it has read in between (a
    // timeline filled in day by day, a form whose choices come before its record). Its reads are
    // awaited through read(): once the holder is closed, or a newer load began, or
    // supersedeLoad() was called, read() ends the run quietly, so nothing of an older run shows.
    class LoadRun
    {
    public:
        template<detail::TaskStart Start>
        auto read(Start start) const
        {
            return checked(m_holder->guard(std::move(start)), m_holder, m_generation);
        }
        template<class T>
        QCoro::Task<T> read(OwnedTask<T> task) const
        {
            return checked(m_holder->guard(std::move(task)), m_holder, m_generation);
        }
        // Starts a read to be awaited later through read(), beside others begun at once.
        template<detail::TaskStart Start>
        auto begin(Start start) const
        {
            return m_holder->owned(std::move(start));
        }

    private:
        friend class Cubit;
        LoadRun(Cubit* holder, quint64 generation) : m_holder(holder), m_generation(generation) {}

        // Static, so that it touches `holder` only after guard() said it is still there.
        template<class T>
        static QCoro::Task<T> checked(QCoro::Task<T> task, Cubit* holder, quint64 generation)
        {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                if (generation != holder->m_loadGeneration) {
                    throw OperationCancelled();
                }
            } else {
                T value = co_await std::move(task);
                if (generation != holder->m_loadGeneration) {
                    throw OperationCancelled();
                }
                co_return value;
            }
        }

        Cubit* m_holder;
        quint64 m_generation;
    };
    // Runs `steps(run)` as a new load: a load under way ends at its next read.
    // (Not coroutines themselves: `steps` goes straight into the one coroutine frame that owns it.)
    template<class Steps>
    QCoro::Task<> loadInSteps(Steps steps)
    {
        return runSteps(LoadRun(this, ++m_loadGeneration), std::move(steps));
    }
    // Runs `steps(run)` as a part of the load under way (a row refreshed while the list reads):
    // it ends, as that load does, when a newer one begins.
    template<class Steps>
    QCoro::Task<> joinLoad(Steps steps)
    {
        return runSteps(LoadRun(this, m_loadGeneration), std::move(steps));
    }

    // Runs `task` without anyone awaiting it (a reload a change event asks for). An exception it
    // ends with is not lost: it is logged, and the holder, while still open, shows the state
    // `failed` makes of it. Its cancellation (a closed holder, a restart) ends it quietly.
    template<class Failed>
    void detach(QCoro::Task<> task, Failed failed)
    {
        runDetached(std::move(task), this->lifetime(), this, std::move(failed), holderTypeName(typeid(*this)));
    }

private:
    template<class Steps>
    static QCoro::Task<> runSteps(LoadRun run, Steps steps)
    {
        if (run.m_holder->isClosed()) {
            co_return;
        }
        try {
            co_await steps(run);
        } catch (const OperationCancelled&) {
            // Closed, or a newer load began: this run shows nothing more.
        }
    }

    static QCoro::Task<> runLogged(QCoro::Task<> task, QString name)
    {
        try {
            co_await std::move(task);
        } catch (const OperationCancelled&) {
            // Ended with its holder or its operation: nothing to report.
        } catch (...) {
            logError(QStringLiteral("Work nobody awaited threw"), currentException(), name);
        }
    }

    // Static, so that it touches `holder` only while the lifetime says the holder is there.
    template<class Failed>
    static QCoro::Task<> runDetached(QCoro::Task<> task, std::shared_ptr<HolderLifetime> life, Cubit* holder,
                                     Failed failed, QString name)
    {
        try {
            co_await std::move(task);
        } catch (const OperationCancelled&) {
            // Ended with its holder or its operation: nothing to report.
        } catch (...) {
            const ErrorPtr error = currentException();
            logError(QStringLiteral("Work nobody awaited threw"), error, name);
            if (life->open) {
                holder->emitState(failed(makeFailure<UnknownFailure>(error)));
            }
        }
    }

    quint64 m_loadGeneration = 0;
};

} // namespace movra
