/*
 * Waits for a lab document, writes it to the store and opens it, with one coroutine serving both
 * kinds of document. The public methods start the repository call and hand over its pending task
 * together with the store. The document comes back only when the fetch, the session check and the
 * storing have all succeeded; otherwise the result is a failure.
 */
#include "core/components/use_cases/external_lab_pdf_use_case.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

ExternalLabPdfUseCase::ExternalLabPdfUseCase(std::shared_ptr<ExternalLabPdfRepository> repository,
                                             std::shared_ptr<PdfDocumentStore> store)
    : m_repository(std::move(repository))
    , m_store(std::move(store))
{
}

QCoro::Task<Result<ExternalLabPDF>> ExternalLabPdfUseCase::storeAndOpen(std::shared_ptr<PdfDocumentStore> store,
                                                                        QCoro::Task<Result<ExternalLabPDF>> pending)
{
    // Read before the wait, so that the comparison afterwards can tell whether the session changed
    // meanwhile.
    const quint64 session = store->session();
    Result<ExternalLabPDF> result = co_await std::move(pending);
    if (result.isFailure()) {
        co_return result;
    }
    if (store->session() != session) {
        // Asked for in a session that has ended since: its document is neither written nor
        // opened in front of whoever uses the application now.
        co_return Result<ExternalLabPDF>::failure(std::make_shared<const UnknownFailure>(
            500, QStringLiteral("The session that asked for the document has ended")));
    }
    const Result<QString> stored = store->writeAndOpen(result.data().fileName, result.data().data);
    if (stored.isFailure()) {
        // The store's result carries a string, so its failure is put into a result of the document
        // type.
        co_return Result<ExternalLabPDF>::failure(stored.failure());
    }
    co_return result;
}

QCoro::Task<Result<ExternalLabPDF>> ExternalLabPdfUseCase::createLabOrderPDF(QString languageCode,
                                                                             MedicalTreatmentId treatmentId) const
{
    // The coroutine is static and holds its own share of the store, so it does not need this use
    // case to exist after the wait.
    return storeAndOpen(m_store, m_repository->createLabOrderPDF(std::move(languageCode), std::move(treatmentId)));
}

QCoro::Task<Result<ExternalLabPDF>> ExternalLabPdfUseCase::createLabResultPdf(QString languageCode,
                                                                              MedicalTreatmentId treatmentId) const
{
    return storeAndOpen(m_store, m_repository->createLabResultPdf(std::move(languageCode), std::move(treatmentId)));
}

} // namespace movra
