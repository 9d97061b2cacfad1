#pragma once

#include <optional>

namespace movra::lab_order_parts {

// Whether the user changed an order since it was loaded (none before it was): a failure shown on
// the way is no change of the user's.
template<class State>
bool changedSinceLoaded(const std::optional<State>& loaded, State current)
{
    if (!loaded) {
        return false;
    }
    State initial = *loaded;
    current.failure = nullptr;
    initial.failure = nullptr;
    return !(current == initial);
}

} // namespace movra::lab_order_parts
