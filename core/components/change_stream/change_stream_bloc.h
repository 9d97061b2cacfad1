#pragma once

#include "core/bloc/async_delay.h"
#include "core/bloc/bloc.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/repositories/change_stream/domain/change_stream_repository.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace movra {

// Follow the change stream (on an authorised session).
struct ChangeStreamStart
{
};
// Stop following it (any other session state).
struct ChangeStreamStop
{
};
// The user asks for a new series of reconnection attempts.
struct ChangeStreamReconnect
{
};
// A change of an entity; debounced per identifier before it is handled.
struct ChangeStreamNewEvent
{
    ChangeEvent event;
};
// The backend confirmed a registration.
struct ChangeStreamConnectedEvent
{
    ChangeEvent event;
};
// The stream failed or ended.
struct ChangeStreamFailure
{
    FailurePtr failure;
};
// Internal: (re)register the stream, after the reconnection wait when reconnecting.
struct ChangeStreamConnect
{
};

using ChangeStreamBlocEvent =
    std::variant<ChangeStreamStart, ChangeStreamStop, ChangeStreamReconnect, ChangeStreamNewEvent,
                 ChangeStreamConnectedEvent, ChangeStreamFailure, ChangeStreamConnect>;

// Keeps the client subscribed to the backend's change stream while a user is signed in.
// Change events are debounced per identifier (only the last of a burst counts, except that a
// burst that creates the entity and then updates it announces the creation before the last
// event: to a list that has never shown the entity it is new); an update or deletion anywhere
// in the burst evicts the entity's cache entry before the events are published, so a listener
// that re-reads the entity reads it from the backend. A failed or ended stream is
// registered again after n × 2 s before attempt n, at most ten times; the confirmation of a
// registration ends the reconnection, empties the caches (the changes of the outage were never
// announced) and counts a reconnection for the pages to read again. Everything runs on the UI
// thread.
class ChangeStreamBloc : public Bloc<ChangeStreamBlocEvent, ChangeStreamState>
{
public:
    static constexpr std::chrono::milliseconds kDebounce{100};
    // Identifiers waiting in the debounce at most: a backend that announces more distinct
    // entities within one debounce is treated as a reconnection (every cache emptied, every page
    // reads again) instead of keeping one waiting event per identifier without bound.
    static constexpr int kMaxDebounced = 5000;
    static constexpr std::chrono::milliseconds kReconnectStep{2000};

    // Whether a session exists right now: a stream is never registered without one.
    using SessionCheck = std::function<bool()>;

    // The nine kinds the application follows, in registration order.
    static QList<StreamType> applicationStreamTypes();

    ChangeStreamBloc(std::shared_ptr<ChangeStreamRepository> repository, QList<StreamType> streamTypes,
                     SessionCheck hasSession, std::shared_ptr<AsyncDelay> delay = std::make_shared<QtAsyncDelay>(),
                     QObject* parent = nullptr);
    ~ChangeStreamBloc() override;

    // Cancels the subscription, then closes the state holder.
    void close() override;

    // The wait before reconnection attempt n (counted from 1).
    static std::chrono::milliseconds reconnectWait(int attempt) { return kReconnectStep * attempt; }

private:
    void onStart(Emitter<ChangeStreamState>& emitter);
    void onStop(Emitter<ChangeStreamState>& emitter);
    void onReconnect(Emitter<ChangeStreamState>& emitter);
    QCoro::Task<> onConnect(Emitter<ChangeStreamState> emitter);
    QCoro::Task<> onNewEvent(ChangeStreamNewEvent event, Emitter<ChangeStreamState> emitter);
    void onConnected(const ChangeStreamConnectedEvent& event, Emitter<ChangeStreamState>& emitter);
    void onFailure(const ChangeStreamFailure& event, Emitter<ChangeStreamState>& emitter);

    void listen(Emitter<ChangeStreamState>& emitter);
    void cancelSubscription();
    // Forgets the events waiting in the debounce: their timers find nothing to publish.
    void dropPendingEvents();
    // Called by the subscription; ignores a subscription that has been replaced meanwhile.
    void reportFailure(quint64 generation, FailurePtr failure);

    std::shared_ptr<ChangeStreamRepository> m_repository;
    QList<StreamType> m_streamTypes;
    SessionCheck m_hasSession;
    std::shared_ptr<AsyncDelay> m_delay;

    ChangeStreamSubscription m_subscription;
    quint64 m_subscriptionGeneration = 0;
    // Start, stop and manual reconnection begin a new series: a connect step that is still
    // waiting for an older series gives way, and the new one's connect is not dropped.
    quint64 m_series = 0;
    bool m_connectRunning = false;
    quint64 m_connectSeries = 0;
    // Per identifier value: the number of the latest event waiting in the debounce, the
    // creation in the burst (announced before a later update) and its latest update or
    // deletion (which evicts the cache entry, whichever event of the burst comes last).
    struct Pending
    {
        quint64 number = 0;
        std::optional<ChangeEvent> creation;
        std::optional<ChangeEvent> change;
    };
    QHash<QString, Pending> m_debounced;
    quint64 m_lastDebounced = 0;
};

} // namespace movra
