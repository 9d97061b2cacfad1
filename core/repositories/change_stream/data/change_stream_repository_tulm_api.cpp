/*
 * Opens one server call for the requested stream kinds and feeds its responses into a
 * ChangeEventStream that the caller listens to. A response goes through the transformer to become
 * an event; the end of the call becomes an optional failure item followed by the close of the
 * stream. Beside the stream, the caller gets a lookup from stream kind to entity cache, filled
 * from the caches given at construction. The stream owns the source and the source owns the call,
 * so dropping the stream also lets go of the call.
 */
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"

#include "core/common/logging/log.h"
#include "core/repositories/change_stream/data/stream_type_mapper.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace movra {

namespace {

const QString kLogName = QStringLiteral("ChangeStreamRepositoryTulmApi");

using StreamApi = ::StreamService::StubInterface::async_interface;
using UpdateServerStream = ServerStream<UpdateStreamResponse>;

// Lets a stream cancel and own the server call while knowing only the ChangeEventSource interface.
// Before setStream has run there is no call, and cancel does nothing.
class ServerStreamSource final : public ChangeEventSource
{
public:
    void setStream(std::unique_ptr<UpdateServerStream> stream) { m_stream = std::move(stream); }
    void cancel() override
    {
        if (m_stream) {
            m_stream->cancel();
        }
    }

private:
    std::unique_ptr<UpdateServerStream> m_stream;
};

} // namespace

std::shared_ptr<ChangeEventCache> ChangeStreamEntityCaches::forType(StreamType type) const
{
    switch (type) {
    case StreamType::medicalTreatment: return nullptr;
    case StreamType::medicalCase: return medicalCases;
    case StreamType::patientOwner: return patientOwners;
    case StreamType::tenant: return nullptr;
    case StreamType::labDevice: return labDevices;
    case StreamType::box: return boxes;
    // Both user kinds share one cache, as do the two patient kinds below, so a lookup for either
    // kind gives the same object.
    case StreamType::tenantUser:
    case StreamType::partnerUser: return users;
    case StreamType::currentTenant: return currentTenant;
    case StreamType::patientAnimal:
    case StreamType::patientLivestock: return patients;
    }
    return nullptr;
}

// Ignores a null cache and a kind that already has an entry, so a kind listed twice in a
// registration is stored once. tenantUser and partnerUser still get an entry each, because the key
// is the kind and not the cache.
void ChangeStreamCaches::add(StreamType type, std::shared_ptr<ChangeEventCache> cache)
{
    if (!cache || cacheFor(type)) {
        return;
    }
    m_entries.emplace_back(type, std::move(cache));
}

// The pointer stays owned by its entry and must not be kept beyond it. Null means the kind was not
// registered or has no cache.
ChangeEventCache* ChangeStreamCaches::cacheFor(StreamType type) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [type](const Entry& entry) { return entry.first == type; });
    return found == m_entries.end() ? nullptr : found->second.get();
}

ChangeStreamRepositoryTulmApi::ChangeStreamRepositoryTulmApi(const StreamServiceDataSourceTulmApi& dataSource,
                                                             std::shared_ptr<const ChangeStreamTransformer> transformer,
                                                             ChangeStreamEntityCaches caches)
    : m_dataSource(dataSource)
    , m_transformer(std::move(transformer))
    , m_caches(std::move(caches))
{
}

ChangeStreamAndCache ChangeStreamRepositoryTulmApi::registerChangeStreams(const QList<StreamType>& streamTypes)
{
    RegisterUpdateStreamsRequest request;
    for (const StreamType type : streamTypes) {
        request.add_register_for_stream_types(StreamTypeMapper::toDto(type));
    }

    ChangeStreamAndCache result;
    result.stream = ChangeEventStream::create();
    // The callbacks are handed to the call that the stream itself owns through its source. A
    // strong reference here would close that circle and could keep a dropped stream alive; with a
    // weak one, late callbacks find nothing and return.
    const std::weak_ptr<ChangeEventStream> weakStream = result.stream;
    // Captured as its own shared reference, so the message callback does not depend on this
    // repository still existing.
    const auto transformer = m_transformer;

    auto onMessage = [weakStream, transformer](const UpdateStreamResponse& response) {
        const auto stream = weakStream.lock();
        if (!stream) {
            return;
        }
        // Only the mapping can raise an error event; what listeners do is theirs.
        std::optional<ChangeEvent> event;
        ErrorPtr error;
        try {
            event.emplace(transformer->toEvent(response));
        } catch (const std::exception& exception) {
            error = ExceptionError::fromException(exception);
        } catch (...) {
            error = ExceptionError::unknown();
        }
        if (event) {
            stream->addData(Result<ChangeEvent>::success(std::move(*event)));
        } else {
            stream->addError(error);
        }
    };
    auto onDone = [weakStream](FailurePtr failure) {
        const auto stream = weakStream.lock();
        if (!stream) {
            return;
        }
        // A null failure is a normal end and only closes the stream. A real one must be added
        // before close(), because addData drops everything once the stream is done.
        if (failure) {
            const FailurePtr streamFailure = ChangeStreamTransformer::toStreamFailure(failure);
            logError(streamFailure->message(), streamFailure, kLogName);
            stream->addData(Result<ChangeEvent>::failure(streamFailure));
        }
        stream->close();
    };

    auto source = std::make_unique<ServerStreamSource>();
    source->setStream(m_dataSource.serverStream(&StreamApi::RegisterUpdateStreams, std::move(request),
                                                std::move(onMessage), std::move(onDone)));
    // If the call has already ended and closed the stream by now, setSource cancels the source at
    // once instead of keeping it.
    result.stream->setSource(std::move(source));

    for (const StreamType type : streamTypes) {
        result.caches.add(type, m_caches.forType(type));
    }
    return result;
}

} // namespace movra
