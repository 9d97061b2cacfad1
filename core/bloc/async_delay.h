#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

namespace movra {

// Waiting for a while without blocking, behind an interface so that tests move time by
// hand instead of sleeping (debounces, retries).
class AsyncDelay
{
public:
    virtual ~AsyncDelay() = default;
    virtual QCoro::Task<> wait(std::chrono::milliseconds duration) = 0;
};

// A timer on the calling thread's event loop.
class QtAsyncDelay final : public AsyncDelay
{
public:
    QCoro::Task<> wait(std::chrono::milliseconds duration) override;
};

} // namespace movra
