/*
 * Builds a ChangeEvent from one response of the server stream and wraps the failure that ends such
 * a stream. The stream kind is mapped first, since it decides the class of the identifier; the
 * clock and this client's identifier supply the rest. The transformer changes none of its own
 * state, so several callbacks can share one instance.
 */
#include "core/repositories/change_stream/data/change_stream_transformer.h"

#include "core/repositories/change_stream/data/stream_type_mapper.h"
#include "tulm_api/failures/api_stream_failure.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/identifiers/identifiers.h"

namespace movra {

namespace {

// A connection confirmation wins over whatever update the response carries, so the update type is
// read only for ordinary updates.
ChangeType toChangeType(const UpdateStreamResponse& response)
{
    if (response.is_connection_confirmation()) {
        return ChangeType::streamConnected;
    }
    // Compared as numbers: an update type the schema does not know stays unknown.
    switch (static_cast<int>(response.stream_update().update_type())) {
    case CREATED: return ChangeType::created;
    case UPDATED: return ChangeType::updated;
    case DELETED: return ChangeType::deleted;
    default: return ChangeType::unknown;
    }
}

// The class made here matters as much as the value: ChangeEvent::idAs and the idType of a
// ChangeEventFilter select by it. Both tenant kinds give a TenantId and both user kinds a UserId,
// while the two patient kinds share TypedAnimalId and differ only in its flag, true for livestock.
// A value outside the enumeration ends in a plain UniqueId, so the result is not null.
std::shared_ptr<const UniqueId> makeId(StreamType type, QString value)
{
    switch (type) {
    case StreamType::medicalTreatment: return std::make_shared<const MedicalTreatmentId>(std::move(value));
    case StreamType::medicalCase: return std::make_shared<const MedicalCaseId>(std::move(value));
    case StreamType::patientOwner: return std::make_shared<const PatientOwnerId>(std::move(value));
    case StreamType::tenant:
    case StreamType::currentTenant: return std::make_shared<const TenantId>(std::move(value));
    case StreamType::labDevice: return std::make_shared<const LabDeviceId>(std::move(value));
    case StreamType::box: return std::make_shared<const BoxSerialNumber>(std::move(value));
    case StreamType::tenantUser:
    case StreamType::partnerUser: return std::make_shared<const UserId>(std::move(value));
    case StreamType::patientAnimal: return std::make_shared<const TypedAnimalId>(std::move(value), false);
    case StreamType::patientLivestock: return std::make_shared<const TypedAnimalId>(std::move(value), true);
    }
    return std::make_shared<const UniqueId>(std::move(value));
}

} // namespace

ChangeStreamTransformer::ChangeStreamTransformer(std::shared_ptr<const MicrosecondClock> clock, QString clientId)
    : m_clock(std::move(clock))
    , m_clientId(std::move(clientId))
{
}

ChangeEvent ChangeStreamTransformer::toEvent(const UpdateStreamResponse& response) const
{
    // Protobuf returns a default instance for an unset message field, so a confirmation without an
    // update still gives an event, with an empty identifier value and otherClient as its origin.
    const StreamUpdate_StreamServiceDto& update = response.stream_update();
    const ChangeType changeType = toChangeType(response);
    const QString updateClientId = QString::fromStdString(update.client_id());
    // The empty check keeps an update that names no client from counting as our own when
    // m_clientId is empty too.
    const ChangedBy changedBy = !updateClientId.isEmpty() && updateClientId == m_clientId ? ChangedBy::thisClient
                                                                                          : ChangedBy::otherClient;
    const StreamType streamType = StreamTypeMapper::toEntity(static_cast<int>(update.stream_type()));
    // The event carries our own client identifier, not the one from the update; the sender shows
    // only in changedBy.
    return ChangeEvent(makeId(streamType, QString::fromStdString(update.id())), changeType, m_clientId, changedBy,
                       m_clock->now(), streamType);
}

FailurePtr ChangeStreamTransformer::toStreamFailure(const FailurePtr& failure)
{
    // A gRPC status is copied field by field into a GrpcError, so the new failure does not hold on
    // to the original object.
    if (const auto* grpc = dynamic_cast<const GrpcFailure*>(failure.get())) {
        return std::make_shared<const ApiStreamFailure>(
            GrpcError{static_cast<int>(grpc->code()), grpc->message(), grpc->storedErrorCode()});
    }
    // Not a status of the call (a failed token refresh before it started): kept as the cause.
    return std::make_shared<const ApiStreamFailure>(ErrorPtr(failure));
}

} // namespace movra
