// Where a user's wait ends: the frame on screen is the last one, no paint, layout or posted work
// is pending and the event loop has nothing left to do. Every measure of the summary stops its
// clock here, ours and the baseline alike.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

namespace movra::bench {

// Counts what the application delivers: paint events, and every event at all (a timer that
// fires may post the layout or the repaint that follows it).
class EventCounter final : public QObject
{
public:
    EventCounter() { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    long paints = 0;
    long events = 0;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        ++events;
        return false;
    }
};

struct Settled
{
    long paints = 0; // paint events delivered until the loop was idle
    int turns = 0;   // turns of the event loop it took
    bool idle = false;
};

// Turns the event loop until one whole turn delivers nothing (no paint, no layout request, no
// queued call, no deferred delete): the frame painted before that turn is the settled one.
inline Settled settle(EventCounter& counter, int maxTurns = 200)
{
    Settled settled;
    const long paintsBefore = counter.paints;
    for (; settled.turns < maxTurns; ++settled.turns) {
        const long before = counter.events;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Outside a running loop deleteLater waits for a request; a running loop would delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (counter.events == before) {
            settled.idle = true;
            break;
        }
    }
    settled.paints = counter.paints - paintsBefore;
    return settled;
}

// The settled frame inside a timed iteration: reports paints per iteration, and fails the
// benchmark when the loop never went idle or nothing was painted.
inline bool settleTimed(benchmark::State& state, EventCounter& counter, long* paintTotal = nullptr)
{
    const Settled settled = settle(counter);
    if (paintTotal != nullptr) {
        *paintTotal += settled.paints;
    }
    if (!settled.idle) {
        state.SkipWithError("the event loop did not go idle");
        return false;
    }
    if (settled.paints == 0) {
        state.SkipWithError("nothing was painted");
        return false;
    }
    return true;
}

} // namespace movra::bench
