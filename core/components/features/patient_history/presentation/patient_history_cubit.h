#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/features/patient_history/domain/patient_history.h"
#include "tulm_api/identifiers/identifiers.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class LabDataRepository;
class MedicalCareRepository;

struct PatientHistoryState : KivoCubitBaseState
{
    std::optional<PatientHistory> history;
    MedicalTreatmentId medicalTreatmentId;
    // The position in `history.dates` of the result of the treatment the history was opened
    // from; none when it is not among them (the newest is shown first then).
    std::optional<int> openedDateIndex;

    bool operator==(const PatientHistoryState&) const = default;
};

// Reads a treatment's lab-value history once and keeps it as a PatientHistory, with the date of
// that treatment's own result among the history's dates (read through the medical-care
// repository when one is given; without it, or when that read fails, the history opens on its
// newest date).
class PatientHistoryCubit : public KivoCubitBase<PatientHistoryState>
{
public:
    PatientHistoryCubit(std::shared_ptr<LabDataRepository> repository, MedicalTreatmentId medicalTreatmentId,
                        QObject* parent = nullptr, std::shared_ptr<MedicalCareRepository> medicalCare = nullptr);

    QCoro::Task<> initialize();

private:
    std::shared_ptr<LabDataRepository> m_repository;
    std::shared_ptr<MedicalCareRepository> m_medicalCare;
};

} // namespace movra
