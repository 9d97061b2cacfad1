/*
 * Holds the state of the medical case dialog and carries out its requests. Loading reads the team
 * and, for an existing case, the case itself, and publishes both in one state. The sections push
 * their latest state in through the update methods, and saving builds the case from the
 * examination state stored that way, not from the widgets. Long calls suspend, so state is fetched
 * afresh after each wait and the busy flags tell a section's report whether loading may end.
 * Success and failure both travel as states: isComplete asks for closing, failure carries the
 * error.
 */
#include "core/components/features/medical_case_dialog/medical_case_edit_form_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

// Gives absent dependencies and answers the same failure type as other errors, so callers have one
// path to handle. For example, missing("patient") reads "Unknown failure: no patient".
FailurePtr missing(const char* what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: no %1").arg(QLatin1String(what)));
}

// Compares pair by pair in list order, so the same users in another order count as a change. The
// size check comes first because it keeps rhs.at(i) in range.
bool sameUsers(const QList<std::shared_ptr<const MovraUserHuman>>& lhs,
               const QList<std::shared_ptr<const MovraUserHuman>>& rhs)
{
    if (lhs.size() != rhs.size()) {
        return false;
    }
    for (qsizetype i = 0; i < lhs.size(); ++i) {
        if (!sameUser(lhs.at(i), rhs.at(i))) {
            return false;
        }
    }
    return true;
}

// False in three cases: the section has not reported, its list has not been read, or the list was
// read and is empty. Callers that must tell these apart need a further check, as isDeletable()
// does.
bool listsOrders(const std::optional<TreatmentSectionState>& section)
{
    return section && section->treatments && !section->treatments->isEmpty();
}

} // namespace

// The pointers lead into this state object, so they hold only while it lives and its sections are
// not reassigned. Don't keep them across an emit.
std::vector<const MovraSectionState*> MedicalCaseEditFormState::steps() const
{
    return {examinationSectionState ? &*examinationSectionState : nullptr,
            treatmentSectionState ? &*treatmentSectionState : nullptr,
            externalLabTreatmentSectionState ? &*externalLabTreatmentSectionState : nullptr};
}

// Walks pointers to the two optionals to avoid copying whole sections. A section without a list
// adds nothing: two internal orders and an unreported external section give two ids.
QList<MedicalTreatmentId> MedicalCaseEditFormState::treatmentIds() const
{
    QList<MedicalTreatmentId> ids;
    for (const auto* section : {&treatmentSectionState, &externalLabTreatmentSectionState}) {
        if (*section && (*section)->treatments) {
            for (const MedicalTreatmentRecord& record : *(*section)->treatments) {
                ids.append(record.medicalTreatment.id);
            }
        }
    }
    return ids;
}

// Unread lists count as empty here, so true means "no order known", not "no order exists".
bool MedicalCaseEditFormState::isLabOrderListEmptyNull() const
{
    return !listsOrders(treatmentSectionState) && !listsOrders(externalLabTreatmentSectionState);
}

bool MedicalCaseEditFormState::isDeletable() const
{
    // A list that is still loading or failed to load may hold orders: only read, empty lists count.
    const auto read = [](const std::optional<TreatmentSectionState>& section) {
        return section && section->treatments.has_value();
    };
    return medicalCaseId.has_value() && isLabOrderListEmptyNull() && read(treatmentSectionState) &&
           read(externalLabTreatmentSectionState);
}

// One order in either list is enough to lock the patient and owner; read-only locks them whatever
// the lists hold.
bool MedicalCaseEditFormState::isPatientOwnerEditable() const
{
    return isLabOrderListEmptyNull() && !isReadOnly;
}

// False for a case that was just created: saving stores only its identifier, and medicalCase is
// filled by readForm().
bool MedicalCaseEditFormState::isCheckedOut() const
{
    return medicalCase && medicalCase->state == MedicalCaseStatus::checkedOut;
}

