/*
 * Checks how a wire message becomes a ChangeEvent: the kind picks the stream type and the
 * identifier class, the update type picks the change type, and a comparison of client identifiers
 * decides whether the change is this client's own. Messages come from streamUpdate and are altered
 * where a test needs something unusual. No backend or event loop takes part, so the tests read
 * return values directly. The kind mapper, the equality of events and the conversion of a stream
 * error into a failure are tested separately at the end.
 */
#include "core/repositories/change_stream/data/change_stream_transformer.h"
#include "core/repositories/change_stream/data/stream_type_mapper.h"
#include "tulm_api/failures/api_stream_failure.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tests/core/repositories/change_stream/stream_updates.h"
#include "tulm_api/identifiers/identifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace movra {
namespace {

// Contains hexadecimal letters, so its upper-case copy is a different string; the origin test
// relies on that.
const QString kOwnClient = QStringLiteral("6f1c2a8e-1111-4c7b-9a57-0d6a3c2b9e01");

using testing::streamUpdate;

class TransformerTest : public ::testing::Test
{
protected:
    // The manual clock does not move by itself, so a timestamp can be compared exactly with
    // clock->now(). It is declared before transformer, whose initializer uses it.
    std::shared_ptr<ManualMicrosecondClock> clock =
        std::make_shared<ManualMicrosecondClock>(DateTime::utc(2026, 3, 1, 8, 0, 0, 7));
    ChangeStreamTransformer transformer{clock, kOwnClient};
};

TEST_F(TransformerTest, EveryWireKindGivesItsStreamTypeAndIdentifierClass)
{
    using IdCheck = std::function<bool(const ChangeEvent&)>;
    // The argument is a throwaway value that only supplies the type. typeid looks at the actual
    // class of the identifier, so an object of a class derived from Id would be rejected even if
    // idAs accepted it.
    auto isPlain = [](auto tag) {
        using Id = decltype(tag);
        return IdCheck([](const ChangeEvent& e) { return e.idAs<Id>() && typeid(e.id()) == typeid(Id); });
    };
    // Both animal kinds share TypedAnimalId, and only the livestock flag tells them apart.
    auto isAnimal = [](bool livestock) {
        return IdCheck([livestock](const ChangeEvent& e) {
            const auto* id = e.idAs<TypedAnimalId>();
            return id && id->isLivestock() == livestock;
        });
    };
    const struct
    {
        ::StreamType wire;
        // Twelve wire kinds give eleven stream types, because PATIENT_STREAM and
        // PATIENT_ANIMAL_STREAM both become patientAnimal. The identifier class does not settle
        // the kind either: tenant and currentTenant both use TenantId.
        StreamType expected;
        IdCheck idCheck;
    } rows[] = {
        {MEDICAL_TREATMENT_STREAM, StreamType::medicalTreatment, isPlain(MedicalTreatmentId())},
        {MEDICAL_CASE_STREAM, StreamType::medicalCase, isPlain(MedicalCaseId())},
        {PATIENT_STREAM, StreamType::patientAnimal, isAnimal(false)},
        {PATIENT_OWNER_STREAM, StreamType::patientOwner, isPlain(PatientOwnerId())},
        {TENANT_STREAM, StreamType::tenant, isPlain(TenantId())},
        {LAB_DEVICE_STREAM, StreamType::labDevice, isPlain(LabDeviceId())},
        {BOX_STREAM, StreamType::box, isPlain(BoxSerialNumber())},
        {TENANT_USER_STREAM, StreamType::tenantUser, isPlain(UserId())},
        {CURRENT_TENANT_STREAM, StreamType::currentTenant, isPlain(TenantId())},
        {PARTNER_USER_STREAM, StreamType::partnerUser, isPlain(UserId())},
        {PATIENT_ANIMAL_STREAM, StreamType::patientAnimal, isAnimal(false)},
        {PATIENT_LIVESTOCK_STREAM, StreamType::patientLivestock, isAnimal(true)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::StreamType_Name(row.wire));
        const ChangeEvent event = transformer.toEvent(streamUpdate(row.wire, UPDATED, "id-1"));
        EXPECT_EQ(event.streamType(), row.expected);
        EXPECT_TRUE(row.idCheck(event)) << event;
        EXPECT_EQ(event.id().value(), "id-1");
        EXPECT_EQ(event.changeType(), ChangeType::updated);
        // The event carries the identifier of the receiving client and not that of the sender,
        // which streamUpdate set to "someone-else" here.
        EXPECT_EQ(event.clientId(), kOwnClient);
        EXPECT_EQ(event.timestamp(), clock->now());
    }
}

TEST_F(TransformerTest, UpdateTypesMapToChangeTypes)
{
    const struct
    {
        // An int, so that a row can also hold a number outside the enum.
        int wire;
        ChangeType expected;
    } rows[] = {{CREATED, ChangeType::created},
                {UPDATED, ChangeType::updated},
                {DELETED, ChangeType::deleted},
                {7, ChangeType::unknown}}; // a number the schema does not list
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wire);
        UpdateStreamResponse response = streamUpdate(BOX_STREAM, CREATED, "b");
        response.mutable_stream_update()->set_update_type(static_cast<UpdateType>(row.wire));
        EXPECT_EQ(transformer.toEvent(response).changeType(), row.expected);
    }
}

