/*
 * Maps medical cases and treatments between wire messages and entities and checks both directions.
 * On the way in, the treatment kind decides whether a treatment becomes internal, with a lab
 * device order, or external, with a reference lab order; imaging is refused with an exception.
 * Unknown enumeration numbers fall back to a default value instead of failing. On the way out,
 * some fields are left off, so a round trip does not restore everything. Tests start from a small
 * base message and add the one thing they are about.
 */
#include "core/repositories/medical_care/data/medical_care_mappers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace movra {
namespace {

// Needed where presence matters apart from content, such as a result identifier that is set but
// empty.
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// Carries the identifiers, reason, kind and date but neither an order nor a result. A test that
// needs one adds it, and the others show what the mapper does when it is missing.
MedicalTreatment_MedicalCareServiceDto treatmentMessage(::MedicalTreatmentType type)
{
    MedicalTreatment_MedicalCareServiceDto dto;
    dto.set_id("t1");
    dto.set_medical_case_id("c1");
    dto.set_patient_id("p1");
    dto.set_patient_owner_id("o1");
    dto.set_user_id("u1");
    dto.set_reason("reason");
    dto.set_medical_treatment_type(type);
    dto.mutable_medical_treatment_date_utc()->set_seconds(1'700'000'000);
    return dto;
}

// An imaging treatment throws instead of reading as a default kind. In a case the exception passes
// through the case mapper, so the treatment mapped before it is lost too and no partly filled case
// comes back.
TEST(MedicalTreatmentMapperTest, ImagingTreatmentsCannotBeMapped)
{
    try {
        MedicalTreatmentMapper{}.toEntity(treatmentMessage(IMAGING));
        // Reached when nothing was thrown; FAIL then returns from the test at once, so the case
        // check below does not run.
        FAIL() << "no error";
    } catch (const UnknownMedicalTreatmentTypeError& error) {
        // Caught by hand rather than with EXPECT_THROW, so that the text naming the kind can be
        // checked.
        EXPECT_EQ(error.message(), QStringLiteral("Unknown MedicalTreatmentType: IMAGING"));
    }
    MedicalCase_MedicalCareServiceDto medicalCase;
    *medicalCase.add_medical_treatments_without_childs() = treatmentMessage(POINT_OF_CARE_LAB);
    *medicalCase.add_medical_treatments_without_childs() = treatmentMessage(IMAGING);
    EXPECT_THROW(MedicalCaseMapper{}.toEntity(medicalCase), UnknownMedicalTreatmentTypeError);
}

// The kind alone picks the variant. The detailed type is mapped independently: here a reference
// lab treatment keeps the imaging detail, although the imaging kind itself is refused.
TEST(MedicalTreatmentMapperTest, VariantsByKind)
{
    auto external = treatmentMessage(REFERENCE_LAB);
    external.set_medical_treatment_detailed_type(IMAGING_UNKNOWN);
    external.mutable_external_lab_order()->set_id("order-x");
    const MedicalTreatment fromExternal = MedicalTreatmentMapper{}.toEntity(external);
    ASSERT_TRUE(fromExternal.isExternal());
    EXPECT_EQ(fromExternal.type, MedicalTreatmentType::referenceLab);
    EXPECT_EQ(fromExternal.detailedType, MedicalTreatmentDetailedType::imagingUnknown);
    EXPECT_EQ(fromExternal.externalLabOrder()->id.value(), QStringLiteral("order-x"));
    // Asking for the other variant's order gives a null pointer, so callers must know the variant
    // before they dereference.
    EXPECT_EQ(fromExternal.labOrder(), nullptr);

    // An unknown kind number reads as the first kind: an internal treatment, order mapped even if absent.
    const MedicalTreatment unknown =
        MedicalTreatmentMapper{}.toEntity(treatmentMessage(static_cast<::MedicalTreatmentType>(17)));
    ASSERT_TRUE(unknown.isInternal());
    // The message holds no order, yet the pointer can be used: the internal variant gets a default
    // order without report lines.
    EXPECT_TRUE(unknown.labOrder()->labReport.labReportLines.isEmpty());
}

// Pins each wire number to its entity value, and each detailed type to its rank. A changed row
// here means a changed meaning of stored or sent data, or a changed order of treatments.
TEST(MedicalTreatmentMapperTest, EnumerationTables)
{
    const struct
    {
        // Held as a plain int so that 55, which has no enumerator, can stand in the same table; it
        // is cast to the wire type when used.
        int detailed;
        MedicalTreatmentDetailedType type;
        // The ranks leave gaps between groups: 10 to 15 for point of care lab, 20 for reference
        // lab, 30 for imaging. The unknown number 55 becomes the first type and so ranks 10.
        int sortOrder;
    } detailed[] = {
        {POINT_OF_CARE_LAB_UNKNOWN, MedicalTreatmentDetailedType::pointOfCareLabUnknown, 10},
        {POINT_OF_CARE_LAB_CLINICAL_CHEMISTRY, MedicalTreatmentDetailedType::pointOfCareLabClinicalChemistry, 11},
        {POINT_OF_CARE_LAB_HEMATOLOGY, MedicalTreatmentDetailedType::pointOfCareLabHematology, 12},
        {POINT_OF_CARE_LAB_BLOOD_GAS, MedicalTreatmentDetailedType::pointOfCareLabBloodGas, 13},
        {POINT_OF_CARE_LAB_BLOOD_CLOTTING, MedicalTreatmentDetailedType::pointOfCareLabBloodClotting, 14},
        {POINT_OF_CARE_LAB_URINE, MedicalTreatmentDetailedType::pointOfCareLabUrine, 15},
        {REFERENCE_LAB_UNKNOWN, MedicalTreatmentDetailedType::referenceLabUnknown, 20},
        {IMAGING_UNKNOWN, MedicalTreatmentDetailedType::imagingUnknown, 30},
        {55, MedicalTreatmentDetailedType::pointOfCareLabUnknown, 10}};
    for (const auto& c : detailed) {
        auto dto = treatmentMessage(POINT_OF_CARE_LAB);
        dto.set_medical_treatment_detailed_type(static_cast<::MedicalTreatmentDetailedType>(c.detailed));
        const MedicalTreatment treatment = MedicalTreatmentMapper{}.toEntity(dto);
        // The streamed number names the failing row, as the loop would otherwise report the same
        // source line for each of them.
        EXPECT_EQ(treatment.detailedType, c.type) << c.detailed;
        EXPECT_EQ(sortOrder(treatment.detailedType), c.sortOrder) << c.detailed;
    }

    const struct
    {
        int rating;
        int progress;
        MedicalTreatmentResultRating expectedRating;
        // Rating and progress are unrelated and share a row just to save messages. The negative
        // rating appears twice because there are four progress states but three ratings.
        MedicalTreatmentProgressState expectedProgress;
    } states[] = {{RATING_POSITIVE, PROGRESS_STATE_NOT_STARTED, MedicalTreatmentResultRating::positive,
                   MedicalTreatmentProgressState::notStarted},
                  {RATING_NEUTRAL, PROGRESS_STATE_PROCEEDING, MedicalTreatmentResultRating::neutral,
                   MedicalTreatmentProgressState::proceeding},
                  {RATING_NEGATIVE, PROGRESS_STATE_PARTIAL_COMPLETED, MedicalTreatmentResultRating::negative,
                   MedicalTreatmentProgressState::partialCompleted},
                  {RATING_NEGATIVE, PROGRESS_STATE_COMPLETED, MedicalTreatmentResultRating::negative,
                   MedicalTreatmentProgressState::completed},
                  // Unknown numbers read as the enumeration's first value.
                  {9, 9, MedicalTreatmentResultRating::positive, MedicalTreatmentProgressState::notStarted}};
    for (const auto& c : states) {
        auto dto = treatmentMessage(POINT_OF_CARE_LAB);
        dto.set_medical_treatment_result_rating(static_cast<::MedicalTreatmentResultRating>(c.rating));
        dto.set_medical_treatment_progress_state(static_cast<::MedicalTreatmentProgressState>(c.progress));
        const MedicalTreatment treatment = MedicalTreatmentMapper{}.toEntity(dto);
        EXPECT_EQ(treatment.resultRating, c.expectedRating) << c.rating;
        EXPECT_EQ(treatment.progressState, c.expectedProgress) << c.progress;
    }
    // The text form is the enumeration's name, a point and the value's name.
    EXPECT_EQ(toString(MedicalCaseStatus::checkedIn), QStringLiteral("MedicalCaseStatus.checkedIn"));
    EXPECT_EQ(toString(MedicalTreatmentDetailedType::referenceLabUnknown),
              QStringLiteral("MedicalTreatmentDetailedType.referenceLabUnknown"));
}

// A result counts as existing by its identifier and as present by its content. An empty identifier
// drops the result even if it has entries, while an identifier without entries gives a result that
// is not yet present.
TEST(MedicalTreatmentMapperTest, ResultOnlyWithAnIdentifier)
{
    auto dto = treatmentMessage(POINT_OF_CARE_LAB);
    // Points into the message, so later changes through it are seen by the next mapping.
    auto* result = dto.mutable_lab_device_order_result();
    *result->mutable_id() = wrap("");
    // An entry is added so that the empty identifier is the sole reason for the result being
    // dropped.
    result->add_lab_results()->set_lab_result_name("ignored");
    EXPECT_FALSE(MedicalTreatmentMapper{}.toEntity(dto).labOrderResult.has_value());

    *result->mutable_id() = wrap("r1");
    const MedicalTreatment withResult = MedicalTreatmentMapper{}.toEntity(dto);
    ASSERT_TRUE(withResult.labOrderResult.has_value());
    EXPECT_TRUE(withResult.isResultPresent());

    // The identifier "r1" stays, which separates having a result from having something in it.
    result->clear_lab_results();
    const MedicalTreatment empty = MedicalTreatmentMapper{}.toEntity(dto);
    EXPECT_TRUE(empty.labOrderResult.has_value());
    EXPECT_FALSE(empty.isResultPresent());
}

// The order of the treatment's own variant is written and the other order field stays unset. That
// matters because the backend tells the kind by which order it finds.
TEST(MedicalTreatmentMapperTest, ToDtoCarriesOnlyTheVariantsOrder)
{
    LabOrder order;
    order.id = LabOrderId(QStringLiteral("lo-1"));
    const MedicalTreatment internal = MedicalTreatmentInternal::create(
        order, MedicalCaseId(QStringLiteral("c1")), UserId(QStringLiteral("u1")),
        TypedAnimalId(QStringLiteral("herd"), true), PatientOwnerId(QStringLiteral("o1")), QStringLiteral("why"));
    const auto internalDto = MedicalTreatmentMapper{}.toDto(internal);
    EXPECT_TRUE(internalDto.has_lab_device_order());
    // An internal order's identifier goes out in a field of its own beside the order. For the
    // external order below, the matching field is left unset.
    EXPECT_EQ(internalDto.lab_device_order_id().value(), "lo-1");
    EXPECT_FALSE(internalDto.has_external_lab_order());
    // The flag in the animal id decides the patient type: true gives livestock, false gives a
    // single animal.
    EXPECT_EQ(internalDto.patient_type(), LIVE_STOCK);
    // A new treatment has no identifier yet and goes out with the nil UUID.
    EXPECT_EQ(internalDto.id(), UniqueId::nilUuid().toStdString());
    EXPECT_FALSE(internalDto.unread());
    EXPECT_FALSE(internalDto.has_lab_device_order_result());

    MedicalTreatmentExternal::NewOrder newOrder;
    newOrder.patientId = TypedAnimalId(QStringLiteral("dog"), false);
    newOrder.invoiceRecipient = InvoiceRecipientType::owner;
    newOrder.testGuideIds = {TestGuideId(QStringLiteral("tg2")), TestGuideId(QStringLiteral("tg1"))};
    const MedicalTreatment external = MedicalTreatmentExternal::create(newOrder);
    EXPECT_EQ(external.detailedType, MedicalTreatmentDetailedType::referenceLabUnknown);
    // A new external treatment starts neutral and unread, unlike the internal one above, which
    // goes out as not unread.
    EXPECT_EQ(external.resultRating, MedicalTreatmentResultRating::neutral);
    EXPECT_TRUE(external.unread);
    const auto externalDto = MedicalTreatmentMapper{}.toDto(external);
    EXPECT_TRUE(externalDto.has_external_lab_order());
    EXPECT_FALSE(externalDto.has_external_lab_order_id());
    EXPECT_FALSE(externalDto.has_lab_device_order());
    EXPECT_EQ(externalDto.patient_type(), ANIMAL);
    EXPECT_EQ(externalDto.external_lab_order().id(), UniqueId::nilUuid().toStdString());
    // The barcode wrapper is sent even when its text is empty, so presence does not mean that
    // there is a code.
    EXPECT_TRUE(externalDto.external_lab_order().has_barcode());
    EXPECT_EQ(externalDto.external_lab_order().barcode().value(), "");

    // The kind is not sent (the backend tells it by the order); as the backend answers, the order
    // comes back unchanged. A treatment of the other variant is never equal.
    EXPECT_EQ(externalDto.medical_treatment_type(), POINT_OF_CARE_LAB);
    // Mapped back as it was sent, the message would become an internal treatment, since the unset
    // kind reads as point of care lab. The copy gets the kind that the backend would fill in.
    auto answered = externalDto;
    answered.set_medical_treatment_type(REFERENCE_LAB);
    const MedicalTreatment back = MedicalTreatmentMapper{}.toEntity(answered);
    ASSERT_TRUE(back.isExternal());
    EXPECT_EQ(back.externalLabOrder()->testGuideIds, newOrder.testGuideIds);
    EXPECT_EQ(back.externalLabOrder()->invoiceRecipient, InvoiceRecipientType::owner);
    // The shared fields stay identical, so the inequality can come from the variant alone.
    MedicalTreatment sameFieldsOtherVariant = external;
    sameFieldsOtherVariant.variant = MedicalTreatmentInternal{};
    EXPECT_NE(external, sameFieldsOtherVariant);
}

// Treatments sort by date, then by the rank of the detailed type, then by identifier. Five of the
// six share one date, so that the later criteria get to decide.
TEST(MedicalTreatmentTest, Ordering)
{
    const auto at = [](qint64 seconds, MedicalTreatmentDetailedType type, const char* id) {
        MedicalTreatment treatment;
        // Seconds are scaled to microseconds: 10 becomes 10,000,000.
        treatment.treatmentDateUtc = DateTime::fromMicrosecondsSinceEpoch(seconds * 1'000'000);
        treatment.detailedType = type;
        treatment.id = MedicalTreatmentId(QString::fromLatin1(id));
        return treatment;
    };
    using T = MedicalTreatmentDetailedType;
    std::vector<MedicalTreatment> treatments = {at(10, T::referenceLabUnknown, "a"),
                                                at(10, T::pointOfCareLabHematology, "a"),
                                                at(10, T::pointOfCareLabClinicalChemistry, "b"),
                                                at(5, T::imagingUnknown, "z"),
                                                at(10, T::pointOfCareLabClinicalChemistry, "ab"),
                                                at(10, T::pointOfCareLabClinicalChemistry, "a")};
    // std::sort needs a strict order, so an element must not come before itself; compareTo has to
    // return 0 for equal treatments, as checked at the end.
    std::sort(treatments.begin(), treatments.end(),
              [](const MedicalTreatment& a, const MedicalTreatment& b) { return a.compareTo(b) < 0; });
    QStringList order;
    for (const auto& treatment : treatments) {
        order << QString::number(sortOrder(treatment.detailedType)) + treatment.id.value();
    }
    // "30z" leads despite the highest rank because its date is earlier. Within rank 11, "ab" falls
    // between "a" and "b", which is text order with the shorter prefix first.
    EXPECT_EQ(order, (QStringList{"30z", "11a", "11ab", "11b", "12a", "20a"}));
    EXPECT_EQ(treatments[1].compareTo(treatments[1]), 0);
}

// Not every field survives the trip: the vet's name is read from the backend but not written back.
TEST(MedicalCaseMapperTest, RoundTripAndCheckOut)
{
    MedicalCase_MedicalCareServiceDto dto;
    *dto.mutable_id() = wrap("c1");
    dto.set_patient_id("herd");
    dto.set_patient_type(LIVE_STOCK);
    dto.set_state(UNASSIGNED);
    *dto.mutable_vet_name() = wrap("Dr. Meyer");
    dto.mutable_medical_case_date_utc()->set_seconds(1'700'000'000);
    dto.mutable_medical_case_date_utc()->set_nanos(5'000);
    const MedicalCase medicalCase = MedicalCaseMapper{}.toEntity(dto);
    EXPECT_EQ(medicalCase.patientId, TypedAnimalId(QStringLiteral("herd"), true));
    EXPECT_EQ(medicalCase.state, MedicalCaseStatus::unassigned);
    EXPECT_EQ(medicalCase.veterinarianName, QStringLiteral("Dr. Meyer"));
    // Times keep microseconds: 5,000 nanoseconds are 5 microseconds, added to the seconds times
    // 1,000,000.
    EXPECT_EQ(medicalCase.medicalCaseDateUtc.microsecondsSinceEpoch(), 1'700'000'000'000'005LL);
    // No check-out on the wire is none, and goes back out as none: a save must not give an open
    // case a check-out date of 1 January 1970.
    EXPECT_FALSE(medicalCase.checkOutDateUtc.has_value());
    // This text was not set in the message, yet it arrives as present and empty, not as absent.
    EXPECT_EQ(medicalCase.externalPmsVetId, std::optional<QString>(QString()));

    const auto back = MedicalCaseMapper{}.toDto(medicalCase);
    EXPECT_FALSE(back.has_check_out_date_utc());
    EXPECT_EQ(back.patient_type(), LIVE_STOCK);
    EXPECT_EQ(back.state(), UNASSIGNED);
    EXPECT_FALSE(back.has_vet_name());
    EXPECT_EQ(MedicalCaseMapper{}.toEntity(back).medicalCaseDateUtc, medicalCase.medicalCaseDateUtc);

    // An unknown state reads as an open case, so a case with a state this client does not know
    // still loads.
    dto.set_state(static_cast<MedicalCaseState>(12));
    EXPECT_EQ(MedicalCaseMapper{}.toEntity(dto).state, MedicalCaseStatus::opened);
}

// A new case starts checked in and categorized, and must go out without a check-out time.
TEST(MedicalCaseMapperTest, NewCaseGoesOutCheckedInWithoutCheckOut)
{
    const MedicalCase created = MedicalCase::create(TypedAnimalId(QStringLiteral("dog"), false),
                                                    PatientOwnerId(QStringLiteral("o1")), QStringLiteral("limping"),
                                                    UserId(QStringLiteral("vet")));
    EXPECT_EQ(created.state, MedicalCaseStatus::checkedIn);
    EXPECT_TRUE(created.isCategorized);
    EXPECT_FALSE(created.checkOutDateUtc.has_value());
    const auto dto = MedicalCaseMapper{}.toDto(created);
    // The identifier wrapper is filled with the nil UUID rather than left out, just as for a new
    // treatment.
    EXPECT_EQ(dto.id().value(), UniqueId::nilUuid().toStdString());
    EXPECT_EQ(dto.state(), CHECKED_IN);
    EXPECT_FALSE(dto.has_check_out_date_utc());
    EXPECT_EQ(dto.external_pms_vet_id(), "");
    EXPECT_EQ(dto.patient_type(), ANIMAL);
}

} // namespace
} // namespace movra
