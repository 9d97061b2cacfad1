#pragma once

// One scriptable call of an in-memory repository: what it answers (a value, a failure, a
// function of the arguments, one-off answers in order), when it answers (at once, after a delay,
// or held until the test releases it), and what it was asked. Unscripted calls fail with a clear
// failure instead of answering with made-up data. Every repository fake has one per method, named
// after it:
//
//     auto users = std::make_shared<FakeMovraUserRepository>();
//     users->onInviteUser.returns(UserId(QStringLiteral("u-1"))).holds();
//     ...                                    // the code under test invites two people
//     EXPECT_EQ(users->onInviteUser.count(), 2);
//     users->onInviteUser.release(1);        // the second answer arrives first
//
// Answers are made when the call is, from what is scripted then.

#include <QList>
#include <QString>
#include <QTimer>

#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/result/result.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <coroutine>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace movra::testing {

// The failure of a call the test did not script.
inline FailurePtr notScripted(const QString& call)
{
    return makeFailure<UnknownFailure>(500, QStringLiteral("nothing scripted for ") + call);
}

// An answer and how long it takes to arrive.
template<class T>
struct Reply
{
    Result<T> result;
    std::chrono::milliseconds delay{0};
};

template<class T, class... Args>
class FakeCall
{
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    using Arguments = std::tuple<std::decay_t<Args>...>;
    using Answer = std::function<Result<T>(const std::decay_t<Args>&...)>;
    using Replier = std::function<Reply<T>(const std::decay_t<Args>&...)>;
    using Runner = std::function<QCoro::Task<Result<T>>(const std::decay_t<Args>&...)>;

    explicit FakeCall(QString name) : m_state(std::make_shared<State>()) { m_state->name = std::move(name); }

    // --- What it answers (the last scripting wins; one-off answers go first) ---
    FakeCall& returns(Value value) requires(!std::is_void_v<T>)
    {
        return answers(Result<T>::success(std::move(value)));
    }
    FakeCall& succeeds() requires std::is_void_v<T> { return answers(Result<T>::success()); }
    FakeCall& fails(FailurePtr failure) { return answers(Result<T>::failure(std::move(failure))); }
    FakeCall& answers(Result<T> result)
    {
        m_state->answer = [result](const std::decay_t<Args>&...) { return result; };
        return *this;
    }
    // Answers from the arguments, evaluated when the call is made.
    FakeCall& answersWith(Answer answer)
    {
        m_state->answer = std::move(answer);
        return *this;
    }
    // Answers and delays from the arguments; the delay given here replaces `after`.
    FakeCall& repliesWith(Replier replier)
    {
        m_state->replier = std::move(replier);
        return *this;
    }
    // Answers through a coroutine of the arguments, for an answer that waits on something the
    // test controls; it replaces every other scripting of the call.
    FakeCall& runs(Runner runner)
    {
        m_state->runner = std::move(runner);
        return *this;
    }
    // Answers the next call (queued ones in order) before falling back to the scripted answer.
    FakeCall& once(Result<T> result)
    {
        m_state->queued.push_back(std::move(result));
        return *this;
    }
    // Answers these in turn, the last one also to every later call.
    FakeCall& inTurn(const QList<Result<T>>& results)
    {
        for (qsizetype i = 0; i + 1 < results.size(); ++i) {
            once(results.at(i));
        }
        if (!results.isEmpty()) {
            answers(results.last());
        }
        return *this;
    }
    // Every answer arrives later on the event loop, so a test can act while calls are pending.
    FakeCall& after(std::chrono::milliseconds delay)
    {
        m_state->delay = delay;
        return *this;
    }
    // Calls wait until the test releases them, in any order.
    FakeCall& holds(bool hold = true)
    {
        m_state->hold = hold;
        return *this;
    }

