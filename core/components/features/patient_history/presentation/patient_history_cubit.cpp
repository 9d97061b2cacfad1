#include "core/components/features/patient_history/presentation/patient_history_cubit.h"

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

PatientHistoryState initialState(MedicalTreatmentId id)
{
    PatientHistoryState state;
    state.isLoading = true;
    state.medicalTreatmentId = std::move(id);
    return state;
}

} // namespace

PatientHistoryCubit::PatientHistoryCubit(std::shared_ptr<LabDataRepository> repository,
                                         MedicalTreatmentId medicalTreatmentId, QObject* parent)
    : KivoCubitBase<PatientHistoryState>(initialState(std::move(medicalTreatmentId)), parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<> PatientHistoryCubit::initialize()
{
    if (isClosed()) {
        co_return;
    }
    PatientHistoryState loading = state();
    loading.isLoading = true;
    emitState(loading);

    Result<LabHistory> result = Result<LabHistory>::failure(
        makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no lab-data repository")));
    try {
        if (m_repository) {
            result = co_await guard(
                [&] { return m_repository->readLabDeviceOrderResultHistoryForTreatment(state().medicalTreatmentId); });
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    PatientHistoryState next = state();
    next.isLoading = false;
    if (result.isFailure()) {
        next.failure = result.failure();
    } else {
        next.history = PatientHistory::fromLabHistory(result.data());
    }
    emitState(next);
}

QCoro::Task<> PatientHistoryCubit::resetFailure()
{
    PatientHistoryState next = state();
    next.failure = nullptr;
    emitState(next);
    co_return;
}

} // namespace movra
