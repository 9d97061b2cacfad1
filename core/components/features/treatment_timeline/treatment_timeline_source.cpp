/*
 * Forwards the timeline's requests to the use cases and, for the list of entries, directly to the
 * medical care repository. The static of() gathers these collaborators from the widget tree, and
 * the operations then pass their arguments on. Nothing is cached or awaited here, so results and
 * failures reach the caller as the called object delivers them.
 */
#include "core/components/features/treatment_timeline/treatment_timeline_source.h"

#include "core/bloc/provider_scope.h"

namespace movra {

// The pointers are not checked here and the operations dereference them, so none may be null; of()
// makes sure of that before it constructs a source.
UseCaseTreatmentTimelineSource::UseCaseTreatmentTimelineSource(std::shared_ptr<MedicalCareRepository> medicalCare,
                                                               std::shared_ptr<MedicalTreatmentUseCase> treatments,
                                                               std::shared_ptr<MedicalCaseUseCase> cases,
                                                               std::shared_ptr<ExternalLabPdfUseCase> documents)
    : m_medicalCare(std::move(medicalCare))
    , m_treatments(std::move(treatments))
    , m_cases(std::move(cases))
    , m_documents(std::move(documents))
{
}

std::shared_ptr<TreatmentTimelineSource> UseCaseTreatmentTimelineSource::of(const QWidget* from)
{
    auto medicalCare = borrowProvided<MedicalCareRepository>(from);
    auto treatments = MedicalTreatmentUseCase::of(from);
    auto cases = MedicalCaseUseCase::of(from);
    auto pdfs = borrowProvided<ExternalLabPdfRepository>(from);
    // One missing part is enough to give up, so callers get either a complete source or null,
    // which TreatmentCubit takes as nothing to read.
    if (!medicalCare || !treatments || !cases || !pdfs) {
        return nullptr;
    }
    // The document store is looked up from the same widget but is not part of the check above.
    return std::make_shared<UseCaseTreatmentTimelineSource>(
        std::move(medicalCare), std::move(treatments), std::move(cases),
        std::make_shared<ExternalLabPdfUseCase>(std::move(pdfs), PdfDocumentStore::providedAbove(from)));
}

// Each operation hands back the use case's own task; the use cases copy what they need, so a
// task may outlive this source.
QCoro::Task<Result<QList<PatientTreatmentEntry>>> UseCaseTreatmentTimelineSource::readTreatmentEntries(
    PatientId patientId)
{
    return m_medicalCare->readMedicalTreatmentIdsForPatient(std::move(patientId));
}

QCoro::Task<Result<MedicalCaseRecord>> UseCaseTreatmentTimelineSource::readMedicalCase(MedicalCaseId id)
{
    return m_cases->readMedicalCase(std::move(id));
}

QCoro::Task<Result<MedicalTreatmentRecord>> UseCaseTreatmentTimelineSource::readMedicalTreatment(MedicalTreatmentId id)
{
    ReadMedicalTreatmentOptions options;
    // TreatmentCubit derives isMedicalCaseOpen from the record's case, so the case has to be
    // requested along with the treatment.
    options.shouldLoadMedicalCase = true;
    return m_treatments->readMedicalTreatment(std::move(id), options);
}

QCoro::Task<Result<bool>> UseCaseTreatmentTimelineSource::markMedicalTreatmentAsRead(MedicalTreatmentId id)
{
    return m_treatments->markMedicalTreatmentAsRead(std::move(id));
}

// The choice between this and the order document is made by the caller: TreatmentCubit::openPdf()
// asks for this one when results are present.
QCoro::Task<Result<ExternalLabPDF>> UseCaseTreatmentTimelineSource::openLabResultPdf(QString languageCode,
                                                                                     MedicalTreatmentId id)
{
    return m_documents->createLabResultPdf(std::move(languageCode), std::move(id));
}

QCoro::Task<Result<ExternalLabPDF>> UseCaseTreatmentTimelineSource::openLabOrderPdf(QString languageCode,
                                                                                    MedicalTreatmentId id)
{
    return m_documents->createLabOrderPDF(std::move(languageCode), std::move(id));
}

} // namespace movra
