#pragma once

#include "core/components/form_sections/movra_section_cubit.h"
#include "core/components/form_sections/movra_section_state.h"
#include "core/components/use_cases/external_lab_pdf_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// Equal when the treatments and everything read around them are equal by value.

// The lab orders of one kind (internal or external) of a medical case.
struct TreatmentSectionState : MovraSectionState
{
    std::optional<MedicalCaseId> medicalCaseId;
    // The treatments of the section's kind in the order of the case's treatment identifiers;
    // none until they have been read.
    std::optional<QList<MedicalTreatmentRecord>> treatments;
    bool isInitialized = false;

    bool operator==(const TreatmentSectionState& other) const;
};

// Reads the lab orders of one kind of a case and opens an order's document.
class TreatmentSectionCubit final : public MovraSectionCubit<TreatmentSectionState>
{
public:
    TreatmentSectionCubit(std::shared_ptr<ExternalLabPdfUseCase> pdfUseCase, bool isExternal,
                          std::shared_ptr<MedicalCareRepository> medicalCare,
                          std::optional<MedicalCaseId> medicalCaseId,
                          std::shared_ptr<MedicalTreatmentUseCase> treatmentUseCase, QObject* parent = nullptr);

    bool isExternal() const { return m_isExternal; }

    // Loads the case's lab orders without waiting for them.
    void init(std::optional<MedicalCaseId> medicalCaseId);
    QCoro::Task<> loadTreatments();
    QCoro::Task<> openLabOrderPdf(QString languageCode, MedicalTreatmentId treatmentId);
    void emitIsComplete(bool isComplete) override;

private:
    std::shared_ptr<ExternalLabPdfUseCase> m_pdfUseCase;
    bool m_isExternal;
    std::shared_ptr<MedicalCareRepository> m_medicalCare;
    std::shared_ptr<MedicalTreatmentUseCase> m_treatmentUseCase;
};

} // namespace movra
