#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/features/patient_history/domain/patient_history.h"
#include "tulm_api/identifiers/identifiers.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class LabDataRepository;

struct PatientHistoryState : KivoCubitBaseState
{
    std::optional<PatientHistory> history;
    MedicalTreatmentId medicalTreatmentId;

    bool operator==(const PatientHistoryState&) const = default;
};

// Reads a treatment's lab-value history once and keeps it as a PatientHistory.
class PatientHistoryCubit : public KivoCubitBase<PatientHistoryState>
{
public:
    PatientHistoryCubit(std::shared_ptr<LabDataRepository> repository, MedicalTreatmentId medicalTreatmentId,
                        QObject* parent = nullptr);

    QCoro::Task<> initialize();
    QCoro::Task<> resetFailure() override;

private:
    std::shared_ptr<LabDataRepository> m_repository;
};

} // namespace movra
