/*
 * Checks the lab documents in two steps: the mappers alone, then the PDF and e-mail repositories
 * against the seeded fake backend. The repository tests await each call and also look at the
 * request the backend recorded, so both directions are covered. Seed identifiers choose the
 * treatment, and the expected file names follow from its seeded data. Where the backend's own
 * answer is not wanted, a scripted reply takes its place until the script is cleared.
 */
#include "core/repositories/documents/data/lab_document_mappers.h"
#include "core/repositories/documents/data/lab_document_repositories_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::awaitResult;
namespace seed = fake::seed;

TEST(LabDocumentMapperTest, BytesAreACopy)
{
    CreateLabResultPdfResponse response;
    // The length is needed because the data contains a zero byte: four characters of %PDF, the
    // zero and 0xff make 6. Without it the string would end after %PDF.
    response.set_file_stream(std::string("%PDF\0\xff", 6));
    response.set_file_name("result.pdf");
    const ExternalLabPDF pdf = ExternalLabResultPdfMapper{}.toEntity(response);
    // Changing the response after mapping would show in the entity if its data still pointed into
    // the message.
    response.set_file_stream("changed");
    EXPECT_EQ(pdf.data, QByteArray("%PDF\0\xff", 6));
    EXPECT_EQ(pdf.fileName, QStringLiteral("result.pdf"));

    // No file_stream is set: a missing document gives empty data, while the file name still comes
    // through.
    CreateLabOrderPdfResponse empty;
    empty.set_file_name("order.pdf");
    const ExternalLabPDF none = ExternalLabOrderPdfMapper{}.toEntity(empty);
    EXPECT_TRUE(none.data.isEmpty());
    EXPECT_EQ(none.fileName, QStringLiteral("order.pdf"));
}

class LabDocumentRepositoryTest : public testing::SeededBackendTest
{
protected:
    ExternalLabPdfRepositoryTulmApi pdfs{std::make_shared<ExternalLabPdfDataSourceTulmApi>(config())};
    ExternalLabSendLabResultEmailRepositoryTulmApi mails{
        std::make_shared<ExternalLabEmailServiceDataSourceTulmApi>(config())};
};

TEST_F(LabDocumentRepositoryTest, OrderAndResultDocuments)
{
    const auto treatment = MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloReferenceLab));
    const auto order = awaitResult(pdfs.createLabOrderPDF(QStringLiteral("de"), treatment));
    ASSERT_TRUE(order.isSuccess());
    EXPECT_TRUE(order.data().data.startsWith("%PDF-1.4"));
    // Trimmed because a line break may follow the end marker.
    EXPECT_TRUE(order.data().data.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(order.data().fileName.endsWith(QStringLiteral(".pdf")));
    const auto sent = lastRequest<CreateLabOrderPdfRequest>("/PdfService/CreateLabOrderPdf");
    EXPECT_EQ(sent.medical_treatment_id(), seed::kTreatmentBelloReferenceLab);
    EXPECT_EQ(sent.language_code(), "de");

    const auto result = awaitResult(pdfs.createLabResultPdf(QStringLiteral("en"), treatment));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(lastRequest<CreateLabResultPdfRequest>("/PdfService/CreateLabResultPdf").language_code(), "en");
    EXPECT_NE(result.data().fileName, order.data().fileName);
    // Named by patient, day and order number, as the practice's backend names them: the results of
    // two treatments of other days are named apart.
    EXPECT_EQ(order.data().fileName, QStringLiteral("LabOrder_Bello_2026-02-03_R-2026-0042.pdf"));
    const auto chemistry = awaitResult(pdfs.createLabResultPdf(
        QStringLiteral("de"), MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloChemistry))));
    const auto unassigned = awaitResult(pdfs.createLabResultPdf(
        QStringLiteral("de"), MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentUnassigned))));
    ASSERT_TRUE(chemistry.isSuccess() && unassigned.isSuccess());
    // Parts of the name can be missing: there is no order number here, and the unassigned
    // treatment has no patient part either, which leaves the prefix and the day.
    EXPECT_EQ(chemistry.data().fileName, QStringLiteral("LabResult_Bello_2026-01-10.pdf"));
    EXPECT_EQ(unassigned.data().fileName, QStringLiteral("LabResult_2026-03-01.pdf"));

    // Recording starts after the successful calls, so the entry counted below belongs to the
    // failing one.
    testing::RecordedLog log;
    const auto missing =
        awaitResult(pdfs.createLabResultPdf(QStringLiteral("en"), MedicalTreatmentId(QStringLiteral("x"))));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(missing.failure()));
    EXPECT_TRUE(log.loggedOnceBy(ExternalLabPdfRepositoryTulmApi::name()));
}

TEST_F(LabDocumentRepositoryTest, ResultEmailSendsEveryFieldAsGiven)
{
    // Whatever document the response carries, the acknowledgement is all that comes back.
    SendLabResultEmailResponse answer;
    answer.set_file_stream("ignored");
    answer.set_file_name("ignored.pdf");
    backend->script("/PdfService/SendLabResultEmail", fake::FakeReply::of(answer));
    const auto sent = awaitResult(
        mails.sendLabResultEmail(QString(), QStringLiteral("anna@example.org"), QString(), QStringLiteral("fr"),
                                 MedicalTreatmentId(QStringLiteral("t")), UserId(QStringLiteral("vet"))));
    // An empty script brings back the seeded backend's own handling, which the refused address
    // further down needs. It is cleared before the assertions, because a failing ASSERT returns at
    // once and would leave the script in place.
    backend->script("/PdfService/SendLabResultEmail", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(sent.isSuccess());
    const auto request = lastRequest<SendLabResultEmailRequest>("/PdfService/SendLabResultEmail");
    // The notes and the attachment name were passed as null strings and must arrive as empty text,
    // not as some default.
    EXPECT_EQ(request.additional_notes(), "");
    EXPECT_EQ(request.email_address(), "anna@example.org");
    EXPECT_EQ(request.attachment_file_name(), "");
    EXPECT_EQ(request.language_code(), "fr");
    EXPECT_EQ(request.medical_treatment_id(), "t");
    EXPECT_EQ(request.vet_id(), "vet");

    // The seeded backend refuses an address without "@"; the failure carries its key.
    const auto refused = awaitResult(mails.sendLabResultEmail(
        QStringLiteral("notes"), QStringLiteral("not-an-address"), QStringLiteral("r.pdf"), QStringLiteral("de"),
        MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloChemistry)), UserId(QStringLiteral("vet"))));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure()->errorCode(), QStringLiteral("error_StandardValidation"));
}

} // namespace
} // namespace movra
