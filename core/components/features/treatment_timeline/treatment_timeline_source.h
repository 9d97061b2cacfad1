#pragma once

#include "core/components/use_cases/external_lab_pdf_use_case.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

namespace movra {

// Everything the timeline and its list items read or ask of the backend. The state holders
// depend on this seam only, so they can be driven by hand in tests; the application builds it
// from the use cases over the provided repositories.
class TreatmentTimelineSource
{
public:
    virtual ~TreatmentTimelineSource() = default;

    // One entry per treatment of the patient, in the backend's order.
    virtual QCoro::Task<Result<QList<PatientTreatmentEntry>>> readTreatmentEntries(PatientId patientId) = 0;
    // The case with its patient, owner and responsible veterinarian.
    virtual QCoro::Task<Result<MedicalCaseRecord>> readMedicalCase(MedicalCaseId id) = 0;
    // The treatment with its case, patient, owner, ordering user and test guides.
    virtual QCoro::Task<Result<MedicalTreatmentRecord>> readMedicalTreatment(MedicalTreatmentId id) = 0;
    virtual QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) = 0;
    // Fetch, store and open the result or the order document.
    virtual QCoro::Task<Result<ExternalLabPDF>> openLabResultPdf(QString languageCode, MedicalTreatmentId id) = 0;
    virtual QCoro::Task<Result<ExternalLabPDF>> openLabOrderPdf(QString languageCode, MedicalTreatmentId id) = 0;
};

// The source over the use cases.
class UseCaseTreatmentTimelineSource final : public TreatmentTimelineSource
{
public:
    UseCaseTreatmentTimelineSource(std::shared_ptr<MedicalCareRepository> medicalCare,
                                   std::shared_ptr<MedicalTreatmentUseCase> treatments,
                                   std::shared_ptr<MedicalCaseUseCase> cases,
                                   std::shared_ptr<ExternalLabPdfUseCase> documents);

    // From the repositories provided at or above `from`; null when one of them is missing.
    static std::shared_ptr<TreatmentTimelineSource> of(const QWidget* from);

    QCoro::Task<Result<QList<PatientTreatmentEntry>>> readTreatmentEntries(PatientId patientId) override;
    QCoro::Task<Result<MedicalCaseRecord>> readMedicalCase(MedicalCaseId id) override;
    QCoro::Task<Result<MedicalTreatmentRecord>> readMedicalTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) override;
    QCoro::Task<Result<ExternalLabPDF>> openLabResultPdf(QString languageCode, MedicalTreatmentId id) override;
    QCoro::Task<Result<ExternalLabPDF>> openLabOrderPdf(QString languageCode, MedicalTreatmentId id) override;

private:
    std::shared_ptr<MedicalCareRepository> m_medicalCare;
    std::shared_ptr<MedicalTreatmentUseCase> m_treatments;
    std::shared_ptr<MedicalCaseUseCase> m_cases;
    std::shared_ptr<ExternalLabPdfUseCase> m_documents;
};

} // namespace movra
