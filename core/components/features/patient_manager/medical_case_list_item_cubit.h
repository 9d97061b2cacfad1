#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/medical_care/domain/medical_case.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// What a medical-case entry offers; the order is the order of the buttons' mapping.
enum class MedicalCaseListItemAction { openDetails, checkOut, deleteCase, createLabOrder, none };

// The tile's status colour and its two buttons, derived from a case alone.
struct MedicalCaseListEntryConfiguration
{
    MovraTileStatus status = MovraTileStatus::standard;
    MedicalCaseListItemAction primaryAction = MedicalCaseListItemAction::none;
    MedicalCaseListItemAction secondaryAction = MedicalCaseListItemAction::none;

    bool operator==(const MedicalCaseListEntryConfiguration&) const = default;
};

// notStarted when any treatment has not started, else completed when any is completed, else
// none; none also for a checked-out case and a case without treatments.
std::optional<MedicalTreatmentProgressState> highestTreatmentState(const MedicalCase& medicalCase);
MedicalCaseListEntryConfiguration medicalCaseListEntryConfiguration(const MedicalCase& medicalCase);

struct MedicalCaseListItemState : KivoCubitBaseState
{
    std::optional<MedicalCase> medicalCase;
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    std::shared_ptr<const MovraUserHuman> veterinarian;
    std::optional<MovraTileStatus> status;
    std::optional<MedicalCaseListItemAction> primaryAction;
    std::optional<MedicalCaseListItemAction> secondaryAction;
    bool isDeleted = false;

    static MedicalCaseListItemState initial();

    // A case, a status and both actions: enough to show the loaded tile.
    bool hasContent() const { return medicalCase && status && primaryAction && secondaryAction; }

    bool operator==(const MedicalCaseListItemState& other) const;
};

// One entry of the medical-case list: reads its case with the people around it, and follows
// the change stream's events of the case (the view hands them in).
class MedicalCaseListItemCubit : public KivoCubitBase<MedicalCaseListItemState>
{
public:
    MedicalCaseListItemCubit(MedicalCaseId id, std::shared_ptr<MedicalCaseUseCase> useCase, QObject* parent = nullptr);

    const MedicalCaseId& medicalCaseId() const { return m_id; }

    // (Re-)reads the case. While a re-read runs the loaded data stays in the state, so the tile
    // does not fall back to its placeholder; a newer read supersedes an older one.
    QCoro::Task<> init();
    // created / updated: read again; deleted: mark deleted (the data stays); others: nothing.
    void refresh(const ChangeEvent& event);

private:
    MedicalCaseId m_id;
    std::shared_ptr<MedicalCaseUseCase> m_useCase;
};

} // namespace movra
