/*
 * Reads one treatment with its medical case, holds the patient and case picked for it, and moves
 * the treatment to the picked case on saving. Changes go out by copying the current state,
 * altering the copy and emitting it, so listeners can compare the state before and after. The read
 * and the move are functions passed in, and an empty one ends as a failure in the state. init has
 * to succeed first, because it fills in the treatment that connectTreatment needs.
 */
#include "core/components/features/lab_result_connect/lab_result_connect_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

// The text says what was absent, e.g. "Unknown failure: no medical care repository". T merely
// picks the Result type, as the callers here take just the failure out of it.
template<class T>
Result<T> missing(const char* what)
{
    return Result<T>::failure(
        makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: ") + QLatin1String(what)));
}

} // namespace

LabResultConnectCubit::LabResultConnectCubit(ReadTreatment read, Reassign reassign, MedicalTreatmentId id,
                                             QObject* parent)
    : MovraSectionCubit<LabResultConnectState>(LabResultConnectState{}, parent)
    , m_read(std::move(read))
    , m_reassign(std::move(reassign))
    , m_id(std::move(id))
{
}

LabResultConnectCubit::ReadTreatment LabResultConnectCubit::readThrough(
    std::shared_ptr<MedicalTreatmentUseCase> useCase)
{
    return MedicalTreatmentUseCase::treatmentWithCaseReader(std::move(useCase));
}

LabResultConnectCubit::Reassign LabResultConnectCubit::reassignThrough(
    std::shared_ptr<MedicalCareRepository> medicalCare)
{
    // An empty function stands for "cannot save": connectTreatment tests for it before calling and
    // puts a failure in the state.
    if (!medicalCare) {
        return {};
    }
    // The captured repository lives in the function object, not in the coroutine's frame, so it is
    // used before the first suspension. The ids and the reason are by-value parameters, which the
    // frame owns.
    return [medicalCare](MedicalTreatmentId id, PatientId patientId, PatientOwnerId ownerId, QString reason,
                         MedicalCaseId target, UserId userId) -> QCoro::Task<Result<MedicalTreatmentId>> {
        QCoro::Task<Result<MedicalTreatmentId>> pending =
            medicalCare->reassignMedicalTreatment(std::move(id), std::move(patientId), std::move(ownerId),
                                                  std::move(reason), std::move(target), std::move(userId));
        co_return co_await std::move(pending);
    };
}

QCoro::Task<> LabResultConnectCubit::init()
{
    LabResultConnectState loading = state();
    loading.isLoading = true;
    // A retry starts afresh, so a failure of the retry is shown again.
    loading.failure = nullptr;
    // Without a reader the failure goes out directly with isLoading off, and load is not entered.
    if (!m_read) {
        loading.isLoading = false;
        loading.failure = missing<MedicalTreatmentRecord>("no medical treatment use case").failure();
        emitState(std::move(loading));
        co_return;
    }
    co_await load(
        std::move(loading), [&] { return m_read(m_id); },
        [this](const Result<MedicalTreatmentRecord>& result) {
            // Starts from the state at the time the result arrives, not from the loading copy, so
            // anything emitted during the read is kept.
            LabResultConnectState next = state();
            next.isLoading = false;
            if (result.isFailure()) {
                next.failure = result.failure();
            } else {
                // The treatment is stored even when its case is absent; the empty case together
                // with the failure set below then makes the view show the alert in place of the
                // form.
                next.treatment = result.data().medicalTreatment;
                next.uncategorizedMedicalCase = result.data().medicalCase;
                if (!next.uncategorizedMedicalCase) {
                    // Without its case the dialog cannot show what it assigns.
                    next.failure =
                        missing<MedicalTreatmentRecord>("the treatment's medical case was not read").failure();
                }
            }
            return next;
        });
}

void LabResultConnectCubit::setPatientAndOwner(LabResultConnectPatient patientAndOwner)
{
    LabResultConnectState next = state();
    next.patientAndOwner = std::move(patientAndOwner);
    // Cleared in the same emit as the new patient, so a case field built on that emit does not
    // start with the former patient's case.
    next.selectedMedicalCase.reset();
    emitState(next);
}

void LabResultConnectCubit::resetPatientAndOwner()
{
    LabResultConnectState next = state();
    // The chosen case stays in the state; connectTreatment refuses to save it without a patient.
    next.patientAndOwner.reset();
    next.isLoading = false;
    emitState(next);
}

void LabResultConnectCubit::setMedicalCase(MedicalCaseWithResponsibleUser medicalCase)
{
    LabResultConnectState next = state();
    next.selectedMedicalCase = std::move(medicalCase);
    emitState(next);
}

void LabResultConnectCubit::resetMedicalCase()
{
    LabResultConnectState next = state();
    next.selectedMedicalCase.reset();
    emitState(next);
}

QCoro::Task<> LabResultConnectCubit::connectTreatment()
{
    // isLoading is set during the read and during a save, so a second press on Save ends here.
    if (isClosed() || state().isLoading) {
        co_return;
    }
    if (!isFormValid()) {
        co_return;
    }
    // A copy, because target and the request lambda below refer into it; the coroutine's frame
    // keeps it alive across the wait while the cubit's state is replaced.
    const LabResultConnectState current = state();
    // The form's required fields guarantee these; a patient cleared while the case stayed
    // chosen must not reach the backend.
    if (!current.treatment || !current.selectedMedicalCase || !current.patientAndOwner ||
        !current.patientAndOwner->patient || !current.patientAndOwner->owner) {
        co_return;
    }
    LabResultConnectState saving = current;
    saving.isLoading = true;
    saving.failure = nullptr;
    if (!m_reassign) {
        saving.isLoading = false;
        saving.failure = missing<MedicalTreatmentId>("no medical care repository").failure();
        emitState(std::move(saving));
        co_return;
    }
    const MedicalCase& target = current.selectedMedicalCase->medicalCase;
    // The user read along with the case wins; if there is none, the veterinarian id recorded on
    // the case is sent.
    const UserId responsible = current.selectedMedicalCase->user ? current.selectedMedicalCase->user->userId()
                                                                 : target.veterinarianId;
    co_await load(
        std::move(saving),
        [&] {
            // The reason sent is that of the target case, while patient and owner come from the
            // chosen pair.
            return m_reassign(current.treatment->id, current.patientAndOwner->patient->id(),
                              current.patientAndOwner->owner->id(), target.reason, target.id, responsible);
        },
        [this](const Result<MedicalTreatmentId>& result) {
            // A failure leaves patient and case selected, so the user can save again. Success sets
            // isComplete in the same state that ends loading, and the view closes on that change.
            LabResultConnectState next = state();
            next.isLoading = false;
            if (result.isFailure()) {
                next.failure = result.failure();
            } else {
                next.isComplete = true;
            }
            return next;
        });
}

void LabResultConnectCubit::emitIsComplete(bool isComplete)
{
    LabResultConnectState next = state();
    next.isComplete = isComplete;
    emitState(next);
}

QCoro::Task<> LabResultConnectCubit::resetFailure()
{
    co_return;
}

} // namespace movra