TEST_F(TransformerTest, OriginIsThisClientOnlyForOurOwnIdentifier)
{
    const struct
    {
        // The third row differs from the own identifier in its last digit and the fourth only in
        // letter case, so the comparison has to be exact and case-sensitive.
        QString clientId;
        ChangedBy expected;
    } rows[] = {{kOwnClient, ChangedBy::thisClient},
                {QString(), ChangedBy::otherClient},
                {QStringLiteral("6f1c2a8e-1111-4c7b-9a57-0d6a3c2b9e02"), ChangedBy::otherClient},
                {kOwnClient.toUpper(), ChangedBy::otherClient}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.clientId.toStdString());
        EXPECT_EQ(transformer.toEvent(streamUpdate(BOX_STREAM, CREATED, "b", row.clientId)).changedBy(), row.expected);
    }
    // Never an own change when we have no identifier ourselves.
    ChangeStreamTransformer anonymous(clock, QString());
    // Both sides are empty here and would compare equal, so a missing own identifier needs
    // handling apart from the plain comparison.
    EXPECT_EQ(anonymous.toEvent(streamUpdate(BOX_STREAM, CREATED, "b", QString())).changedBy(), ChangedBy::otherClient);
}

TEST_F(TransformerTest, AConfirmationIsStreamConnectedWhateverElseItHolds)
{
    // Holds no stream_update at all, so the event is built from protobuf defaults: kind 0 reads as
    // medicalTreatment and the identifier is empty.
    UpdateStreamResponse bare;
    bare.set_is_connection_confirmation(true);
    const ChangeEvent event = transformer.toEvent(bare);
    EXPECT_TRUE(event.isConnectionConfirmation());
    EXPECT_EQ(event.streamType(), StreamType::medicalTreatment);
    EXPECT_NE(event.idAs<MedicalTreatmentId>(), nullptr);
    EXPECT_TRUE(event.id().value().isEmpty());
    EXPECT_EQ(event.changedBy(), ChangedBy::otherClient);

    UpdateStreamResponse full = streamUpdate(BOX_STREAM, DELETED, "b", kOwnClient);
    full.set_is_connection_confirmation(true);
    // The confirmation flag outranks the update, so DELETED does not come through.
    EXPECT_EQ(transformer.toEvent(full).changeType(), ChangeType::streamConnected);
}

TEST_F(TransformerTest, AnUnknownWireKindReadsAsTheFirstValue)
{
    UpdateStreamResponse response = streamUpdate(BOX_STREAM, CREATED, "x");
    // The highest kind in the tables here is 11. A number beyond it falls back to kind 0,
    // medicalTreatment, whereas an unlisted update type gives ChangeType::unknown.
    response.mutable_stream_update()->set_stream_type(static_cast<::StreamType>(12));
    const ChangeEvent event = transformer.toEvent(response);
    EXPECT_EQ(event.streamType(), StreamType::medicalTreatment);
    EXPECT_NE(event.idAs<MedicalTreatmentId>(), nullptr);
}