// A field added to the state has to be compared here too, or a change in it alone would pass as
// equal. Users go through sameUsers() because comparing the shared pointers directly would compare
// addresses.
bool MedicalCaseEditFormState::operator==(const MedicalCaseEditFormState& other) const
{
    return MovraFormSectionsState::operator==(other) && isReadOnly == other.isReadOnly &&
           externalPmsMode == other.externalPmsMode && sameUsers(users, other.users) &&
           preselectedPatient == other.preselectedPatient && medicalCaseId == other.medicalCaseId &&
           medicalCase == other.medicalCase && examinationSectionState == other.examinationSectionState &&
           treatmentSectionState == other.treatmentSectionState &&
           externalLabTreatmentSectionState == other.externalLabTreatmentSectionState;
}

MedicalCaseEditFormCubit::MedicalCaseEditFormCubit(bool isReadOnly, std::shared_ptr<MedicalCareRepository> medicalCare,
                                                   std::optional<MedicalCaseId> medicalCaseId,
                                                   std::shared_ptr<PatientRepository> patients,
                                                   std::optional<PreselectedPatient> preselectedPatient,
                                                   std::shared_ptr<UserUseCase> userUseCase, QObject* parent)
    : KivoCubitBase<MedicalCaseEditFormState>(
          [&] {
              // The base class needs its first state before the members exist, hence the lambda.
              // The state's own constructor sets isLoading, so the dialog starts out as loading.
              MedicalCaseEditFormState state;
              state.isReadOnly = isReadOnly;
              state.medicalCaseId = std::move(medicalCaseId);
              state.preselectedPatient = std::move(preselectedPatient);
              return state;
          }(),
          parent)
    , m_medicalCare(std::move(medicalCare))
    , m_patients(std::move(patients))
    , m_userUseCase(std::move(userUseCase))
{
}

// Works on a copy of the current state, so what the sections reported and the case identifier
// survive the error. Clearing isComplete keeps a failure from also reading as a finished dialog.
void MedicalCaseEditFormCubit::emitFailure(FailurePtr failure)
{
    MedicalCaseEditFormState next = state();
    next.failure = std::move(failure);
    next.isLoading = false;
    next.isComplete = false;
    emitState(next);
}

QCoro::Task<> MedicalCaseEditFormCubit::initialize()
{
    // A reload supersedes one still running.
    return loadInSteps([this](const LoadRun& run) { return readForm(run); });
}

QCoro::Task<> MedicalCaseEditFormCubit::readForm(LoadRun run)
{
    // Set before the loading state goes out: a section reporting in reply then finds isBusy() true
    // and leaves isLoading alone.
    m_initializing = true;
    MedicalCaseEditFormState loading = state();
    loading.isLoading = true;
    emitState(loading);

    // Starts as a failure that stands if there is no use case, so the load then fails at the users
    // check below.
    Result<QList<MovraUserHumanPtr>> users = Result<QList<MovraUserHumanPtr>>::failure(missing("user use case"));
    // Stays empty for a new case, which is no error: medicalCase then ends up as none.
    std::optional<Result<MedicalCase>> read;
    {
        // Both reads run together.
        std::optional<OwnedTask<Result<QList<MovraUserHumanPtr>>>> usersRead;
        if (m_userUseCase) {
            usersRead.emplace(run.begin([&] { return m_userUseCase->loadUsers(); }));
        }
        std::optional<OwnedTask<Result<MedicalCase>>> caseRead;
        if (const std::optional<MedicalCaseId> id = state().medicalCaseId) {
            if (m_medicalCare) {
                caseRead.emplace(run.begin([&] { return m_medicalCare->readMedicalCase(*id); }));
            } else {
                read = Result<MedicalCase>::failure(missing("medical care repository"));
            }
        }
        // Both calls have been started by now, so awaiting them one after the other costs about as
        // long as the slower one, not the sum.
        if (usersRead) {
            users = co_await run.read(std::move(*usersRead));
        }
        if (caseRead) {
            read = co_await run.read(std::move(*caseRead));
        }
    }
    m_initializing = false;
    // If both reads fail, the case's failure is the one reported, and the users' failure is
    // dropped.
    if (read && read->isFailure()) {
        emitFailure(read->failure());
        co_return;
    }
    if (users.isFailure()) {
        emitFailure(users.failure());
        co_return;
    }
    // Taken after the waits, not from the earlier loading copy, which would wipe out section
    // reports that arrived in the meantime.
    MedicalCaseEditFormState next = state();
    next.isLoading = false;
    next.users = users.data();
    next.medicalCase = read ? std::optional<MedicalCase>(read->data()) : std::nullopt;
    emitState(next);
}

