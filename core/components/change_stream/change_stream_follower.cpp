/*
 * Turns transitions of the change stream's state into plain callbacks. Each binding pairs a
 * condition on the previous and current state with the reaction that runs when it holds. The
 * filtered `followChangeEvents` wraps its callback and goes through the unfiltered one, so both
 * share the same notion of a new event.
 */
#include "core/components/change_stream/change_stream_follower.h"

#include "core/bloc/state_binding.h"

namespace movra {

namespace {

// A state that differs only elsewhere, say in its attempt count, carries an equal event and is not
// reported again.
bool isNewEvent(const ChangeStreamState& previous, const ChangeStreamState& current)
{
    return current.changeEvent && !current.changeEvent->isConnectionConfirmation() &&
           !(previous.changeEvent == current.changeEvent);
}

} // namespace

std::optional<SubscriptionId> followChangeEvents(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                                                 std::function<void(const ChangeEvent&)> onEvent)
{
    if (!changeStream || !onEvent) {
        return std::nullopt;
    }
    return listenTo<ChangeStreamState>(
        *changeStream, context,
        [onEvent = std::move(onEvent)](const ChangeStreamState&, const ChangeStreamState& current) {
            // `isNewEvent` holds only with an event present; this dereference relies on that.
            onEvent(*current.changeEvent);
        },
        &isNewEvent);
}

std::optional<SubscriptionId> followChangeEvents(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                                                 ChangeEventFilter filter,
                                                 std::function<void(const ChangeEvent&)> onEvent)
{
    // Tested here because the wrapper below is never empty: it would pass the other overload's
    // check and call an empty `onEvent` on the first match. A null stream is left to that
    // overload.
    if (!onEvent) {
        return std::nullopt;
    }
    return followChangeEvents(changeStream, context,
                              [filter = std::move(filter), onEvent = std::move(onEvent)](const ChangeEvent& event) {
                                  if (filter.matches(event)) {
                                      onEvent(event);
                                  }
                              });
}

void followReconnections(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                         std::function<void()> onReconnected)
{
    if (!changeStream || !onReconnected) {
        return;
    }
    // The counters are compared, so a step from 1 to 3 gives one call and a drop to 0 gives none.
    listenTo<ChangeStreamState>(
        *changeStream, context,
        [onReconnected = std::move(onReconnected)](const ChangeStreamState&, const ChangeStreamState&) {
            onReconnected();
        },
        &hasReconnected);
}

} // namespace movra
