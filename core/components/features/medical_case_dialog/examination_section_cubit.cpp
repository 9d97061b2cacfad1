/*
 * Loads a case's patient, reason and responsible person into one state and tracks whether edits
 * differ from the last load. init() seeds the state, then fetch() hands fetchIn() to
 * loadInSteps(), which reads the case first and a preselected owner and animal after it. Once the
 * reads end, the state is kept in m_recorded as the baseline. Each setter emits its new value and
 * then calls updateHasDataChanged(), which compares against that baseline.
 */
#include "core/components/features/medical_case_dialog/examination_section_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

template<class T>
bool sameValue(const std::shared_ptr<const T>& lhs, const std::shared_ptr<const T>& rhs)
{
    // The pointer test settles two nulls and a shared object without comparing contents. With
    // exactly one null the result is false, and nothing is dereferenced.
    return lhs == rhs || (lhs && rhs && *lhs == *rhs);
}

FailurePtr missing(const char* what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: no %1").arg(QLatin1String(what)));
}

} // namespace

bool PatientAndOwner::operator==(const PatientAndOwner& other) const
{
    return sameValue(patient, other.patient) && sameValue(patientOwner, other.patientOwner);
}

bool sameUser(const std::shared_ptr<const MovraUserHuman>& lhs, const std::shared_ptr<const MovraUserHuman>& rhs)
{
    // The cast to MovraUser picks the base class comparison, so whatever MovraUserHuman adds
    // doesn't make two users differ.
    return lhs == rhs || (lhs && rhs && static_cast<const MovraUser&>(*lhs) == static_cast<const MovraUser&>(*rhs));
}

bool ExaminationSectionState::operator==(const ExaminationSectionState& other) const
{
    return MovraSectionState::operator==(other) && preselectedPatient == other.preselectedPatient &&
           patientAndOwner == other.patientAndOwner && sameUser(veterinarian, other.veterinarian) &&
           reason == other.reason && isInitialized == other.isInitialized;
}

ExaminationSectionCubit::ExaminationSectionCubit(std::optional<MedicalCaseId> medicalCaseId,
                                                 std::shared_ptr<MedicalCaseUseCase> useCase,
                                                 std::shared_ptr<PatientOwnerRepository> patientOwners,
                                                 std::shared_ptr<PatientRepository> patients,
                                                 std::optional<PreselectedPatient> preselectedPatient, QObject* parent)
    : MovraSectionCubit<ExaminationSectionState>(
          [&] {
              // The base class needs a finished state, so it is put together here before the
              // members exist. It starts with isLoading true and isInitialized false, which the
              // section shows as loading until init() runs.
              ExaminationSectionState state;
              state.medicalCaseId = std::move(medicalCaseId);
              state.preselectedPatient = std::move(preselectedPatient);
              return state;
          }(),
          parent)
    , m_useCase(std::move(useCase))
    , m_patientOwners(std::move(patientOwners))
    , m_patients(std::move(patients))
{
}

// The parameters are taken by value because the coroutine may be suspended after the caller's
// arguments are gone.
QCoro::Task<> ExaminationSectionCubit::init(std::optional<ExaminationSectionState> restoreFrom,
                                            std::optional<MedicalCaseId> medicalCaseId)
{
    if (isClosed()) {
        co_return;
    }
    ExaminationSectionState next = state();
    if (restoreFrom) {
        // Everything but the key of this section's own form.
        const FormKey ownKey = next.formKey;
        // The key is put back because the form on screen is attached to this section's key, not to
        // the one in the restored state.
        next = *restoreFrom;
        next.formKey = ownKey;
    }
    next.isInitialized = true;
    next.failure = nullptr;
    // The argument replaces both the constructor's id and a restored one. Without an id, fetchIn()
    // skips the case read and isLoading is false at once, so the form can show while a preselected
    // pair is still being read.
    next.medicalCaseId = medicalCaseId;
    next.isLoading = medicalCaseId.has_value();
    emitState(next);
    co_await fetch();
}

QCoro::Task<> ExaminationSectionCubit::fetch()
{
    // A newer fetch supersedes this one.
    return loadInSteps([this](const LoadRun& run) { return fetchIn(run); });
}

