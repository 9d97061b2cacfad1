/*
 * Provides the shared default state, tests the current change event against a filter and compares
 * states field by field.
 */
#include "core/components/features/change_stream/change_stream_state.h"

namespace movra {

const ChangeStreamState& ChangeStreamState::initial()
{
    static const ChangeStreamState state;
    return state;
}

bool ChangeStreamState::isChangeEvent(const ChangeEventFilter& filter) const
{
    if (!changeEvent) {
        return false;
    }
    // A filter that sets only changedBy ends here and matches nothing; changedBy can only narrow
    // one of the other three criteria.
    if (!filter.id && !filter.idType && !filter.changeType) {
        return false;
    }
    const UniqueId& eventId = changeEvent->id();
    // For a polymorphic id, typeid on the reference gives the type of the actual object, and the
    // match is exact: a base type does not match.
    if (filter.idType && std::type_index(typeid(eventId)) != *filter.idType) {
        return false;
    }
    if (filter.changeType && *filter.changeType != changeEvent->changeType()) {
        return false;
    }
    if (filter.changedBy && *filter.changedBy != changeEvent->changedBy()) {
        return false;
    }
    return !filter.id || *filter.id == eventId.value();
}

bool ChangeStreamState::operator==(const ChangeStreamState& other) const
{
    return isStarted == other.isStarted && changeEvent == other.changeEvent && sameFailure(failure, other.failure) &&
           isReconnecting == other.isReconnecting && reconnectAttempts == other.reconnectAttempts &&
           maxReconnectAttempts == other.maxReconnectAttempts && caches.entries() == other.caches.entries() &&
           reconnections == other.reconnections;
}

} // namespace movra
