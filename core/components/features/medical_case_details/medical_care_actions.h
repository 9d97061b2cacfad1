#pragma once

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/kivo_cubit_base.h"
#include "core/components/use_cases/medical_case_use_case.h"

#include <QObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace movra {

struct MedicalCareActionsState : KivoCubitBaseState
{
    bool operator==(const MedicalCareActionsState&) const = default;
};

// Checks a whole medical case out or removes it; the screens learn of the result through the
// change stream, this holder only reports failures.
class MedicalCareActionsCubit final : public KivoCubitBase<MedicalCareActionsState>
{
public:
    explicit MedicalCareActionsCubit(std::shared_ptr<MedicalCaseUseCase> useCase, QObject* parent = nullptr);

    QCoro::Task<> checkOut(MedicalCaseId id);
    QCoro::Task<> remove(MedicalCaseId id);

private:
    QCoro::Task<> run(OwnedTask<Result<MedicalCaseId>> pending);

    std::shared_ptr<MedicalCaseUseCase> m_useCase;
};

// Shows a failed check-out or removal in the error box, then clears it.
using MedicalCareActionsFailureListener = BlocFailureListener<MedicalCareActionsCubit>;

// The confirmations of the two actions. Each shows its message box over `context` and returns
// at once; the actions run through the MedicalCareActionsCubit provided above `context`.
class MedicalCareActions
{
public:
    MedicalCareActions() = delete;

    // "Finish treatment" waits for the check-out before the box closes.
    static void showMedicalCaseDialogCheckOut(QWidget* context, MedicalCaseId id);
    // "Remove case" closes the box at once and removes the case meanwhile.
    static void showMedicalCaseDialogDelete(QWidget* context, MedicalCaseId id);
};

} // namespace movra
