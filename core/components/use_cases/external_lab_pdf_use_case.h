#pragma once

#include "core/components/use_cases/pdf_document_store.h"
#include "core/repositories/documents/domain/lab_documents.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace movra {

// Fetches a treatment's order or result document, stores it in the private document folder
// and opens it. A failure to store or open the document is reported like a backend failure,
// so the user is told why no document appears.
class ExternalLabPdfUseCase
{
public:
    // `store`: where opened documents live; the application's one (PdfDocumentStore::providedAbove),
    // so that a document outlives the screen that fetched it.
    ExternalLabPdfUseCase(std::shared_ptr<ExternalLabPdfRepository> repository,
                          std::shared_ptr<PdfDocumentStore> store);

    QCoro::Task<Result<ExternalLabPDF>> createLabOrderPDF(QString languageCode, MedicalTreatmentId treatmentId) const;
    QCoro::Task<Result<ExternalLabPDF>> createLabResultPdf(QString languageCode, MedicalTreatmentId treatmentId) const;

private:
    static QCoro::Task<Result<ExternalLabPDF>> storeAndOpen(std::shared_ptr<PdfDocumentStore> store,
                                                            QCoro::Task<Result<ExternalLabPDF>> pending);

    std::shared_ptr<ExternalLabPdfRepository> m_repository;
    std::shared_ptr<PdfDocumentStore> m_store;
};

} // namespace movra
