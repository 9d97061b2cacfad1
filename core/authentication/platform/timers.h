#pragma once

#include "core/common/wall_clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace movra::auth {

using movra::Clock;
using movra::SystemClock;

// A one-shot timer that can be cancelled; cancelling or destroying it
// guarantees the callback never runs. Behind an interface, like the clock,
// so that tests move time forward instead of waiting for time-outs.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory
{
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<OneShotTimer> createTimer() = 0;
};

// QTimer-backed timers on the thread that creates them.
class QtTimerFactory final : public TimerFactory
{
public:
    std::unique_ptr<OneShotTimer> createTimer() override;
};

} // namespace movra::auth
