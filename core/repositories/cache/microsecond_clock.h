#pragma once

#include "tulm_api/conversions/date_time.h"

#include <chrono>

namespace movra {

// The current time with microsecond precision. QDateTime (and so movra::Clock) stops at
// milliseconds, which is too coarse for cache lifetimes and change-event times that are
// compared with the backend's microsecond timestamps. Behind an interface so that tests
// can move time by hand.
class MicrosecondClock
{
public:
    virtual ~MicrosecondClock() = default;
    virtual DateTime now() const = 0;
};

class SystemMicrosecondClock final : public MicrosecondClock
{
public:
    DateTime now() const override
    {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        return DateTime::fromMicrosecondsSinceEpoch(
            std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
    }
};

// Shows a set time until told otherwise.
class ManualMicrosecondClock final : public MicrosecondClock
{
public:
    explicit ManualMicrosecondClock(DateTime now = DateTime::utc(2026, 1, 1)) : m_now(now) {}

    DateTime now() const override { return m_now; }
    void set(DateTime now) { m_now = now; }
    void advance(std::chrono::microseconds step)
    {
        m_now = DateTime::fromMicrosecondsSinceEpoch(m_now.microsecondsSinceEpoch() + step.count(), m_now.zone());
    }

private:
    DateTime m_now;
};

} // namespace movra
