#pragma once

#include "core/bloc/state_binding.h"
#include "core/components/features/change_stream/change_stream_state.h"

#include <QObject>

#include <functional>

namespace movra {

// Calls `onEvent` with every new event of the change stream while `context` lives. Nothing
// happens without a stream.
inline void followChangeEvents(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                               std::function<void(const ChangeEvent&)> onEvent)
{
    if (!changeStream) {
        return;
    }
    listenTo<ChangeStreamState>(
        *changeStream, context,
        [onEvent = std::move(onEvent)](const ChangeStreamState&, const ChangeStreamState& current) {
            onEvent(*current.changeEvent);
        },
        [](const ChangeStreamState& previous, const ChangeStreamState& current) {
            return current.changeEvent && !(previous.changeEvent == current.changeEvent);
        });
}

} // namespace movra