TEST(StreamTypeMapperTest, EveryKindIsSentAsItsOwnWireValue)
{
    const struct
    {
        StreamType type;
        // Written as plain numbers, so that renumbering on either side fails here. No row has 2,
        // as none of these eleven kinds is sent under that number.
        int wire;
    } rows[] = {{StreamType::medicalTreatment, 0}, {StreamType::medicalCase, 1},      {StreamType::patientOwner, 3},
                {StreamType::tenant, 4},           {StreamType::labDevice, 5},        {StreamType::box, 6},
                {StreamType::tenantUser, 7},       {StreamType::currentTenant, 8},    {StreamType::partnerUser, 9},
                {StreamType::patientAnimal, 10},   {StreamType::patientLivestock, 11}};
    for (const auto& row : rows) {
        EXPECT_EQ(StreamTypeMapper::toDto(row.type), row.wire) << row.type;
        EXPECT_EQ(StreamTypeMapper::toEntity(row.wire), row.type) << "round trip of " << row.type;
    }
}

TEST(ChangeEventTest, EqualityCoversEveryFieldAndTheIdentifierClass)
{
    const DateTime t = DateTime::utc(2026, 1, 1);
    const auto base = ChangeEvent::of(TypedAnimalId("p", false), ChangeType::updated, "c", ChangedBy::otherClient, t,
                                      StreamType::patientAnimal);
    // Built separately from base, so the identifiers have to be equal by value and not by address.
    EXPECT_EQ(base, ChangeEvent::of(TypedAnimalId("p", false), ChangeType::updated, "c", ChangedBy::otherClient, t,
                                    StreamType::patientAnimal));
    // Each entry departs from base in exactly one respect: livestock flag, change type, client
    // identifier, origin, timestamp (by one microsecond) and stream type. One that compares equal
    // points to the field that equality ignores.
    const ChangeEvent different[] = {
        ChangeEvent::of(TypedAnimalId("p", true), ChangeType::updated, "c", ChangedBy::otherClient, t,
                        StreamType::patientAnimal),
        ChangeEvent::of(TypedAnimalId("p", false), ChangeType::deleted, "c", ChangedBy::otherClient, t,
                        StreamType::patientAnimal),
        ChangeEvent::of(TypedAnimalId("p", false), ChangeType::updated, "", ChangedBy::otherClient, t,
                        StreamType::patientAnimal),
        ChangeEvent::of(TypedAnimalId("p", false), ChangeType::updated, "c", ChangedBy::thisClient, t,
                        StreamType::patientAnimal),
        ChangeEvent::of(TypedAnimalId("p", false), ChangeType::updated, "c", ChangedBy::otherClient,
                        DateTime::fromMicrosecondsSinceEpoch(t.microsecondsSinceEpoch() + 1),
                        StreamType::patientAnimal),
        ChangeEvent::of(TypedAnimalId("p", false), ChangeType::updated, "c", ChangedBy::otherClient, t,
                        StreamType::patientLivestock),
    };
    for (const ChangeEvent& other : different) {
        EXPECT_FALSE(base == other) << other;
    }
}

TEST(StreamFailureTest, AStreamErrorBecomesOneApiStreamFailureWithTheGrpcError)
{
    const FailurePtr failure = ChangeStreamTransformer::toStreamFailure(
        GrpcFailure::fromError(GrpcError{14, QStringLiteral("connection reset"), QStringLiteral("error_X")}));
    ASSERT_NE(dynamic_cast<const ApiStreamFailure*>(failure.get()), nullptr);
    // The failure has its own code, 2001. The gRPC code 14 (UNAVAILABLE) and the trailer stay
    // reachable through the attached error object.
    EXPECT_EQ(failure->code(), 2001);
    EXPECT_TRUE(failure->message().startsWith("ApiStream failure: ")) << failure->message().toStdString();
    EXPECT_TRUE(failure->message().contains("connection reset"));
    const auto* cause = dynamic_cast<const GrpcErrorObject*>(failure->error().get());
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->grpcError().code, 14);
    EXPECT_EQ(cause->grpcError().errorCodeTrailer, QStringLiteral("error_X"));
}

} // namespace
} // namespace movra
