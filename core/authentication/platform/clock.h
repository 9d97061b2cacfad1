#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace movra::auth {

// Time source of the sign-in and the session, so that tests can move time
// forward instead of waiting for expiry and time-outs.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// A one-shot timer that can be cancelled; cancelling or destroying it
// guarantees the callback never runs.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<OneShotTimer> createTimer() = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// QTimer-backed timers on the thread that creates them.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<OneShotTimer> createTimer() override;
};

} // namespace movra::auth
