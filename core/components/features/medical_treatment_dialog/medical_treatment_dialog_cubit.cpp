/*
 * Reads one treatment together with its medical case and puts both into the dialog's state. The
 * reader is a function fixed at construction, usually made by readThrough(), and init() runs it
 * for the stored id. As the id does not change, calling init() again repeats the same read.
 */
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
    // An empty reader is turned into a failure state, so the dialog shows its alert instead of
    // waiting for an answer that cannot come.
    if (!m_read) {
        MedicalTreatmentDialogState failed = state();
        failed.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                     QStringLiteral("Unknown failure: no medical treatment use case"));
        emitState(std::move(failed));
        co_return;
    }
    co_await loadInto([&] { return m_read(m_id); },
                      [](MedicalTreatmentDialogState& next, const MedicalTreatmentRecord& record) {
                          // Treatment and case are set in one step, so the header and the results
                          // come from the same record.
                          next.treatment = record.medicalTreatment;
                          next.medicalCase = record.medicalCase;
                      });
}

} // namespace movra
