#pragma once

#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"

#include <QObject>

#include <functional>
#include <optional>

namespace movra {

// How whatever shows backend data follows the application's change stream: a page, dialog or
// list item hands its stream (null when it is shown on its own, and then nothing ever arrives)
// and a context; the binding ends when the context is destroyed or the stream closes.

// Calls `onEvent` with each new event of the change stream; connection confirmations are the
// stream's own business and never passed on. Returns the binding, to end it earlier; none
// without a stream.
std::optional<SubscriptionId> followChangeEvents(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                                                 std::function<void(const ChangeEvent&)> onEvent);

// The same for only the events that `filter` takes.
std::optional<SubscriptionId> followChangeEvents(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                                                 ChangeEventFilter filter,
                                                 std::function<void(const ChangeEvent&)> onEvent);

// Calls `onReconnected` each time the change stream comes back from an outage: what was read
// before may have changed unannounced.
void followReconnections(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                         std::function<void()> onReconnected);

} // namespace movra
