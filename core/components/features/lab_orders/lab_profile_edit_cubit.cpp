/*
 * Holds the state of the internal lab order form and carries its reads and writes. load() reads
 * the medical case first, then the users, the availability of lab profiles and, for an existing
 * order, its treatment; each answer is merged into a copy of the current state and emitted. Loaded
 * values also become the baseline against which hasDataChanged() compares. save() creates one
 * treatment per chosen profile, while updating and deleting act on the existing treatment, and
 * m_writing keeps these three from overlapping. An OperationCancelled ends a coroutine without
 * another emission.
 */
#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"

#include "core/components/combo_box_domain/movra_lab_profile_combo_box_content.h"
#include "core/components/features/lab_orders/lab_order_changes.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

FailurePtr unknownFailure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

// The short name serves twice, as the device-specific identifier and as the displayed short name.
// A parameter without one gets an empty identifier, while parameterShortName stays unset.
LabReportLine reportLine(const LabProfileParameter& parameter)
{
    LabReportLine line;
    line.lineDescription = parameter.name();
    line.labDeviceTypeSpecificLabParameterIdentifier = parameter.shortName.value_or(QString());
    line.labParameterId = parameter.labParameterId;
    line.parameterShortName = parameter.shortName;
    line.unit = parameter.siUnit;
    line.parameterGroupId = parameter.parameterGroupId;
    line.parameterGroupSortKey = parameter.parameterGroupSortKey;
    line.sortKey = parameter.sortKey;
    return line;
}

} // namespace

// Users are held by pointer, and two reads can give different objects for the same person, so the
// values are compared when the pointers differ. Two nulls are equal; a null and a user are not.
bool sameHuman(const MovraUserHumanPtr& lhs, const MovraUserHumanPtr& rhs)
{
    return lhs == rhs || (lhs && rhs && *lhs == *rhs);
}

// The order counts, and lists of different length are unequal: std::equal with both end iterators
// checks this without reading past the shorter list.
bool sameHumans(const QList<MovraUserHumanPtr>& lhs, const QList<MovraUserHumanPtr>& rhs)
{
    return std::equal(lhs.begin(), lhs.end(), rhs.begin(), rhs.end(), sameHuman);
}

// changedSinceLoaded() finds the user's edits through this operator, so a field added to the state
// has to be compared here as well, or changes to it go unnoticed. The users go through sameHuman()
// because comparing the pointers would report a change after a mere re-read.
bool LabProfileEditFormState::operator==(const LabProfileEditFormState& other) const
{
    return KivoCubitBaseState::operator==(other) && isComplete == other.isComplete && sameHumans(users, other.users) &&
           selectedLabProfiles == other.selectedLabProfiles && reason == other.reason && patient == other.patient &&
           patientOwner == other.patientOwner && sameHuman(orderedByUser, other.orderedByUser) &&
           labOrder == other.labOrder && labProfilesAvailable == other.labProfilesAvailable &&
           medicalCase == other.medicalCase;
}

// Stores its collaborators and reads nothing; the form stays empty until load() runs. Without a
// clock, treatments are stamped with the current UTC time.
LabProfileEditFormCubit::LabProfileEditFormCubit(
    std::shared_ptr<MovraUserRepository> users, std::shared_ptr<BoxRepository> boxes, MedicalCaseId medicalCaseId,
    std::shared_ptr<MedicalCaseUseCase> medicalCases, std::shared_ptr<MedicalTreatmentUseCase> medicalTreatments,
    std::shared_ptr<UserUseCase> userUseCase, std::optional<MedicalTreatmentId> treatmentId, Clock now, QObject* parent)
    : KivoCubitBase<LabProfileEditFormState>(LabProfileEditFormState{}, parent)
    , m_users(std::move(users))
    , m_boxes(std::move(boxes))
    , m_medicalCaseId(std::move(medicalCaseId))
    , m_medicalCases(std::move(medicalCases))
    , m_medicalTreatments(std::move(medicalTreatments))
    , m_userUseCase(std::move(userUseCase))
    , m_treatmentId(std::move(treatmentId))
    , m_now(now ? std::move(now) : Clock([] { return DateTime::currentUtc(); }))
{
}

// Emits a state that counts as loaded rather than edited. The baseline is stored before the
// emission, so a listener that asks hasDataChanged() while handling it gets false. After closing,
// neither the baseline nor the state changes.
void LabProfileEditFormCubit::emitInitialEditState(LabProfileEditFormState next)
{
    if (isClosed()) {
        return;
    }
    m_initialState = next;
    emitState(std::move(next));
}

// Keeps everything the form already holds and ends the loading display, so the user's entries
// survive a failed call.
void LabProfileEditFormCubit::emitFailure(FailurePtr failure)
{
    LabProfileEditFormState next = state();
    next.failure = std::move(failure);
    next.isLoading = false;
    emitState(std::move(next));
}

