/*
 * Turns two PDF requests and one e-mail request into calls on PdfService. Each method fills a
 * request message, sends it through m_dataSource and has a mapper turn the response into a domain
 * value; repositoryCall runs that coroutine under the repository's name and delivers the Result.
 * The methods are plain functions that return the task, not coroutines themselves, so whatever the
 * work needs has to be captured by value. No state is kept between calls.
 */
#include "core/repositories/documents/data/lab_document_repositories_tulm_api.h"

#include "core/repositories/documents/data/lab_document_mappers.h"
#include "core/repositories/repository_support/repository_call.h"

namespace movra {

namespace {
using Api = PdfService::StubInterface::async_interface;
}

QCoro::Task<Result<ExternalLabPDF>> ExternalLabPdfRepositoryTulmApi::createLabOrderPDF(QString languageCode,
                                                                                       MedicalTreatmentId treatmentId)
{
    // The parameters are moved into the closure because this function returns as soon as it has
    // the task, which ends their lifetime. `this` is captured as a pointer, so the repository has
    // to live until the task is done.
    return repositoryCall<ExternalLabPDF>(name(),
                                          [this, languageCode = std::move(languageCode),
                                           treatmentId = std::move(treatmentId)]() -> QCoro::Task<ExternalLabPDF> {
                                              CreateLabOrderPdfRequest request;
                                              request.set_medical_treatment_id(treatmentId.value().toStdString());
                                              request.set_language_code(languageCode.toStdString());
                                              const auto response = responseOrPassOn(co_await m_dataSource->call(
                                                  &Api::CreateLabOrderPdf, std::move(request)));
                                              co_return ExternalLabOrderPdfMapper{}.toEntity(response);
                                          });
}

QCoro::Task<Result<ExternalLabPDF>> ExternalLabPdfRepositoryTulmApi::createLabResultPdf(QString languageCode,
                                                                                        MedicalTreatmentId treatmentId)
{
    // Differs from createLabOrderPDF only in the message types, the service method and the mapper,
    // so a change to the shared steps belongs in both.
    return repositoryCall<ExternalLabPDF>(name(),
                                          [this, languageCode = std::move(languageCode),
                                           treatmentId = std::move(treatmentId)]() -> QCoro::Task<ExternalLabPDF> {
                                              CreateLabResultPdfRequest request;
                                              request.set_medical_treatment_id(treatmentId.value().toStdString());
                                              request.set_language_code(languageCode.toStdString());
                                              const auto response = responseOrPassOn(co_await m_dataSource->call(
                                                  &Api::CreateLabResultPdf, std::move(request)));
                                              co_return ExternalLabResultPdfMapper{}.toEntity(response);
                                          });
}

QCoro::Task<Result<ExternalLabSendLabResultEmail>> ExternalLabSendLabResultEmailRepositoryTulmApi::sendLabResultEmail(
    QString additionalNotes, QString emailAddress, QString attachmentFileName, QString languageCode,
    MedicalTreatmentId treatmentId, UserId vetId)
{
    // Built before the coroutine starts, so the closure carries one message instead of six
    // parameters.
    SendLabResultEmailRequest request;
    request.set_medical_treatment_id(treatmentId.value().toStdString());
    request.set_language_code(languageCode.toStdString());
    request.set_vet_id(vetId.value().toStdString());
    request.set_email_address(emailAddress.toStdString());
    request.set_additional_notes(additionalNotes.toStdString());
    request.set_attachment_file_name(attachmentFileName.toStdString());
    return repositoryCall<ExternalLabSendLabResultEmail>(
        name(), [this, request = std::move(request)]() -> QCoro::Task<ExternalLabSendLabResultEmail> {
            // The lambda is not mutable, so the captured request is const here and is passed
            // without a move; it stays intact for the whole call.
            const auto response = responseOrPassOn(co_await m_dataSource->call(&Api::SendLabResultEmail, request));
            co_return ExternalLabSendLabResultEmailMapper{}.toEntity(response);
        });
}

} // namespace movra
