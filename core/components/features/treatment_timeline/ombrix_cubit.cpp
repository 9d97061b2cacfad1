/*
 * Loads the critical lab history of one treatment into the state. init() and reload() share read()
 * and differ only in whether the loading state is shown. read() runs a chain of two requests, the
 * treatment first and its history second, and converts the answer to a PatientHistory. A failure
 * of either request becomes the result of the whole chain.
 */
#include "core/components/features/treatment_timeline/ombrix_cubit.h"

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

OmbrixCubit::OmbrixCubit(std::shared_ptr<LabDataRepository> labData, std::shared_ptr<MedicalCareRepository> medicalCare,
                         MedicalTreatmentId treatmentId, QObject* parent)
    : KivoCubitBase<OmbrixState>(OmbrixState{}, parent)
    , m_labData(std::move(labData))
    , m_medicalCare(std::move(medicalCare))
    , m_treatmentId(std::move(treatmentId))
{
}

namespace {

// One chain, so that the history's read, begun once the treatment has answered, is the load's own.
// The treatment itself is not shown; reading it confirms that it may be read.
QCoro::Task<Result<LabHistory>> readCriticalHistory(std::shared_ptr<MedicalCareRepository> medicalCare,
                                                    std::shared_ptr<LabDataRepository> labData, MedicalTreatmentId id)
{
    const Result<MedicalTreatment> treatment = co_await medicalCare->readMedicalTreatment(id);
    // Stops before the second request, so a treatment that cannot be read gives its own failure
    // and not an empty history.
    if (treatment.isFailure()) {
        co_return Result<LabHistory>::failure(treatment.failure());
    }
    co_return co_await labData->readCriticalLabOrderResultHistoryForTreatment(id);
}

} // namespace

QCoro::Task<> OmbrixCubit::init()
{
    return read(true);
}

QCoro::Task<> OmbrixCubit::reload()
{
    return read(false);
}

QCoro::Task<> OmbrixCubit::read(bool showLoading)
{
    // Without both repositories nothing is requested. isLoading is cleared by hand because
    // loadInto() is skipped, and a state still marked as loading would keep the view on its
    // progress widget.
    if (!m_labData || !m_medicalCare) {
        OmbrixState next = state();
        next.isLoading = false;
        next.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                   QStringLiteral("Unknown failure: no lab data repositories"));
        emitState(next);
        co_return;
    }
    co_await loadInto([&] { return readCriticalHistory(m_medicalCare, m_labData, m_treatmentId); },
                      [](OmbrixState& next, const LabHistory& history) {
                          next.criticalHistory = PatientHistory::fromLabHistory(history);
                      },
                      showLoading);
}

} // namespace movra