// Common end of updating and deleting: a null failure means success and sets isComplete. save()
// does not come through here, as it answers its caller with a bool.
void LabProfileEditFormCubit::finishWrite(FailurePtr failure)
{
    if (failure) {
        emitFailure(std::move(failure));
        return;
    }
    LabProfileEditFormState next = state();
    next.isLoading = false;
    next.isComplete = true;
    emitState(std::move(next));
}

// Compares values, not events: a reason changed from A to B and back to A counts as unchanged.
// Before the first baseline exists the answer is false.
bool LabProfileEditFormCubit::hasDataChanged() const
{
    return lab_order_parts::changedSinceLoaded(m_initialState, state());
}

// Like the two setters below, this emits without moving the baseline, which is how
// hasDataChanged() comes to see the edit.
void LabProfileEditFormCubit::selectedProfileChanged(QList<LabProfile> profiles)
{
    LabProfileEditFormState next = state();
    next.selectedLabProfiles = std::move(profiles);
    emitState(std::move(next));
}

void LabProfileEditFormCubit::setOrderedByUser(MovraUserHumanPtr user)
{
    LabProfileEditFormState next = state();
    next.orderedByUser = std::move(user);
    emitState(std::move(next));
}

void LabProfileEditFormCubit::setReason(QString reason)
{
    LabProfileEditFormState next = state();
    next.reason = std::move(reason);
    emitState(std::move(next));
}

// No load() of the base: the form's read ends by starting the practice's users' read beside the
// form, which must not drop what the form read; both await their calls through guard().
QCoro::Task<> LabProfileEditFormCubit::load()
{
    if (isClosed()) {
        co_return;
    }
    try {
        LabProfileEditFormState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));
        // Checked once for all the reads: the helpers started below dereference these pointers
        // without a check of their own.
        if (!m_users || !m_boxes || !m_medicalCases || !m_medicalTreatments || !m_userUseCase) {
            emitFailure(unknownFailure(QStringLiteral("Unknown failure: the lab order repositories are missing")));
            co_return;
        }

        const MedicalCaseId caseId = m_medicalCaseId;
        auto caseRead = owned([&] { return m_medicalCases->readMedicalCase(caseId); });
        // The case is awaited before the other reads start, because readPracticeUsers() takes the
        // preselected vet and the default reason from it.
        const Result<MedicalCaseRecord> record = co_await guard(std::move(caseRead));
        // A failure here does not stop the load; the remaining reads still run. save() later
        // refuses to write, since m_medicalCase stays empty.
        if (record.isFailure()) {
            emitFailure(record.failure());
        } else {
            m_medicalCase = record.data().medicalCase;
            LabProfileEditFormState next = state();
            next.medicalCase = record.data().medicalCase;
            next.patient = record.data().patient;
            next.patientOwner = record.data().patientOwner;
            emitInitialEditState(std::move(next));
        }

        // Started together; the practice's users follow the current user on their own.
        QCoro::Task<bool> current = readCurrentUser();
        QCoro::Task<> availability = readAvailability();
        std::optional<QCoro::Task<>> treatment;
        // Without a treatment id the form creates a new order, and there is no treatment to read.
        if (m_treatmentId) {
            treatment.emplace(readTreatment());
        }
        // A QCoro task runs from the moment it is called, so awaiting one after the other does not
        // put the reads in sequence; it just waits until all have finished. The bool is not
        // needed, as a failure is already in the state.
        co_await std::move(current);
        co_await std::move(availability);
        if (treatment) {
            co_await std::move(*treatment);
        }
        if (isClosed()) {
            co_return;
        }
        // Taken from the current state, which the reads have filled meanwhile. This also brings
        // the availability into the baseline, as readAvailability() emits without doing so.
        LabProfileEditFormState done = state();
        done.isLoading = false;
        emitInitialEditState(std::move(done));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<bool> LabProfileEditFormCubit::readCurrentUser()
{
    auto read = owned([&] { return m_users->readCurrentUser<MovraUser>(); });
    const Result<std::shared_ptr<const MovraUser>> current = co_await guard(std::move(read));
    if (current.isFailure()) {
        emitFailure(current.failure());
        co_return false;
    }
    // Not awaited: the coroutine goes on by itself and load() can finish before the user list
    // arrives. Without a current user an empty id is passed, and the choice of the vet falls back
    // as described there.
    readPracticeUsers(current.data() ? current.data()->userId() : UserId());
    co_return true;
}

