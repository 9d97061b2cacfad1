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

QCoro::Task<> OmbrixCubit::init()
{
    return load(false);
}

QCoro::Task<> OmbrixCubit::reload()
{
    return load(true);
}

QCoro::Task<> OmbrixCubit::load(bool quietly)
{
    if (isClosed()) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    if (!quietly) {
        OmbrixState loading = state();
        loading.isLoading = true;
        emitState(loading);
    }
    if (!m_labData || !m_medicalCare) {
        OmbrixState next = state();
        next.isLoading = false;
        next.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                   QStringLiteral("Unknown failure: no lab data repositories"));
        emitState(next);
        co_return;
    }
    const auto labData = m_labData;
    const auto medicalCare = m_medicalCare;
    const MedicalTreatmentId id = m_treatmentId;
    try {
        // The treatment itself is not shown; reading it confirms that it may be read.
        auto treatmentRead = owned([&] { return medicalCare->readMedicalTreatment(id); });
        const Result<MedicalTreatment> treatment = co_await guard(std::move(treatmentRead));
        if (generation != m_generation) {
            co_return;
        }
        if (treatment.isFailure()) {
            OmbrixState next = state();
            next.isLoading = false;
            next.failure = treatment.failure();
            emitState(next);
            co_return;
        }
        auto historyRead = owned([&] { return labData->readCriticalLabOrderResultHistoryForTreatment(id); });
        const Result<LabHistory> history = co_await guard(std::move(historyRead));
        if (generation != m_generation) {
            co_return;
        }
        OmbrixState next = state();
        next.isLoading = false;
        if (history.isFailure()) {
            next.failure = history.failure();
        } else {
            next.failure = nullptr;
            next.criticalHistory = PatientHistory::fromLabHistory(history.data());
        }
        emitState(next);
    } catch (const OperationCancelled&) {
        co_return;
    }
}

} // namespace movra
