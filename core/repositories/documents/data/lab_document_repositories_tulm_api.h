/*
 * Implements the two lab document interfaces on top of TULM API data sources: one class fetches
 * PDFs, the other sends result e-mails. Each holds only a shared data source, handed in at
 * construction, and its methods return a task whose Result carries the outcome. The two need
 * different data source types, so they are separate objects.
 */
#pragma once

#include "core/repositories/documents/domain/lab_documents.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <memory>

namespace movra {

class ExternalLabPdfRepositoryTulmApi final : public ExternalLabPdfRepository
{
public:
    explicit ExternalLabPdfRepositoryTulmApi(std::shared_ptr<ExternalLabPdfDataSourceTulmApi> dataSource)
        : m_dataSource(std::move(dataSource))
    {
    }
    // Static, since the name is the same for every instance; the methods pass it to
    // repositoryCall.
    static QString name() { return QStringLiteral("ExternalLabPdfRepositoryTulmApi"); }

    QCoro::Task<Result<ExternalLabPDF>> createLabOrderPDF(QString languageCode,
                                                          MedicalTreatmentId treatmentId) override;
    QCoro::Task<Result<ExternalLabPDF>> createLabResultPdf(QString languageCode,
                                                           MedicalTreatmentId treatmentId) override;

private:
    // Shared ownership keeps the data source alive as long as this repository. Both methods
    // dereference it without a check, so it must not be null.
    std::shared_ptr<ExternalLabPdfDataSourceTulmApi> m_dataSource;
};

class ExternalLabSendLabResultEmailRepositoryTulmApi final : public ExternalLabSendLabResultEmailRepository
{
public:
    explicit ExternalLabSendLabResultEmailRepositoryTulmApi(
        std::shared_ptr<ExternalLabEmailServiceDataSourceTulmApi> dataSource)
        : m_dataSource(std::move(dataSource))
    {
    }
    static QString name() { return QStringLiteral("ExternalLabSendLabResultEmailRepositoryTulmApi"); }

    // The first four parameters are all QString, so the compiler does not notice swapped
    // arguments; keep to the order notes, address, file name, language.
    QCoro::Task<Result<ExternalLabSendLabResultEmail>> sendLabResultEmail(QString additionalNotes, QString emailAddress,
                                                                          QString attachmentFileName,
                                                                          QString languageCode,
                                                                          MedicalTreatmentId treatmentId,
                                                                          UserId vetId) override;

private:
    std::shared_ptr<ExternalLabEmailServiceDataSourceTulmApi> m_dataSource;
};

} // namespace movra
