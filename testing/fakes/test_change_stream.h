#pragma once

// The application's change-stream state, fed by hand.

#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"

#include <utility>

namespace movra::testing {

class TestChangeStream final : public Cubit<ChangeStreamState>
{
public:
    TestChangeStream() : Cubit<ChangeStreamState>(ChangeStreamState::initial()) {}

    // Each event a second after the one before, so no two look alike.
    template<class Id>
    void publish(Id id, ChangeType type, ChangedBy by = ChangedBy::otherClient, StreamType streamType = StreamType::box)
    {
        ChangeStreamState next = state();
        next.isStarted = true;
        next.changeEvent = ChangeEvent::of(std::move(id), type, QStringLiteral("client"), by,
                                           DateTime::utc(2026, 3, 1, 10, 0, ++m_seconds), streamType);
        emitState(std::move(next));
    }

    // The backend confirmed the stream is back after an outage.
    void reconnect()
    {
        ChangeStreamState next = state();
        next.isStarted = true;
        next.isReconnecting = false;
        next.reconnectAttempts = 0;
        ++next.reconnections;
        emitState(std::move(next));
    }

private:
    int m_seconds = 0;
};

} // namespace movra::testing
