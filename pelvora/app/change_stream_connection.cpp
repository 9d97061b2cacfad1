/*
 * Registers the given stream types with the repository and listens to the resulting stream until
 * stop() or destruction. start() fills m_caches before it subscribes, because a successful event
 * goes first to the cache of its type and then to the m_onEvent handler. An engaged m_subscription
 * is what counts as running.
 */
#include "pelvora/app/change_stream_connection.h"

#include "core/common/logging/log.h"

#include <QPointer>

namespace movra {

QList<StreamType> ChangeStreamConnection::applicationStreamTypes()
{
    return {StreamType::patientOwner, StreamType::patientAnimal, StreamType::patientLivestock,
            StreamType::medicalCase,  StreamType::medicalTreatment, StreamType::box,
            StreamType::labDevice,    StreamType::tenantUser,    StreamType::currentTenant};
}

ChangeStreamConnection::ChangeStreamConnection(std::shared_ptr<ChangeStreamRepository> repository,
                                               QList<StreamType> types, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_types(std::move(types))
{
}

ChangeStreamConnection::~ChangeStreamConnection()
{
    stop();
}

void ChangeStreamConnection::start()
{
    if (m_subscription || !m_repository) {
        return;
    }
    ChangeStreamAndCache registration = m_repository->registerChangeStreams(m_types);
    m_caches = registration.caches;
    // Without a stream m_subscription stays empty, so isRunning() is false and start() can be
    // called again.
    if (!registration.stream) {
        return;
    }
    // Becomes null when this object is destroyed, so a late item is dropped instead of reaching
    // freed members.
    QPointer<ChangeStreamConnection> self(this);
    m_subscription = registration.stream->listen(
        [self](const Result<ChangeEvent>& item) {
            if (!self) {
                return;
            }
            if (!item.isSuccess()) {
                logWarning(QStringLiteral("The change stream failed: ") + errorText(item.failure()),
                           QStringLiteral("ChangeStreamConnection"));
                return;
            }
            const ChangeEvent& event = item.data();
            // A type without a cache still reaches the handler below.
            if (ChangeEventCache* cache = self->m_caches.cacheFor(event.streamType())) {
                cache->onChangeEvent(event);
            }
            if (self->m_onEvent) {
                self->m_onEvent(event);
            }
        },
        [](const ErrorPtr& error) {
            logWarning(QStringLiteral("The change stream failed: ") + errorText(error),
                       QStringLiteral("ChangeStreamConnection"));
        },
        [] { logInfo(QStringLiteral("The change stream ended"), QStringLiteral("ChangeStreamConnection")); });
}

void ChangeStreamConnection::stop()
{
    if (m_subscription) {
        // Moving out of an optional leaves it engaged, hence the reset. It comes before cancel()
        // so that a call back into stop() finds nothing left to cancel.
        auto subscription = std::move(*m_subscription);
        m_subscription.reset();
        subscription.cancel();
    }
}

} // namespace movra
