#include "core/components/change_stream/change_stream_bloc.h"

#include "core/common/logging/log.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

const QString kLogName = QStringLiteral("ChangeStreamBloc");

FailurePtr failureOfError(const ErrorPtr& error)
{
    if (const auto* grpc = dynamic_cast<const GrpcErrorObject*>(error.get())) {
        return GrpcFailure::fromError(grpc->grpcError());
    }
    return std::make_shared<const UnknownFailure>(error);
}

} // namespace

QList<StreamType> ChangeStreamBloc::applicationStreamTypes()
{
    return {StreamType::patientOwner, StreamType::patientAnimal,    StreamType::patientLivestock,
            StreamType::medicalCase,  StreamType::medicalTreatment, StreamType::box,
            StreamType::labDevice,    StreamType::tenantUser,       StreamType::currentTenant};
}

ChangeStreamBloc::ChangeStreamBloc(std::shared_ptr<ChangeStreamRepository> repository, QList<StreamType> streamTypes,
                                   SessionCheck hasSession, std::shared_ptr<AsyncDelay> delay, QObject* parent)
    : Bloc(ChangeStreamState::initial(), parent)
    , m_repository(std::move(repository))
    , m_streamTypes(std::move(streamTypes))
    , m_hasSession(std::move(hasSession))
    , m_delay(std::move(delay))
{
    on<ChangeStreamStart>([this](ChangeStreamStart, Emitter<ChangeStreamState> emitter) { onStart(emitter); });
    on<ChangeStreamStop>([this](ChangeStreamStop, Emitter<ChangeStreamState> emitter) { onStop(emitter); });
    on<ChangeStreamReconnect>(
        [this](ChangeStreamReconnect, Emitter<ChangeStreamState> emitter) { onReconnect(emitter); });
    on<ChangeStreamConnect>(
        [this](ChangeStreamConnect, Emitter<ChangeStreamState> emitter) { return onConnect(std::move(emitter)); });
    on<ChangeStreamNewEvent>([this](ChangeStreamNewEvent event, Emitter<ChangeStreamState> emitter) {
        return onNewEvent(std::move(event), std::move(emitter));
    });
    on<ChangeStreamConnectedEvent>(
        [this](ChangeStreamConnectedEvent event, Emitter<ChangeStreamState> emitter) { onConnected(event, emitter); });
    on<ChangeStreamFailure>(
        [this](ChangeStreamFailure event, Emitter<ChangeStreamState> emitter) { onFailure(event, emitter); });
}

ChangeStreamBloc::~ChangeStreamBloc()
{
    cancelSubscription();
}

void ChangeStreamBloc::close()
{
    cancelSubscription();
    dropPendingEvents();
    Bloc::close();
}

void ChangeStreamBloc::cancelSubscription()
{
    ++m_subscriptionGeneration;
    m_subscription.cancel();
}

void ChangeStreamBloc::dropPendingEvents()
{
    m_debounced.clear();
}

void ChangeStreamBloc::onStart(Emitter<ChangeStreamState>& emitter)
{
    cancelSubscription();
    dropPendingEvents();
    ++m_series;
    emitter(ChangeStreamState::initial());
    ChangeStreamState started = state();
    started.isStarted = true;
    emitter(std::move(started));
    add(ChangeStreamConnect{});
}

void ChangeStreamBloc::onStop(Emitter<ChangeStreamState>& emitter)
{
    cancelSubscription();
    // Events of the session that ends are not published into the stopped state (nor into the
    // next session's).
    dropPendingEvents();
    ++m_series;
    emitter(ChangeStreamState::initial());
}

void ChangeStreamBloc::onReconnect(Emitter<ChangeStreamState>& emitter)
{
    onStop(emitter);
    ChangeStreamState reconnecting = state();
    reconnecting.isStarted = true;
    reconnecting.isReconnecting = true;
    emitter(std::move(reconnecting));
    add(ChangeStreamConnect{});
}

QCoro::Task<> ChangeStreamBloc::onConnect(Emitter<ChangeStreamState> emitter)
{
    // One connect step per series at a time: failures cannot stack waits.
    if (m_connectRunning && m_connectSeries == m_series) {
        co_return;
    }
    const ChangeStreamState& current = state();
    if (current.isReconnectLimitReached() || !current.isStarted) {
        co_return;
    }
    const quint64 series = m_series;
    if (current.isReconnecting) {
        const int attempt = current.reconnectAttempts + 1;
        ChangeStreamState counted = current;
        counted.reconnectAttempts = attempt;
        emitter(std::move(counted));

        m_connectRunning = true;
        m_connectSeries = series;
        // Throws when the bloc closes meanwhile: nothing of it is touched after that.
        co_await emitter.guard([&] { return m_delay->wait(reconnectWait(attempt)); });
        if (m_connectSeries == series) {
            m_connectRunning = false;
        }
        // A start, stop or manual reconnection during the wait began a new series, which
        // connects by itself.
        if (series != m_series || !state().isStarted) {
            co_return;
        }
    }
    listen(emitter);
}

