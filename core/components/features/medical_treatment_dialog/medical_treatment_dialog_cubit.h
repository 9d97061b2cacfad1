#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_treatment_use_case.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

struct MedicalTreatmentDialogState : KivoCubitBaseState
{
    std::optional<MedicalTreatment> treatment;
    std::optional<MedicalCase> medicalCase;

    bool operator==(const MedicalTreatmentDialogState&) const = default;
};

// Reads one treatment with its medical case for the read-only result dialog; init again
// retries, and a newer read supersedes one still running.
class MedicalTreatmentDialogCubit : public KivoCubitBase<MedicalTreatmentDialogState>
{
public:
    using ReadTreatment = MedicalTreatmentUseCase::ReadTreatment;

    MedicalTreatmentDialogCubit(ReadTreatment read, MedicalTreatmentId id, QObject* parent = nullptr);
    // Reads through the use case: the treatment and its case, nothing else.
    static ReadTreatment readThrough(std::shared_ptr<MedicalTreatmentUseCase> useCase);

    const MedicalTreatmentId& medicalTreatmentId() const { return m_id; }

    QCoro::Task<> init();

private:
    ReadTreatment m_read;
    MedicalTreatmentId m_id;
};

} // namespace movra
