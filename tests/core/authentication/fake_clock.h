/*
 * Supplies tests with time they control by hand, plus helpers for driving the Qt event loop.
 * FakeClock serves as both clock and timer factory: its timers register entries in a shared state,
 * and advance() walks those entries in due order, moving the time to each one before calling its
 * callback. processUntil() is separate: it measures real time and never moves a FakeClock.
 */
#pragma once

#include "core/authentication/platform/timers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <QCoroTask>

#include <algorithm>
#include <ostream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace movra::auth::test {

// A clock and timers that move only when the test says so.
class FakeClock final : public Clock, public TimerFactory
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC))
        : m_now(std::move(start))
        , m_state(std::make_shared<State>())
    {
    }

    QDateTime now() const override { return m_now; }

    std::unique_ptr<OneShotTimer> createTimer() override
    {
        // The lambda reads the clock through `this`, so the clock must still exist whenever
        // start() is called on one of its timers. The shared state may outlive the clock, which
        // lets a timer be destroyed later.
        return std::make_unique<Timer>(m_state, [this] { return m_now; });
    }

    // Moves time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds step)
    {
        const QDateTime target = m_now.addMSecs(step.count());
        // Searches again after each firing, because a callback may start, cancel or destroy
        // timers. With advance(250), a 100 ms timer that restarts itself fires at 100 and 200 and
        // stays pending for 300.
        for (;;) {
            Entry* next = nullptr;
            for (Entry* entry : m_state->entries) {
                // A timer due exactly at the target fires too. The strict comparison keeps the
                // earlier registered entry when two are due together.
                if (entry->active && entry->due <= target && (!next || entry->due < next->due)) {
                    next = entry;
                }
            }
            if (!next) {
                break;
            }
            m_now = next->due;
            // Disarmed and emptied before the call, so the callback can restart or destroy its own
            // timer.
            next->active = false;
            auto callback = std::move(next->callback);
            next->callback = nullptr;
            if (callback) {
                callback();
            }
        }
        m_now = target;
    }

    // Jumps without firing anything; overdue timers wait for the next advance().
    void set(const QDateTime& now) { m_now = now; }

    int activeTimers() const
    {
        return static_cast<int>(
            std::count_if(m_state->entries.begin(), m_state->entries.end(), [](const Entry* e) { return e->active; }));
    }

private:
    struct Entry
    {
        bool active = false;
        QDateTime due;
        std::function<void()> callback;
    };
    struct State
    {
        std::vector<Entry*> entries;
    };

    class Timer final : public OneShotTimer
    {
    public:
        Timer(std::shared_ptr<State> state, std::function<QDateTime()> now)
            : m_state(std::move(state))
            , m_now(std::move(now))
        {
            // The entry lives inside the timer and the list holds only its address, so the
            // destructor has to take it out again.
            m_state->entries.push_back(&m_entry);
        }
        ~Timer() override
        {
            auto& entries = m_state->entries;
            entries.erase(std::remove(entries.begin(), entries.end(), &m_entry), entries.end());
        }
        void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override
        {
            m_entry.active = true;
            m_entry.due = m_now().addMSecs(interval.count());
            m_entry.callback = std::move(onTimeout);
        }
        void cancel() override
        {
            m_entry.active = false;
            m_entry.callback = nullptr;
        }
        bool isActive() const override { return m_entry.active; }

    private:
        std::shared_ptr<State> m_state;
        std::function<QDateTime()> m_now;
        Entry m_entry;
    };

    QDateTime m_now;
    std::shared_ptr<State> m_state;
};

// Runs the event loop until `done` holds or `timeoutMs` passes.
inline bool processUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested before the time limit, so one that already holds succeeds at once.
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Lets an eagerly started task run while the test drives the event loop.
template<typename T>
QCoro::Task<> captureInto(QCoro::Task<T> task, std::optional<T>& out)
{
    // `out` stays empty until the task finishes, and must live at least that long.
    out = co_await std::move(task);
}

} // namespace movra::auth::test

// Readable QString values in test failure messages.
inline void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}
