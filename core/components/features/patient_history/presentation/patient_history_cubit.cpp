#include "core/components/features/patient_history/presentation/patient_history_cubit.h"

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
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

// The first of the treatment's result dates that the history holds: the device result's own
// lab results first, then the result as a whole.
std::optional<int> openedDateIndex(const PatientHistory& history, const MedicalTreatment& treatment)
{
    if (!treatment.labOrderResult) {
        return std::nullopt;
    }
    QList<DateTime> candidates;
    for (const LabResult& result : treatment.labOrderResult->labResults) {
        candidates.append(result.dateTimeUtc);
    }
    candidates.append(treatment.labOrderResult->dateTimeUtc);
    for (const DateTime& candidate : candidates) {
        for (int i = 0; i < history.dates.size(); ++i) {
            if (history.dates[i].microsecondsSinceEpoch() == candidate.microsecondsSinceEpoch()) {
                return i;
            }
        }
    }
    return std::nullopt;
}

} // namespace

PatientHistoryCubit::PatientHistoryCubit(std::shared_ptr<LabDataRepository> repository,
                                         MedicalTreatmentId medicalTreatmentId, QObject* parent,
                                         std::shared_ptr<MedicalCareRepository> medicalCare)
    : KivoCubitBase<PatientHistoryState>(initialState(std::move(medicalTreatmentId)), parent)
    , m_repository(std::move(repository))
    , m_medicalCare(std::move(medicalCare))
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
        emitState(next);
        co_return;
    }
    next.history = PatientHistory::fromLabHistory(result.data());
    if (m_medicalCare && !next.history->dates.isEmpty()) {
        // Only to know where to open: a treatment that cannot be read opens on the newest date.
        try {
            const Result<MedicalTreatment> treatment =
                co_await guard([&] { return m_medicalCare->readMedicalTreatment(state().medicalTreatmentId); });
            if (treatment.isSuccess()) {
                next.openedDateIndex = openedDateIndex(*next.history, treatment.data());
            }
        } catch (const OperationCancelled&) {
            co_return;
        }
    }
    emitState(next);
}

} // namespace movra