// Requires a patient, an owner and a veterinarian in the section; createOrUpdateMedicalCase()
// checks them beforehand. The section is passed by reference, so the caller must keep it alive
// until this task ends.
QCoro::Task<Result<MedicalCaseId>> MedicalCaseEditFormCubit::send(MedicalCaseEditFormState current,
                                                                  const ExaminationSectionState& section)
{
    const PatientAndOwner chosen = *section.patientAndOwner;
    const TypedAnimalId patientId = chosen.patient->typedAnimalId();
    const PatientOwnerId ownerId = chosen.patientOwner->id();
    const QString reason = section.reason.value_or(QString());
    const UserId veterinarianId = section.veterinarian->userId();
    if (!m_medicalCare) {
        co_return Result<MedicalCaseId>::failure(missing("medical care repository"));
    }
    // The identifier alone decides between creating and updating, whether or not the case has been
    // read.
    if (!current.medicalCaseId) {
        MedicalCase created = MedicalCase::create(patientId, ownerId, reason, veterinarianId);
        auto pending = owned([&] { return m_medicalCare->createMedicalCase(std::move(created)); });
        co_return co_await guard(std::move(pending));
    }
    std::optional<MedicalCase> base = current.medicalCase;
    if (!base) {
        // Created a moment ago and not read back yet: the update starts from the stored case.
        auto pending = owned([&] { return m_medicalCare->readMedicalCase(*current.medicalCaseId); });
        Result<MedicalCase> read = co_await guard(std::move(pending));
        if (read.isFailure()) {
            co_return Result<MedicalCaseId>::failure(read.failure());
        }
        base = read.data();
    }
    // Starts from the stored case so that the fields this dialog does not edit are sent back as
    // they were read.
    MedicalCase updated = *base;
    updated.patientId = patientId;
    updated.patientOwnerId = ownerId;
    updated.reason = reason;
    updated.veterinarianId = veterinarianId;
    auto pending = owned([&] { return m_medicalCare->updateMedicalCase(std::move(updated)); });
    co_return co_await guard(std::move(pending));
}

QCoro::Task<std::optional<MedicalCaseId>> MedicalCaseEditFormCubit::createOrUpdateMedicalCase(bool shouldCloseDialog)
{
    // Refuses a second save while one runs. Otherwise two quick presses on a new case would both
    // find no identifier and create it twice.
    if (isClosed() || m_saving) {
        co_return std::nullopt;
    }
    if (state().isReadOnly) {
        // Nothing can have changed, so nothing is checked or sent: what the case lacks (a
        // responsible person, say) must not keep a read-only dialog from closing.
        MedicalCaseEditFormState next = state();
        next.isLoading = false;
        next.isComplete = shouldCloseDialog;
        emitState(next);
        co_return next.medicalCaseId;
    }
    // A copy, since a section report may replace the one in the state while the request is
    // pending, and send() refers to it throughout.
    const std::optional<ExaminationSectionState> section = state().examinationSectionState;
    if (!section || !section->formKey.validate()) {
        co_return std::nullopt;
    }
    // Guards the dereferences in send(). The save ends with none and without a failure state.
    if (!section->patientAndOwner || !section->patientAndOwner->patient || !section->patientAndOwner->patientOwner ||
        !section->veterinarian) {
        co_return std::nullopt;
    }
    m_saving = true;
    MedicalCaseEditFormState loading = state();
    loading.isLoading = true;
    emitState(loading);

    Result<MedicalCaseId> result = Result<MedicalCaseId>::failure(missing("result"));
    try {
        QCoro::Task<Result<MedicalCaseId>> pending = send(state(), *section);
        result = co_await std::move(pending);
    } catch (const OperationCancelled&) {
        co_return std::nullopt;
    }
    // Cleared before the next state goes out, so that later section reports can end the loading
    // state again.
    m_saving = false;
    if (result.isFailure()) {
        emitFailure(result.failure());
        co_return std::nullopt;
    }
    // A form load still under way keeps the dialog loading after the save. The new identifier is
    // stored so that the next save updates: a first save without closing creates the case, a
    // second one changes it.
    MedicalCaseEditFormState next = state();
    next.isLoading = m_initializing;
    next.isComplete = shouldCloseDialog;
    next.medicalCaseId = result.data();
    emitState(next);
    co_return result.data();
}

