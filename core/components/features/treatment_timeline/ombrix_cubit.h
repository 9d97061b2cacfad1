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

struct OmbrixState : KivoCubitBaseState
{
    std::optional<PatientHistory> criticalHistory;

    bool operator==(const OmbrixState&) const = default;
};

// The critical values of one treatment beside the patient's earlier values of the same
// parameters. Reads once, and again quietly on reload(); not refreshed by change events.
class OmbrixCubit : public KivoCubitBase<OmbrixState>
{
public:
    OmbrixCubit(std::shared_ptr<LabDataRepository> labData, std::shared_ptr<MedicalCareRepository> medicalCare,
                MedicalTreatmentId treatmentId, QObject* parent = nullptr);

    const MedicalTreatmentId& treatmentId() const { return m_treatmentId; }

    QCoro::Task<> init();
    // Reads again without showing the loading state: what is shown stays until the answer.
    QCoro::Task<> reload();

private:
    QCoro::Task<> read(bool showLoading);

    std::shared_ptr<LabDataRepository> m_labData;
    std::shared_ptr<MedicalCareRepository> m_medicalCare;
    MedicalTreatmentId m_treatmentId;
};

} // namespace movra
