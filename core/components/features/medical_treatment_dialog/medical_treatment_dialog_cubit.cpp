#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

MedicalTreatmentDialogCubit::MedicalTreatmentDialogCubit(ReadTreatment read, MedicalTreatmentId id, QObject* parent)
    : KivoCubitBase<MedicalTreatmentDialogState>(MedicalTreatmentDialogState{}, parent)
    , m_read(std::move(read))
    , m_id(std::move(id))
{
}

MedicalTreatmentDialogCubit::ReadTreatment MedicalTreatmentDialogCubit::readThrough(
    std::shared_ptr<MedicalTreatmentUseCase> useCase)
{
    return MedicalTreatmentUseCase::treatmentWithCaseReader(std::move(useCase));
}

QCoro::Task<> MedicalTreatmentDialogCubit::init()
{
    if (isClosed()) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    MedicalTreatmentDialogState loading = state();
    loading.isLoading = true;
    emitState(loading);

    Result<MedicalTreatmentRecord> result = Result<MedicalTreatmentRecord>::failure(makeFailure<UnknownFailure>(
        UnknownFailure::kCode, QStringLiteral("Unknown failure: no medical treatment use case")));
    try {
        if (m_read) {
            QCoro::Task<Result<MedicalTreatmentRecord>> pending = owned([&] { return m_read(m_id); });
            result = co_await guard(std::move(pending));
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    MedicalTreatmentDialogState next = state();
    next.isLoading = false;
    if (result.isFailure()) {
        next.failure = result.failure();
    } else {
        next.failure = nullptr;
        next.treatment = result.data().medicalTreatment;
        next.medicalCase = result.data().medicalCase;
    }
    emitState(next);
}

QCoro::Task<> MedicalTreatmentDialogCubit::resetFailure()
{
    MedicalTreatmentDialogState next = state();
    next.failure = nullptr;
    emitState(next);
    co_return;
}

} // namespace movra
