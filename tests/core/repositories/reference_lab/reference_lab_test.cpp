/*
 * Checks how lab orders and lab accounts are mapped, then reads accounts and species through their
 * repositories from the seeded fake backend. The mapper tests need no server: they turn an entity
 * into a message and back and look at both sides. The repository tests first read the seed, then
 * script a reply for the same call to reach the empty or the failing case. Each script is removed
 * right after the read it was meant for, before the assertions on its result.
 */
#include "core/repositories/reference_lab/data/reference_lab_mappers.h"
#include "core/repositories/reference_lab/data/reference_lab_repositories_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::awaitResult;
namespace seed = fake::seed;

// Builds the common starting order and leaves the notes, order number, pre-printed barcode and
// breed unset. Tests copy it and fill in what they need.
ExternalLabOrder order()
{
    ExternalLabOrder order;
    order.id = ExternalLabOrderId(UniqueId::nilUuid());
    order.patientId = TypedAnimalId(QStringLiteral("dog"), false);
    order.patientOwnerId = PatientOwnerId(QStringLiteral("owner"));
    order.vetId = UserId(QStringLiteral("vet"));
    order.reason = QStringLiteral("Thyroid");
    // Deliberately not in sorted order, so a mapper that sorted the ids would fail the comparison
    // after the round trip.
    order.testGuideIds = {TestGuideId(QStringLiteral("t3")), TestGuideId(QStringLiteral("t1")),
                          TestGuideId(QStringLiteral("t2"))};
    // The last argument gives the time a part below the second, so a conversion that cut it off
    // would show up when the dates are compared.
    order.sampleExtractionDateUtc = DateTime::utc(2026, 2, 3, 13, 45, 0, 17);
    order.referenceLabSpeciesId = ReferenceLabSpeciesId(QStringLiteral("species"));
    order.referenceLabId = ReferenceLabId(QStringLiteral("lab"));
    return order;
}

TEST(ExternalLabOrderMapperTest, InvoiceRecipientRoundTrips)
{
    for (const auto recipient : {InvoiceRecipientType::owner, InvoiceRecipientType::practice}) {
        ExternalLabOrder sent = order();
        sent.invoiceRecipient = recipient;
        const auto dto = ExternalLabOrderMapper{}.toDto(sent);
        // The value in the message is checked by itself, because a round trip alone would also
        // pass if both directions swapped owner and practice.
        EXPECT_EQ(dto.invoice_recipient(),
                  recipient == InvoiceRecipientType::owner ? RECIPIENT_PATIENT_OWNER : RECIPIENT_PRACTICE);
        EXPECT_EQ(ExternalLabOrderMapper{}.toEntity(dto).invoiceRecipient, recipient);
    }
    // An unknown number reads as the first value, the owner.
    ExternalLabOrder_LabDataExternalLabServiceDto unknown;
    unknown.set_invoice_recipient(static_cast<InvoiceRecipient>(8));
    EXPECT_EQ(ExternalLabOrderMapper{}.toEntity(unknown).invoiceRecipient, InvoiceRecipientType::owner);
    // The text includes the name of the type, not just "owner".
    EXPECT_EQ(toString(InvoiceRecipientType::owner), QStringLiteral("InvoiceRecipientType.owner"));
}

// A round trip does not bring back an unset optional: it goes out as an empty text and returns as
// an optional holding an empty text. Code that reads an order back must test for emptiness, not
// only for a missing value.
TEST(ExternalLabOrderMapperTest, AbsentOptionalsGoOutEmptyAndComeBackAsEmptyTexts)
{
    const ExternalLabOrder sent = order();
    const auto dto = ExternalLabOrderMapper{}.toDto(sent);
    // The notes and the barcodes can be told apart as present or absent in the message, and they
    // are present even when the entity has none.
    EXPECT_TRUE(dto.has_order_notes());
    EXPECT_EQ(dto.order_notes().value(), "");
    EXPECT_TRUE(dto.has_pre_printed_barcode());
    EXPECT_TRUE(dto.has_barcode());
    // The order number and the breed id are plain texts here, so empty is how an unset one looks.
    EXPECT_EQ(dto.order_number(), "");
    EXPECT_EQ(dto.reference_lab_breed_id(), "");
    EXPECT_EQ(dto.id(), UniqueId::nilUuid().toStdString());
    // The exception among the optional fields: without a value it stays out of the message
    // altogether.
    EXPECT_FALSE(dto.has_medical_case_vet_id());

    const ExternalLabOrder back = ExternalLabOrderMapper{}.toEntity(dto);
    EXPECT_EQ(back.orderNotes, std::optional<QString>(QString()));
    EXPECT_EQ(back.orderNumber, std::optional<QString>(QString()));
    EXPECT_EQ(back.prePrintedBarcode, std::optional<QString>(QString()));
    ASSERT_TRUE(back.referenceLabBreedId.has_value());
    EXPECT_TRUE(back.referenceLabBreedId->value().isEmpty());
    EXPECT_EQ(back.testGuideIds, sent.testGuideIds);
    EXPECT_EQ(back.sampleExtractionDateUtc, sent.sampleExtractionDateUtc);

    ExternalLabOrder full = sent;
    full.orderNotes = QStringLiteral("fasted");
    full.orderNumber = QStringLiteral("R-1");
    full.prePrintedBarcode = QStringLiteral("123");
    full.referenceLabBreedId = ReferenceLabBreedId(QStringLiteral("beagle"));
    full.barcode = QStringLiteral("BC");
    // Whole orders can be compared here because the optionals are filled. The bare order would not
    // equal its own round trip, as its unset fields come back as empty texts.
    EXPECT_EQ(ExternalLabOrderMapper{}.toEntity(ExternalLabOrderMapper{}.toDto(full)), full);
}

