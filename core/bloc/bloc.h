#pragma once

#include "core/bloc/state_holder.h"

#include <concepts>
#include <deque>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace movra {

// How a bloc schedules the events of one handler.
enum class EventTransformer {
    concurrent,  // every event starts at once
    sequential,  // one at a time, in arrival order
    restartable, // a new event cancels the running handler (its emits are ignored)
    droppable,   // events that arrive while the handler runs are dropped
};

// Handed to an event handler (name the parameter `emitter`: `emit` is a Qt keyword
// macro). Emits become no-ops once the handler is done (its bloc
// closed or destroyed, or the handler restarted). After every co_await a handler
// must either use guard() or test isDone() before it touches its bloc.
template<class State>
class Emitter
{
public:
    Emitter(std::shared_ptr<OperationControl> control, StateHolder<State>* holder)
        : m_control(std::move(control))
        , m_holder(holder)
    {
    }

    void operator()(State next) const
    {
        if (!m_control->isDone()) {
            m_holder->applyState(std::move(next));
        }
    }

    bool isDone() const { return m_control->isDone(); }

    // Starts the task `start` returns, with the backend calls it begins owned by this run of
    // the handler (a restart or the bloc's close cancels them), awaits it, then throws
    // OperationCancelled when the handler is done by then.
    template<detail::TaskStart Start>
    auto guard(Start start) const
    {
        return guardOperation(std::shared_ptr<const OperationControl>(m_control), owned(std::move(start)));
    }
    // Awaits a task begun before by owned(start).
    template<class T>
    QCoro::Task<T> guard(OwnedTask<T> task) const
    {
        return guardOperation<T>(m_control, std::move(task));
    }
    // A task begun elsewhere has no owner here: begin it inside guard([&] { ... }) or owned().
    template<class T>
    void guard(QCoro::Task<T> task) const = delete;
    // Starts the task `start` returns with the backend calls it begins owned by this run of the
    // handler.
    template<detail::TaskStart Start>
    auto owned(Start start) const
    {
        return OwnedTask<typename detail::TaskValue<std::invoke_result_t<Start&>>::type>(
            startOwned(std::shared_ptr<const OperationControl>(m_control), start));
    }

private:
    std::shared_ptr<OperationControl> m_control;
    StateHolder<State>* m_holder;
};

namespace detail {

template<class T>
struct IsVariant : std::false_type
{
};
template<class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type
{
};
template<class T>
struct IsSharedPtr : std::false_type
{
};
template<class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type
{
};

// The event as an E, or null when it is another kind of event. Events are one type,
// a std::variant of types, or a shared_ptr to a polymorphic base.
template<class E, class Event>
const E* matchEvent(const Event& event)
{
    if constexpr (std::is_same_v<E, Event>) {
        return &event;
    } else if constexpr (IsVariant<Event>::value) {
        return std::get_if<E>(&event);
    } else if constexpr (IsSharedPtr<Event>::value) {
        return dynamic_cast<const E*>(event.get());
    } else {
        static_assert(sizeof(E) == 0, "unsupported event type");
        return nullptr;
    }
}

inline QCoro::Task<> completedTask()
{
    co_return;
}

} // namespace detail

// A state holder driven by events. Each event type has a handler registered with
// on<E>() in the constructor, with its own transformer. Handlers are coroutines
// (returning QCoro::Task<>) or plain functions; they receive the event by value and
// an Emitter. Nothing a handler throws escapes: it is logged.
//
//   using OwnerEvent = std::variant<OwnerRequested, OwnerSearched>;
//   class OwnerBloc : public Bloc<OwnerEvent, OwnerState> {
//   public:
//       explicit OwnerBloc(PatientOwnerRepository& repository) : Bloc(OwnerState{}) {
//           on<OwnerRequested>([this, &repository](OwnerRequested e, Emitter<OwnerState> emitter)
//                                  -> QCoro::Task<> {
//               emitter(state().loading());
//               // Throws OperationCancelled (caught by the bloc) if the bloc is gone by then.
//               const auto result = co_await emitter.guard([&] { return repository.read(e.id); });
//               emitter(state().loaded(result));
//           }, EventTransformer::restartable);
//       }
//   };
template<class Event, class State>
class Bloc : public StateHolder<State>
{
public:
    using StateHolder<State>::StateHolder;

    ~Bloc() override
    {
        this->lifetime()->open = false;
        cancelAll();
    }

