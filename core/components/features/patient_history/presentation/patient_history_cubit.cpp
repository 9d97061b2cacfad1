/*
 * Loads the lab history of one treatment and works out which of its dates the display should open
 * on. The cubit hands its base class a reading coroutine and a function that copies the outcome
 * into the next state. The reader asks the lab-data repository first and turns to medical care
 * only once there are dates to search. A failed history read fails the load, whereas a failed
 * treatment read merely leaves the opening position unset.
 */
#include "core/components/features/patient_history/presentation/patient_history_cubit.h"

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

PatientHistoryState initialState(MedicalTreatmentId id)
{
    PatientHistoryState state;
    // The state counts as loading from construction on, before initialize() has run. The
    // identifier is kept in it as well, and initialize() reads it back from there.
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
    // The order of the candidates decides, not that of the history. With candidates 10:05 and
    // 10:00 and the dates 12:00 and 10:00, the first finds nothing and the second gives index 1.
    for (const DateTime& candidate : candidates) {
        for (int i = 0; i < history.dates.size(); ++i) {
            // Instants are compared to the microsecond, so a result that is merely close in time
            // does not match.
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

namespace {

struct OpenedHistory
{
    PatientHistory history;
    std::optional<int> openedDateIndex;
};

// One chain, so that the treatment's read, begun once the history has answered, is the load's own.
QCoro::Task<Result<OpenedHistory>> readOpenedHistory(std::shared_ptr<LabDataRepository> labData,
                                                     std::shared_ptr<MedicalCareRepository> medicalCare,
                                                     MedicalTreatmentId id)
{
    // The repositories and the identifier are taken by value, so the coroutine's frame keeps them
    // alive across both waits.
    if (!labData) {
        co_return Result<OpenedHistory>::failure(makeFailure<UnknownFailure>(
            UnknownFailure::kCode, QStringLiteral("Unknown failure: no lab-data repository")));
    }
    const Result<LabHistory> read = co_await labData->readLabDeviceOrderResultHistoryForTreatment(id);
    if (read.isFailure()) {
        co_return Result<OpenedHistory>::failure(read.failure());
    }
    OpenedHistory opened{PatientHistory::fromLabHistory(read.data()), std::nullopt};
    // An empty history has no date that could match, so the second read is spared.
    if (medicalCare && !opened.history.dates.isEmpty()) {
        // Only to know where to open: a treatment that cannot be read opens on the newest date.
        const Result<MedicalTreatment> treatment = co_await medicalCare->readMedicalTreatment(id);
        if (treatment.isSuccess()) {
            opened.openedDateIndex = openedDateIndex(opened.history, treatment.data());
        }
    }
    co_return Result<OpenedHistory>::success(std::move(opened));
}

} // namespace

QCoro::Task<> PatientHistoryCubit::initialize()
{
    // A copy, because the state may be replaced while the load is running. The lambda below refers
    // to this local, which lives in the coroutine's frame until the wait is over.
    const MedicalTreatmentId id = state().medicalTreatmentId;
    co_await loadInto([&] { return readOpenedHistory(m_repository, m_medicalCare, id); },
                      [](PatientHistoryState& next, const OpenedHistory& opened) {
                          next.history = opened.history;
                          // When no date was found, the index already in the state is left alone.
                          if (opened.openedDateIndex) {
                              next.openedDateIndex = opened.openedDateIndex;
                          }
                      });
}

} // namespace movra
