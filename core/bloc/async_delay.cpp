/*
 * Suspends the awaiting coroutine through QCoro's sleepFor, wrapped in keepingOwner, for the given
 * duration.
 */
#include "core/bloc/async_delay.h"

#include "tulm_api/grpc/call_owner.h"

#include <qcoro/qcorotimer.h>

namespace movra {

QCoro::Task<> QtAsyncDelay::wait(std::chrono::milliseconds duration)
{
    co_await keepingOwner(QCoro::sleepFor(duration));
}

} // namespace movra
