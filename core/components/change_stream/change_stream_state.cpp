/*
 * Provides the shared initial state of the change stream and the comparison of two states.
 */
#include "core/components/change_stream/change_stream_state.h"

namespace movra {

const ChangeStreamState& ChangeStreamState::initial()
{
    static const ChangeStreamState state;
    return state;
}

bool ChangeStreamState::operator==(const ChangeStreamState& other) const
{
    // Covers every field: one added to the struct but not here would let differing states compare
    // equal.
    return isStarted == other.isStarted && changeEvent == other.changeEvent && sameFailure(failure, other.failure) &&
           isReconnecting == other.isReconnecting && reconnectAttempts == other.reconnectAttempts &&
           maxReconnectAttempts == other.maxReconnectAttempts && caches.entries() == other.caches.entries() &&
           reconnections == other.reconnections;
}

} // namespace movra