    // Ignored (with a warning) after close().
    void add(Event event)
    {
        if (this->isClosed()) {
            logWarning(QStringLiteral("An event added after close was ignored"), m_name);
            return;
        }
        const auto life = this->lifetime();
        const auto registrations = m_registrations;
        bool handled = false;
        for (const auto& registration : registrations) {
            if (!life->open) {
                return;
            }
            if (registration->matches(event)) {
                handled = true;
                dispatch(registration, event);
            }
        }
        if (!handled) {
            logWarning(QStringLiteral("No handler for an event"), m_name);
        }
    }

    void close() override
    {
        StateHolder<State>::close();
        cancelAll();
    }

protected:
    // Registers the handler of events of type E: callable as handler(E, Emitter<State>)
    // returning QCoro::Task<> or void.
    template<class E, class Handler>
    void on(Handler handler, EventTransformer transformer = EventTransformer::concurrent)
    {
        if (m_name.isEmpty()) {
            m_name = holderTypeName(typeid(*this));
        }
        auto registration = std::make_shared<Registration>();
        registration->transformer = transformer;
        registration->name = m_name;
        registration->matches = [](const Event& event) { return detail::matchEvent<E>(event) != nullptr; };
        registration->run = [handler = std::move(handler)](const Event& event, Emitter<State> emitter) mutable {
            E typed = *detail::matchEvent<E>(event);
            using R = std::invoke_result_t<Handler&, E, Emitter<State>>;
            if constexpr (std::is_void_v<R>) {
                handler(std::move(typed), std::move(emitter));
                return detail::completedTask();
            } else {
                return QCoro::Task<>(handler(std::move(typed), std::move(emitter)));
            }
        };
        m_registrations.push_back(std::move(registration));
    }

private:
    struct Registration
    {
        EventTransformer transformer = EventTransformer::concurrent;
        QString name;
        std::function<bool(const Event&)> matches;
        std::function<QCoro::Task<>(const Event&, Emitter<State>)> run;
        int running = 0;
        std::shared_ptr<OperationControl> current; // latest run of a restartable handler
        std::deque<Event> queue;                   // waiting events of a sequential handler
        bool draining = false;
    };

    void dispatch(const std::shared_ptr<Registration>& registration, const Event& event)
    {
        const auto life = this->lifetime();
        switch (registration->transformer) {
        case EventTransformer::concurrent:
            runOne(registration, std::make_shared<OperationControl>(life), event, this);
            break;
        case EventTransformer::droppable:
            if (registration->running == 0) {
                runOne(registration, std::make_shared<OperationControl>(life), event, this);
            }
            break;
        case EventTransformer::restartable:
            if (registration->current) {
                registration->current->cancel();
            }
            registration->current = std::make_shared<OperationControl>(life);
            runOne(registration, registration->current, event, this);
            break;
        case EventTransformer::sequential:
            registration->queue.push_back(event);
            if (!registration->draining) {
                drain(registration, life, this);
            }
            break;
        }
    }

    void cancelAll()
    {
        for (const auto& registration : m_registrations) {
            registration->queue.clear();
            if (registration->current) {
                registration->current->cancel();
            }
        }
    }

    // The runners are static and keep what they use alive by shared_ptr: they may
    // resume after the bloc is gone, and then touch neither the bloc nor `holder`.
    static QCoro::Task<> runOne(std::shared_ptr<Registration> registration, std::shared_ptr<OperationControl> control,
                                Event event, StateHolder<State>* holder)
    {
        ++registration->running;
        try {
            co_await registration->run(event, Emitter<State>(control, holder));
        } catch (const OperationCancelled&) {
            // The handler noticed it was cancelled; nothing to report.
        } catch (...) {
            logError(QStringLiteral("An event handler threw"), currentException(), registration->name);
        }
        --registration->running;
    }

    static QCoro::Task<> drain(std::shared_ptr<Registration> registration, std::shared_ptr<HolderLifetime> life,
                               StateHolder<State>* holder)
    {
        registration->draining = true;
        while (life->open && !registration->queue.empty()) {
            Event event = std::move(registration->queue.front());
            registration->queue.pop_front();
            co_await runOne(registration, std::make_shared<OperationControl>(life), std::move(event), holder);
        }
        registration->draining = false;
    }

    std::vector<std::shared_ptr<Registration>> m_registrations;
    QString m_name;
};

} // namespace movra