// The run is held by value so that it stays in the coroutine's frame across each co_await.
QCoro::Task<> ExaminationSectionCubit::fetchIn(LoadRun run)
{
    {
        if (const std::optional<MedicalCaseId> caseId = state().medicalCaseId) {
            // Starting out as a failure lets an absent use case take the same path as a failed
            // read.
            Result<MedicalCaseRecord> read = Result<MedicalCaseRecord>::failure(missing("medical case use case"));
            if (m_useCase) {
                auto pending = run.begin([&] { return m_useCase->readMedicalCase(*caseId); });
                read = co_await run.read(std::move(pending));
            }
            // The state is taken afresh after the wait, so changes emitted meanwhile are kept. On
            // failure only the failure and isLoading change; the earlier values stay.
            ExaminationSectionState next = state();
            next.isLoading = false;
            if (read.isFailure()) {
                next.failure = read.failure();
            } else {
                const MedicalCaseRecord& record = read.data();
                const QString& reason = record.medicalCase.reason;
                next.reason = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
                // The id decides: with an empty one nobody is responsible, even if the record
                // carries a user.
                next.veterinarian = record.medicalCase.veterinarianId.isEmptyUuid() ? nullptr : record.veterinarian;
                // An unassigned case comes without patient and owner: nothing is chosen then.
                if (record.patient && record.patientOwner) {
                    next.patientAndOwner = PatientAndOwner{record.patient, record.patientOwner};
                } else {
                    next.patientAndOwner.reset();
                }
            }
            emitState(next);
        }
        // Runs after the case read, so a preselected pair replaces the pair the case brought.
        if (const std::optional<PreselectedPatient> preselected = state().preselectedPatient) {
            Result<PatientOwnerPtr> owner = Result<PatientOwnerPtr>::failure(missing("patient owner repository"));
            Result<PatientPtr> animal = Result<PatientPtr>::failure(missing("patient repository"));
            if (m_patientOwners && m_patients) {
                // Both reads run together.
                auto ownerRead = run.begin([&] { return m_patientOwners->read(preselected->patientOwnerId); });
                auto animalRead = run.begin([&] { return m_patients->read(preselected->typedAnimalId); });
                owner = co_await run.read(std::move(ownerRead));
                animal = co_await run.read(std::move(animalRead));
            }
            ExaminationSectionState next = state();
            next.isLoading = false;
            // The owner's failure is reported ahead of the animal's. If both reads succeed but one
            // yields null, the pair chosen so far stays.
            if (owner.isFailure()) {
                next.failure = owner.failure();
            } else if (animal.isFailure()) {
                next.failure = animal.failure();
            } else if (owner.data() && animal.data()) {
                next.patientAndOwner = PatientAndOwner{animal.data(), owner.data()};
            }
            emitState(next);
        }
    }
    if (isClosed()) {
        co_return;
    }
    // Whatever the reads left becomes the baseline, also after a failure or when there was nothing
    // to read.
    m_recorded = state();
    updateHasDataChanged();
}

// As in the other setters, an edit takes back isComplete, so a section marked complete has to be
// confirmed again after a change.
void ExaminationSectionCubit::setPatientAndOwner(std::optional<PatientAndOwner> value)
{
    ExaminationSectionState next = state();
    next.patientAndOwner = std::move(value);
    next.isComplete = false;
    next.isLoading = false;
    emitState(next);
    updateHasDataChanged();
}

void ExaminationSectionCubit::setReason(const QString& text)
{
    ExaminationSectionState next = state();
    next.reason = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    next.isComplete = false;
    next.isLoading = false;
    emitState(next);
    updateHasDataChanged();
}

void ExaminationSectionCubit::setVeterinarian(std::shared_ptr<const MovraUserHuman> user)
{
    ExaminationSectionState next = state();
    next.veterinarian = std::move(user);
    next.isComplete = false;
    next.isLoading = false;
    emitState(next);
    updateHasDataChanged();
}

// Before the first load has ended the baseline is a default state, so any chosen value counts as a
// change. Afterwards, with "Cough" recorded, typing "Cough!" gives true and going back to "Cough"
// gives false.
void ExaminationSectionCubit::updateHasDataChanged()
{
    ExaminationSectionState next = state();
    const ExaminationSectionState recorded = m_recorded.value_or(ExaminationSectionState{});
    next.hasDataChanged = next.reason != recorded.reason || !sameUser(next.veterinarian, recorded.veterinarian) ||
                          next.patientAndOwner != recorded.patientAndOwner;
    next.isLoading = false;
    emitState(next);
}

void ExaminationSectionCubit::emitIsComplete(bool isComplete)
{
    ExaminationSectionState next = state();
    next.isComplete = isComplete;
    emitState(next);
}

} // namespace movra