QCoro::Task<std::optional<MedicalCaseId>> MedicalCaseEditFormCubit::deleteMedicalCase()
{
    // Copied up front because it is needed after the wait, both for the request and as the answer.
    const std::optional<MedicalCaseId> id = state().medicalCaseId;
    if (isClosed() || !id || m_deleting) {
        co_return std::nullopt;
    }
    m_deleting = true;
    // Stands as the outcome when there is no repository, so the deletion then reports a failure.
    Result<MedicalCaseId> result = Result<MedicalCaseId>::failure(missing("medical care repository"));
    try {
        if (m_medicalCare) {
            auto pending = owned([&] { return m_medicalCare->deleteMedicalCase(*id); });
            result = co_await guard(std::move(pending));
        }
    } catch (const OperationCancelled&) {
        co_return std::nullopt;
    }
    m_deleting = false;
    if (result.isFailure()) {
        emitFailure(result.failure());
        co_return std::nullopt;
    }
    // Unlike a save, a deletion completes the dialog in every successful case, as there is nothing
    // left to edit.
    MedicalCaseEditFormState next = state();
    next.isLoading = false;
    next.isComplete = true;
    emitState(next);
    co_return id;
}

// A read beside the form's load (an animal chosen elsewhere): it must not end that load, so it is
// no load() of its own and awaits its call through guard().
QCoro::Task<> MedicalCaseEditFormCubit::updatePreselectedPatient(TypedAnimalId typedAnimalId)
{
    if (isClosed()) {
        co_return;
    }
    Result<PatientPtr> read = Result<PatientPtr>::failure(missing("patient repository"));
    try {
        if (m_patients) {
            auto pending = owned([&] { return m_patients->read(std::move(typedAnimalId)); });
            read = co_await guard(std::move(pending));
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    // A read that succeeds with a null patient is treated as a failure too, which makes the
    // dereference below valid.
    if (read.isFailure() || !read.data()) {
        emitFailure(read.isFailure() ? read.failure() : missing("patient"));
        co_return;
    }
    const PatientPtr& patient = read.data();
    const PreselectedPatient preselected{patient->patientOwnerId(), patient->typedAnimalId()};
    MedicalCaseEditFormState next = state();
    next.preselectedPatient = preselected;
    // The section's stored copy is changed along with the form's own, or the two would name
    // different patients until the section reports again.
    if (next.examinationSectionState) {
        next.examinationSectionState->preselectedPatient = preselected;
    }
    emitState(next);
}

void MedicalCaseEditFormCubit::updateExaminationSectionState(const ExaminationSectionState& sectionState)
{
    MedicalCaseEditFormState next = state();
    next.examinationSectionState = sectionState;
    // A report can end loading but never start it. During a load or save the flag keeps its value;
    // when idle it becomes false.
    next.isLoading = isBusy() && next.isLoading;
    emitState(next);
}

// Storing the list also updates what is derived from it, such as isDeletable() and treatmentIds().
void MedicalCaseEditFormCubit::updateTreatmentSectionState(const TreatmentSectionState& sectionState)
{
    MedicalCaseEditFormState next = state();
    next.treatmentSectionState = sectionState;
    next.isLoading = isBusy() && next.isLoading;
    emitState(next);
}

// Kept apart from the internal list because deletion requires both to have been read.
void MedicalCaseEditFormCubit::updateExternalLabTreatmentSectionState(const TreatmentSectionState& sectionState)
{
    MedicalCaseEditFormState next = state();
    next.externalLabTreatmentSectionState = sectionState;
    next.isLoading = isBusy() && next.isLoading;
    emitState(next);
}

} // namespace movra
