#pragma once

#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/change_stream/domain/change_stream_repository.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/identifiers/unique_id.h"

#include <QString>

#include <optional>

namespace movra {

// The application-wide view of the change stream: whether it is followed, the latest event
// that passed the debounce, and the reconnection progress that drives the disconnect alert.
struct ChangeStreamState
{
    static constexpr int kMaxReconnectAttempts = 10;
    // From this attempt on the disconnect alert covers the page.
    static constexpr int kAlertFromAttempt = 3;

    bool isStarted = false;
    std::optional<ChangeEvent> changeEvent;
    // The latest failure of the stream: kept for diagnosis, never shown.
    FailurePtr failure;
    bool isReconnecting = false;
    int reconnectAttempts = 0;
    int maxReconnectAttempts = kMaxReconnectAttempts;
    ChangeStreamCaches caches;
    // Counts the reconnections since the start that the backend confirmed. Changes made while
    // the stream was down were never announced, so whoever shows data reads it again when this
    // grows (see `followReconnections`).
    int reconnections = 0;

    static const ChangeStreamState& initial();

    bool isReconnectLimitReached() const { return reconnectAttempts >= maxReconnectAttempts; }
    // Whether the disconnect alert covers the page.
    bool showsDisconnectAlert() const { return isStarted && isReconnecting && reconnectAttempts >= kAlertFromAttempt; }

    // True when there is a current event and `filter` takes it.
    bool isChangeEvent(const ChangeEventFilter& filter) const { return changeEvent && filter.matches(*changeEvent); }

    bool operator==(const ChangeStreamState& other) const;
};

// Whether the stream came back from an outage between the two states.
inline bool hasReconnected(const ChangeStreamState& previous, const ChangeStreamState& current)
{
    return current.reconnections > previous.reconnections;
}

} // namespace movra
