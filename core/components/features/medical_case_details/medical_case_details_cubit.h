#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_case_use_case.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

struct MedicalCaseDetailsState : KivoCubitBaseState
{
    std::optional<MedicalCase> medicalCase;
    PatientPtr patient;                                 // null: none
    PatientOwnerPtr patientOwner;                       // null: none
    std::shared_ptr<const MovraUserHuman> veterinarian; // null: none

    MedicalCaseDetailsState() { isLoading = true; }

    // Everything the loaded page shows is there.
    bool isComplete() const { return medicalCase && patient && patientOwner && veterinarian; }

    bool operator==(const MedicalCaseDetailsState& other) const;
};

// Reads one medical case with its patient, owner and veterinarian for the details page.
class MedicalCaseDetailsCubit final : public KivoCubitBase<MedicalCaseDetailsState>
{
public:
    MedicalCaseDetailsCubit(std::shared_ptr<MedicalCaseUseCase> useCase, MedicalCaseId medicalCaseId,
                            QObject* parent = nullptr);

    const MedicalCaseId& medicalCaseId() const { return m_medicalCaseId; }

    QCoro::Task<> init(bool showLoading = true);
    // Reads again while the loaded content stays on screen.
    QCoro::Task<> refresh() { return init(false); }

private:
    std::shared_ptr<MedicalCaseUseCase> m_useCase;
    MedicalCaseId m_medicalCaseId;
};

} // namespace movra
