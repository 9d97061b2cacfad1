#pragma once

#include <type_traits>
#include <utility>

namespace movra {

// Applied over a single-state holder (a Cubit): emitting after close() is ignored without
// an error, so asynchronous work that completes after its page has gone cannot touch a
// closed holder. Applying it over a holder that already has it simply checks twice.
template<class Holder>
class SafeEmit : public Holder
{
public:
    using Holder::Holder;
    using StateType = std::decay_t<decltype(std::declval<const Holder&>().state())>;

protected:
    void emitState(StateType next)
    {
        if (this->isClosed()) {
            return;
        }
        Holder::emitState(std::move(next));
    }
};

} // namespace movra
