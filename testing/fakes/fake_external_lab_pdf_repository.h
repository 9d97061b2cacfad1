#pragma once

// Lab order and lab result documents of treatments, each call scriptable and recorded.

#include "core/repositories/documents/domain/lab_documents.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeExternalLabPdfRepository : public ExternalLabPdfRepository
{
public:
    FakeCall<ExternalLabPDF, QString, MedicalTreatmentId> onCreateLabOrderPDF{
        QStringLiteral("ExternalLabPdfRepository::createLabOrderPDF")};
    FakeCall<ExternalLabPDF, QString, MedicalTreatmentId> onCreateLabResultPdf{
        QStringLiteral("ExternalLabPdfRepository::createLabResultPdf")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onCreateLabOrderPDF.after(delay);
        onCreateLabResultPdf.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const { return onCreateLabOrderPDF.answered() + onCreateLabResultPdf.answered(); }

    QCoro::Task<Result<ExternalLabPDF>> createLabOrderPDF(QString languageCode, MedicalTreatmentId id) override
    {
        return onCreateLabOrderPDF(std::move(languageCode), std::move(id));
    }
    QCoro::Task<Result<ExternalLabPDF>> createLabResultPdf(QString languageCode, MedicalTreatmentId id) override
    {
        return onCreateLabResultPdf(std::move(languageCode), std::move(id));
    }
};

} // namespace movra::testing