TEST(ReferenceLabMapperTest, AccountsAndLabs)
{
    ReferenceLabClient_ReferenceLabServiceDto dto;
    dto.set_reference_lab_client_number("100");
    dto.set_status(static_cast<AccountStatus>(6)); // unknown: the first value, active
    const ReferenceLabClient client = ReferenceLabClientMapper{}.toEntity(dto);
    EXPECT_EQ(client.status, ReferenceLabAccountStatus::active);
    EXPECT_EQ(client.referenceLab, ReferenceLab{}); // absent lab: empty texts
    // A known value must still map to its own status, which shows that active above was the
    // fallback and not a constant.
    dto.set_status(INACTIVE);
    EXPECT_EQ(ReferenceLabClientMapper{}.toEntity(dto).status, ReferenceLabAccountStatus::inactive);

    ReferenceLab lab;
    lab.id = ReferenceLabId(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    EXPECT_TRUE(lab.hasPrePrintedBarcode());
    // The same id in capitals no longer matches: the id is compared as text, with case. Changing
    // the case of a lab id on its way here would switch off the pre-printed barcode.
    lab.id = ReferenceLabId(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
    EXPECT_FALSE(lab.hasPrePrintedBarcode());
}

// Adds nothing to its base; it gives the tests below their own suite.
class ReferenceLabRepositoryTest : public testing::SeededBackendTest
{
};

TEST_F(ReferenceLabRepositoryTest, AccountsOfThePractice)
{
    ReferenceLabRepositoryTulmApi repository(std::make_shared<ReferenceLabDataSourceTulmApi>(config()));
    const auto clients = awaitResult(repository.readReferenceLabClientsByCurrentTenant());
    ASSERT_TRUE(clients.isSuccess());
    // Ends the test on a wrong size, since the lines below index both entries.
    ASSERT_EQ(clients.data().size(), 2);
    EXPECT_EQ(clients.data()[0].status, ReferenceLabAccountStatus::active);
    EXPECT_EQ(clients.data()[0].referenceLab.name, QStringLiteral("VetLab Köln"));
    EXPECT_FALSE(clients.data()[0].referenceLab.hasPrePrintedBarcode());
    EXPECT_EQ(clients.data()[1].status, ReferenceLabAccountStatus::inactive);
    EXPECT_TRUE(clients.data()[1].referenceLab.hasPrePrintedBarcode());

    // The same repository is asked again and now returns nothing instead of two accounts, so the
    // second read did reach the backend and was not answered from the first.
    backend->script("/ReferenceLabService/ReadReferenceLabClientsByCurrentTenant",
                    fake::FakeReply::of(ReadReferenceLabClientsByCurrentTenantResponse()));
    const auto none = awaitResult(repository.readReferenceLabClientsByCurrentTenant());
    backend->script("/ReferenceLabService/ReadReferenceLabClientsByCurrentTenant", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(none.isSuccess());
    EXPECT_TRUE(none.data().isEmpty());
}

TEST_F(ReferenceLabRepositoryTest, SpeciesForAPatient)
{
    ExternalLabDataRepositoryTulmApi repository(std::make_shared<ExternalLabDataDataSourceTulmApi>(config()));
    const auto species =
        awaitResult(repository.readReferenceLabSpecies(PatientId(QString::fromLatin1(seed::kAnimalBello))));
    ASSERT_TRUE(species.isSuccess());
    ASSERT_EQ(species.data().size(), 2);
    EXPECT_TRUE(species.data()[0].isSelected);
    ASSERT_EQ(species.data()[0].breeds.size(), 1);
    EXPECT_EQ(species.data()[0].breeds[0].id.value(), QString::fromLatin1(seed::kReferenceLabBreedKyiLeo));
    EXPECT_FALSE(species.data()[1].isSelected);
    // Shows that the patient's id reached the backend. This has to come before the failing read
    // below, which sends "x" and would become the last request.
    EXPECT_EQ(
        lastRequest<ReadReferenceLabSpeciesRequest>("/LabDataExternalLabService/ReadReferenceLabSpecies").patient_id(),
        seed::kAnimalBello);

    // Created just before the failing read, so the single expected entry belongs to that read.
    testing::RecordedLog log;
    backend->script("/LabDataExternalLabService/ReadReferenceLabSpecies",
                    fake::FakeReply::failure(grpc::StatusCode::UNAVAILABLE, "down"));
    // The id need not exist in the seed, as the scripted failure answers the call.
    const auto failed = awaitResult(repository.readReferenceLabSpecies(PatientId(QStringLiteral("x"))));
    backend->script("/LabDataExternalLabService/ReadReferenceLabSpecies", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure()->code(), int(grpc::StatusCode::UNAVAILABLE));
    EXPECT_TRUE(log.loggedOnceBy(ExternalLabDataRepositoryTulmApi::name()));
}

} // namespace
} // namespace movra