    // --- Held calls ---
    // Calls held so far, released or not; their indices are what `release` takes.
    int held() const { return int(m_state->holds.size()); }
    // Held calls not released yet.
    int waiting() const
    {
        int count = 0;
        for (const auto& hold : m_state->holds) {
            count += hold->released ? 0 : 1;
        }
        return count;
    }
    // The call goes on from the event loop, as a real answer would; a second release of one call
    // changes nothing.
    void release(int index) const { m_state->holds.at(std::size_t(index))->release(); }
    void releaseAll() const
    {
        const int count = held();
        for (int i = 0; i < count; ++i) {
            release(i);
        }
    }

    // --- What it was asked ---
    int count() const { return int(m_state->calls.size()); }
    // Calls whose answer has been handed back.
    int answered() const { return m_state->answered; }
    const std::vector<Arguments>& calls() const { return m_state->calls; }
    const Arguments& call(int index) const { return m_state->calls.at(std::size_t(index)); }
    // The N-th argument of every call, in call order.
    template<std::size_t N>
    auto arguments() const
    {
        std::vector<std::tuple_element_t<N, Arguments>> values;
        for (const Arguments& call : m_state->calls) {
            values.push_back(std::get<N>(call));
        }
        return values;
    }
    // The same as a QList, for comparing with the Qt containers the code under test uses.
    template<std::size_t N>
    auto argumentList() const
    {
        const auto values = arguments<N>();
        return QList<std::tuple_element_t<N, Arguments>>(values.begin(), values.end());
    }
    void clearCalls() { m_state->calls.clear(); }

    QCoro::Task<Result<T>> operator()(Args... args) const
    {
        // Everything after a suspension goes through this copy: the fake may be gone by then.
        const std::shared_ptr<State> state = m_state;
        state->calls.emplace_back(args...);
        if (state->runner) {
            QCoro::Task<Result<T>> running = state->runner(args...);
            Result<T> ran = co_await std::move(running);
            ++state->answered;
            co_return ran;
        }
        const Reply<T> reply = state->replyFor(args...);
        if (state->hold) {
            state->holds.push_back(std::make_shared<Hold>());
            // A named awaiter: GCC 12 destroys temporaries of a co_await expression twice.
            HoldAwaiter awaiter{state->holds.back()};
            co_await awaiter;
        }
        if (reply.delay.count() > 0) {
            co_await QCoro::sleepFor(reply.delay);
        }
        ++state->answered;
        // A local: `co_return` of a member would move from it.
        Result<T> result = reply.result;
        co_return result;
    }

private:
    // A held call: resumed from the event loop once released.
    struct Hold
    {
        bool released = false;
        std::coroutine_handle<> waiting;

        void release()
        {
            if (released) {
                return;
            }
            released = true;
            if (waiting) {
                const std::coroutine_handle<> call = std::exchange(waiting, {});
                QTimer::singleShot(0, [call] { call.resume(); });
            }
        }
    };
    struct HoldAwaiter
    {
        std::shared_ptr<Hold> hold;

        bool await_ready() const noexcept { return hold->released; }
        void await_suspend(std::coroutine_handle<> call) noexcept { hold->waiting = call; }
        void await_resume() const noexcept {}
    };

    struct State
    {
        QString name;
        Answer answer;
        Replier replier;
        Runner runner;
        std::deque<Result<T>> queued;
        std::chrono::milliseconds delay{0};
        bool hold = false;
        std::vector<Arguments> calls;
        std::vector<std::shared_ptr<Hold>> holds;
        int answered = 0;

        // GCC 12 takes the std::variant inside a Result moved out of the queue for maybe
        // uninitialized; it is always initialised, and the warning drowned real ones.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        Reply<T> replyFor(const std::decay_t<Args>&... args)
        {
            if (!queued.empty()) {
                Result<T> next = std::move(queued.front());
                queued.pop_front();
                return {std::move(next), delay};
            }
            if (replier) {
                return replier(args...);
            }
            if (answer) {
                return {answer(args...), delay};
            }
            return {Result<T>::failure(notScripted(name)), delay};
        }
#pragma GCC diagnostic pop
    };

    std::shared_ptr<State> m_state;
};

} // namespace movra::testing
