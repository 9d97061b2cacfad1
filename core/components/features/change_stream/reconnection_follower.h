#pragma once

#include "core/bloc/state_binding.h"
#include "core/components/features/change_stream/change_stream_state.h"

#include <QObject>

#include <functional>

namespace movra {

// Calls `onReconnected` each time the change stream comes back from an outage while `context`
// lives: what was read before may have changed unannounced. Nothing happens without a stream.
inline void followReconnections(StateHolder<ChangeStreamState>* changeStream, QObject* context,
                                std::function<void()> onReconnected)
{
    if (!changeStream) {
        return;
    }
    listenTo<ChangeStreamState>(
        *changeStream, context,
        [onReconnected = std::move(onReconnected)](const ChangeStreamState&, const ChangeStreamState&) {
            onReconnected();
        },
        &hasReconnected);
}

} // namespace movra