// Begun by the form's read once it has answered: beside it, so no load() of its own.
QCoro::Task<> LabProfileEditFormCubit::readPracticeUsers(UserId currentUser)
{
    // Nobody awaits this coroutine, so a cancellation has to be caught here; it would not reach
    // the handler in load().
    try {
        auto idsRead = owned([&] { return m_users->readAllUsers(); });
        const Result<QList<UserId>> ids = co_await guard(std::move(idsRead));
        if (ids.isFailure()) {
            emitFailure(ids.failure());
            co_return;
        }
        auto usersRead = owned([&] { return m_userUseCase->loadUsersFromIds(ids.data()); });
        const Result<QList<MovraUserHumanPtr>> users = co_await guard(std::move(usersRead));
        if (users.isFailure()) {
            emitFailure(users.failure());
            co_return;
        }
        // The state is copied after the last await, so whatever other reads have emitted in the
        // meantime is kept.
        LabProfileEditFormState next = state();
        next.users = users.data();
        // Preselects the vet of a new order: the case's veterinarian, or the current user when no
        // case was read, or else the first user in the list. If the case names a vet missing from
        // the list, the first user is taken, not the current one. For an existing order the vet
        // comes from readTreatment() and is left alone.
        if (!isEditMode()) {
            const UserId wanted = next.medicalCase ? next.medicalCase->veterinarianId : currentUser;
            MovraUserHumanPtr chosen;
            for (const MovraUserHumanPtr& user : next.users) {
                if (user && user->userId() == wanted) {
                    chosen = user;
                    break;
                }
            }
            if (!chosen && !next.users.isEmpty()) {
                chosen = next.users.first();
            }
            next.orderedByUser = chosen;
        }
        // Fills in the case's reason where none is set yet, so text that is already there is not
        // overwritten.
        if (next.reason.isEmpty()) {
            next.reason = next.medicalCase ? next.medicalCase->reason : QString();
        }
        emitInitialEditState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> LabProfileEditFormCubit::readAvailability()
{
    auto read = owned([&] { return m_boxes->labProfilesAvailable(); });
    const Result<bool> available = co_await guard(std::move(read));
    if (available.isFailure()) {
        emitFailure(available.failure());
        co_return;
    }
    // A plain emission: the final step of load() makes this value part of the baseline.
    LabProfileEditFormState next = state();
    next.labProfilesAvailable = available.data();
    emitState(std::move(next));
}

QCoro::Task<> LabProfileEditFormCubit::readTreatment()
{
    ReadMedicalTreatmentOptions options;
    // The patient and owner already come with the case record in load(), and nothing below reads
    // them from this one.
    options.shouldLoadPatientAndPatientOwner = false;
    const MedicalTreatmentId id = *m_treatmentId;
    auto read = owned([&] { return m_medicalTreatments->readMedicalTreatment(id, options); });
    const Result<MedicalTreatmentRecord> record = co_await guard(std::move(read));
    if (record.isFailure()) {
        emitFailure(record.failure());
        co_return;
    }
    const MedicalTreatment& treatment = record.data().medicalTreatment;
    // labOrder() yields a pointer into the record, which lives in this coroutine until the order
    // has been copied into the state. Null means the treatment holds no lab order.
    const LabOrder* order = treatment.labOrder();
    if (!order) {
        // Only internal treatments are edited here; anything else is not shown as one.
        emitFailure(unknownFailure(QStringLiteral("Unknown failure: not an internal lab order")));
        co_return;
    }
    LabProfileEditFormState next = state();
    next.reason = treatment.reason;
    next.orderedByUser = record.data().veterinarian;
    next.labOrder = *order;
    emitInitialEditState(std::move(next));
}

// Builds the treatment for one chosen profile from the profile, the loaded case and the form's
// state, without changing any of them. save() has already refused a missing case or vet, so the
// empty fallbacks below do not come into play there.
MedicalTreatment LabProfileEditFormCubit::createMedicalTreatment(const LabProfile& profile) const
{
    const LabProfileEditFormState& current = state();
    LabOrder order;
    // The order and its report go out with nil ids; the id of the new treatment comes back as the
    // result of the create call.
    order.id = LabOrderId(UniqueId::nilUuid());
    order.orderNumber = QString();
    order.boxConfiguredName = profile.boxName;
    order.boxSerialNumber = profile.boxSerialNumber;
    if (current.orderedByUser) {
        const HumanUserData& person = current.orderedByUser->humanUserData();
        order.initiator = person.firstName + QLatin1Char(' ') + person.lastName;
    }
    order.labDeviceTypeSpecificLabProfileIdentifier = profile.deviceSpecificIdentifier;
    order.labDeviceTypeId = profile.deviceTypeId;
    order.labDeviceConfiguredName = profile.deviceName;
    const MedicalCase caseRead = m_medicalCase.value_or(MedicalCase{});
    order.patientOwnerId = caseRead.patientOwnerId;
    order.patientId = caseRead.patientId;
    order.labReport.id = LabReportId(UniqueId::nilUuid());
    order.labReport.name = profile.profileName;
    order.labReport.labProfileId = profile.labProfileReferenceId;
    order.labReport.kivoProfileId = profile.kivoProfileReferenceId;
    // The order in which the chosen entry lists the parameters.
    for (const LabProfileParameter& parameter : sortedForDisplay(profile.parameters)) {
        order.labReport.labReportLines.append(reportLine(parameter));
    }
    const UserId user = current.orderedByUser ? current.orderedByUser->userId() : UserId();
    return MedicalTreatmentInternal::create(std::move(order), m_medicalCaseId, user, caseRead.patientId,
                                            caseRead.patientOwnerId, current.reason, m_now());
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<bool> LabProfileEditFormCubit::save()
{
    // One flag guards save, update and delete, so a second click or a delete during a save returns
    // at once, without a call or an emission.
    if (isClosed() || m_writing) {
        co_return false;
    }
    if (!m_medicalCase || !state().orderedByUser || !m_medicalCases) {
        emitFailure(unknownFailure(QStringLiteral("Unknown failure: null")));
        co_return false;
    }
    m_writing = true;
    bool complete = false;
    try {
        LabProfileEditFormState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));

        // Leaves out profiles that an earlier attempt has created, so a repeated save makes no
        // duplicates. With A, B and C chosen and B failed, m_created holds A and C, and the next
        // save sends B alone.
        QList<LabProfile> pending;
        for (const LabProfile& profile : state().selectedLabProfiles) {
            if (!m_created.contains(profile)) {
                pending.append(profile);
            }
        }
        // All create calls are gathered before the first is awaited. creates[i] belongs to
        // pending[i], a pairing the loop below depends on.
        std::vector<OwnedTask<Result<MedicalTreatmentId>>> creates;
        creates.reserve(pending.size());
        for (const LabProfile& profile : pending) {
            MedicalTreatment treatment = createMedicalTreatment(profile);
            creates.push_back(owned([&] { return m_medicalCases->createMedicalTreatment(std::move(treatment)); }));
        }
        FailurePtr failure;
        // Goes on after a failure, because each success must still be noted in m_created. If
        // several calls fail, the last failure is the one shown.
        for (qsizetype i = 0; i < pending.size(); ++i) {
            const Result<MedicalTreatmentId> created = co_await guard(std::move(creates[static_cast<size_t>(i)]));
            if (created.isFailure()) {
                failure = created.failure();
            } else {
                m_created.append(pending[i]);
            }
        }
        // Cleared before the emission, so a listener that reacts to the new state can start
        // another write.
        m_writing = false;
        LabProfileEditFormState next = state();
        next.isLoading = false;
        // Also removes the failure of an earlier attempt when this one succeeds, as the pointer is
        // then null.
        next.failure = failure;
        emitState(std::move(next));
        complete = !failure;
    } catch (const OperationCancelled&) {
        // The holder may be gone: touch nothing.
    }
    co_return complete;
}

// No load(), as for the save above: a write beside the holder's read, whose answer it must not drop.
QCoro::Task<> LabProfileEditFormCubit::updateMedicalTreatment()
{
    if (isClosed() || m_writing) {
        co_return;
    }
    if (!m_treatmentId || !state().orderedByUser || !m_medicalTreatments) {
        emitFailure(unknownFailure(QStringLiteral("Unknown failure: null")));
        co_return;
    }
    m_writing = true;
    try {
        LabProfileEditFormState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));
        // Copied into the coroutine before the call, so edits made while it is pending do not
        // alter what is being written.
        const MedicalTreatmentId id = *m_treatmentId;
        const QString reason = state().reason;
        const UserId user = state().orderedByUser->userId();
        auto update = owned([&] { return m_medicalTreatments->updateMedicalTreatment(id, reason, user); });
        const Result<MedicalTreatmentId> result = co_await guard(std::move(update));
        m_writing = false;
        finishWrite(result.isFailure() ? result.failure() : nullptr);
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the save above: a write beside the holder's read, whose answer it must not drop.
QCoro::Task<> LabProfileEditFormCubit::deleteMedicalTreatment()
{
    if (isClosed() || m_writing) {
        co_return;
    }
    if (!m_treatmentId || !m_medicalTreatments) {
        emitFailure(unknownFailure(QStringLiteral("Unknown failure: null")));
        co_return;
    }
    m_writing = true;
    try {
        LabProfileEditFormState loading = state();
        loading.isLoading = true;
        emitState(std::move(loading));
        const MedicalTreatmentId id = *m_treatmentId;
        auto removal = owned([&] { return m_medicalTreatments->deleteMedicalTreatment(id); });
        const Result<bool> result = co_await guard(std::move(removal));
        m_writing = false;
        finishWrite(result.isFailure() ? result.failure() : nullptr);
    } catch (const OperationCancelled&) {
    }
}

} // namespace movra