void ChangeStreamBloc::listen(Emitter<ChangeStreamState>& emitter)
{
    cancelSubscription();
    // The sign-out may not have reached this bloc yet: no session, no stream.
    if (m_hasSession && !m_hasSession()) {
        logInfo(QStringLiteral("No session: the change stream is not registered"), kLogName);
        return;
    }
    ChangeStreamAndCache registration = m_repository->registerChangeStreams(m_streamTypes);
    ChangeStreamState withCaches = state();
    withCaches.caches = registration.caches;
    emitter(std::move(withCaches));

    const quint64 generation = m_subscriptionGeneration;
    const auto life = lifetime();
    auto alive = [this, life, generation] { return life->open && generation == m_subscriptionGeneration; };
    m_subscription = registration.stream->listen(
        [this, alive, generation](const Result<ChangeEvent>& item) {
            if (!alive()) {
                return;
            }
            item.when(
                [this](const ChangeEvent& event) {
                    if (event.isConnectionConfirmation()) {
                        add(ChangeStreamConnectedEvent{event});
                    } else {
                        add(ChangeStreamNewEvent{event});
                    }
                },
                [this, generation](const FailurePtr& failure) { reportFailure(generation, failure); });
        },
        [this, alive, generation](const ErrorPtr& error) {
            if (alive()) {
                reportFailure(generation, failureOfError(error));
            }
        },
        [this, alive, generation] {
            if (alive()) {
                reportFailure(generation, std::make_shared<const UnknownFailure>(nullptr));
            }
        });
}

void ChangeStreamBloc::reportFailure(quint64 generation, FailurePtr failure)
{
    // One failure per subscription: the failure handler cancels it at once, so the end
    // that follows a failed stream is not a second failure.
    if (generation != m_subscriptionGeneration) {
        return;
    }
    add(ChangeStreamFailure{std::move(failure)});
}

void ChangeStreamBloc::onFailure(const ChangeStreamFailure& event, Emitter<ChangeStreamState>& emitter)
{
    logError(QStringLiteral("Change stream failure: ") + errorText(event.failure), event.failure, kLogName);
    cancelSubscription();
    ChangeStreamState failed = state();
    failed.failure = event.failure;
    failed.isReconnecting = true;
    emitter(std::move(failed));
    add(ChangeStreamConnect{});
}

void ChangeStreamBloc::onConnected(const ChangeStreamConnectedEvent&, Emitter<ChangeStreamState>& emitter)
{
    // The backend has the registration: the reconnection is over and the alert goes.
    ChangeStreamState connected = state();
    if (connected.isReconnecting) {
        // Whatever changed while the stream was down was never announced: nothing cached before
        // can be trusted, and the pages read what they show again.
        for (const auto& [type, cache] : connected.caches.entries()) {
            if (cache) {
                cache->clearCache();
            }
        }
        ++connected.reconnections;
    }
    connected.isReconnecting = false;
    connected.reconnectAttempts = 0;
    emitter(std::move(connected));
}

QCoro::Task<> ChangeStreamBloc::onNewEvent(ChangeStreamNewEvent event, Emitter<ChangeStreamState> emitter)
{
    if (!state().isStarted) {
        co_return; // delivered after the stop
    }
    const QString key = event.event.id().value();
    if (m_debounced.size() >= kMaxDebounced && !m_debounced.contains(key)) {
        logError(QStringLiteral("More changes than can be followed arrived at once; every page reads again"),
                 std::make_shared<const UnknownFailure>(500, QStringLiteral("Change stream overflow")), kLogName);
        // The waiting events are dropped (their waits find nothing): what they announced is
        // covered by reading everything again, as after a reconnection.
        m_debounced.clear();
        ChangeStreamState overflowed = state();
        for (const auto& [type, cache] : overflowed.caches.entries()) {
            if (cache) {
                cache->clearCache();
            }
        }
        ++overflowed.reconnections;
        emitter(std::move(overflowed));
        co_return;
    }
    const quint64 number = ++m_lastDebounced;
    const quint64 series = m_series;
    Pending& waiting = m_debounced[key];
    waiting.number = number;
    switch (event.event.changeType()) {
    case ChangeType::created: waiting.creation = event.event; break;
    case ChangeType::deleted:
        waiting.creation.reset();
        waiting.change = event.event;
        break;
    case ChangeType::updated: waiting.change = event.event; break;
    default: break;
    }
    co_await emitter.guard([&] { return m_delay->wait(kDebounce); });
    const auto pending = m_debounced.constFind(key);
    if (pending == m_debounced.constEnd() || pending->number != number) {
        co_return; // a later event of the same identifier replaced this one, or a stop dropped it
    }
    const std::optional<ChangeEvent> creation = pending->creation;
    const std::optional<ChangeEvent> change = pending->change;
    m_debounced.erase(pending);

    if (series != m_series || !state().isStarted) {
        co_return;
    }

    // Evict first: whoever reacts to the new state must not read the stale entry. A change
    // anywhere in the burst counts, also when a later event of it (this client's own notice of
    // a creation) is the last.
    if (ChangeEventCache* cache = state().caches.cacheFor(event.event.streamType()); cache && change) {
        cache->onChangeEvent(*change);
    }
    // An entity created and changed within one burst is announced as created before the last
    // event: a list that follows only updates of what it shows would never learn of it, and one
    // that follows only updates still hears the last.
    if (creation && event.event.changeType() != ChangeType::created) {
        logDebug(QStringLiteral("New event: ") + creation->toString(), kLogName);
        ChangeStreamState created = state();
        created.changeEvent = *creation;
        emitter(std::move(created));
    }
    logDebug(QStringLiteral("New event: ") + event.event.toString(), kLogName);
    ChangeStreamState published = state();
    published.changeEvent = event.event;
    emitter(std::move(published));
}

} // namespace movra
