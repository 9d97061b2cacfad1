#include "core/bloc/async_delay.h"

#include <qcoro/qcorotimer.h>

namespace movra {

QCoro::Task<> QtAsyncDelay::wait(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace movra
