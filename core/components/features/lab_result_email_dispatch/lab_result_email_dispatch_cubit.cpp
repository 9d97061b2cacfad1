/*
 * Loads what the lab-result e-mail needs, keeps the recipient rows and sends one request per row,
 * one after another. init() comes first: without a loaded customer a refresh does nothing, and
 * without a contact person sending is refused. Changes copy state(), alter the copy and emit it;
 * after a co_await the copy is taken anew, so edits made during the wait are kept. The view
 * addresses rows by index, while sendEmail() finds a row again by its local identifier, because a
 * deletion shifts the indexes.
 */
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_cubit.h"

#include "core/repositories/documents/domain/lab_documents.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>
#include <concepts>

namespace movra {

namespace {

// Two null pointers count as equal, one null pointer does not. Different objects are compared by
// value where T has an equality operator; for other types only the same object is equal.
template<class T>
bool samePointee(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    if (a == b) {
        return true;
    }
    if constexpr (std::equality_comparable<T>) {
        return a && b && *a == *b;
    } else {
        return false;
    }
}

FailurePtr missing(const char* what)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                       QStringLiteral("Unknown failure: no ") + QString::fromLatin1(what));
}

} // namespace

// The sizes are compared before the loop, so one index is valid for both user lists. Shared
// objects are compared by content where possible, so a reloaded but unchanged user does not by
// itself make two states differ.
bool LabResultEmailDispatchDialogState::operator==(const LabResultEmailDispatchDialogState& other) const
{
    if (!KivoCubitBaseState::operator==(other) || users.size() != other.users.size()) {
        return false;
    }
    for (qsizetype i = 0; i < users.size(); ++i) {
        if (!samePointee(users[i], other.users[i])) {
            return false;
        }
    }
    return samePointee(selectedUser, other.selectedUser) && samePointee(patientOwner, other.patientOwner) &&
           fileName == other.fileName && language == other.language && additionalNotes == other.additionalNotes &&
           samePointee(patient, other.patient) && medicalTreatment == other.medicalTreatment &&
           eMailInputStates == other.eMailInputStates && lastChangedMail == other.lastChangedMail &&
           lastChangedIndex == other.lastChangedIndex;
}

LabResultEmailDispatchDialogCubit::LabResultEmailDispatchDialogCubit(LabResultEmailDispatchDependencies dependencies,
                                                                     MedicalTreatmentId treatmentId,
                                                                     SystemLanguage language, QObject* parent)
    : KivoCubitBase<LabResultEmailDispatchDialogState>(
          [&] {
              // The language has to be in the state that the base class starts with, and the base
              // is constructed before the members below.
              LabResultEmailDispatchDialogState state;
              state.language = std::move(language);
              return state;
          }(),
          parent)
    , m_deps(std::move(dependencies))
    , m_treatmentId(std::move(treatmentId))
{
    // After this the clock can be called without a check, as readRecipients() does.
    if (!m_deps.now) {
        m_deps.now = [] { return DateTime::currentUtc(); };
    }
}

QString LabResultEmailDispatchDialogCubit::attachmentFileName(const PatientOwner& owner, const Patient& patient,
                                                              const MedicalTreatment& treatment, const DateTime& nowUtc)
{
    // The UTC calendar day, not the local one.
    const DateTime when = (treatment.labOrderResult ? treatment.labOrderResult->dateTimeUtc : nowUtc).toUtc();
    // A result from 23:30 UTC keeps that day in the name, although it is already the next day at
    // UTC+1.
    const QString date = when.date().toString(QStringLiteral("yyyy-MM-dd"));
    QString orderNumber;
    // The practice-side order wins over the external one. An external order without a number, or a
    // treatment with neither order, leaves this part of the name empty.
    if (const LabOrder* order = treatment.labOrder()) {
        orderNumber = order->orderNumber;
    } else if (const ExternalLabOrder* order = treatment.externalLabOrder()) {
        orderNumber = order->orderNumber.value_or(QString());
    }
    return L10n::current().lab_result_email_dispatch_form_file_name(owner.firstName(), date, orderNumber,
                                                                    owner.lastName(), patient.name());
}

QCoro::Task<> LabResultEmailDispatchDialogCubit::init(TypedAnimalId patientId, PatientOwnerId patientOwnerId)
{
    // readRecipients() takes the run and both identifiers by value, so its coroutine frame owns
    // them and does not depend on the lambda's captures during the waits.
    return loadInSteps([this, patientId = std::move(patientId), patientOwnerId = std::move(patientOwnerId)](
                           const LoadRun& run) { return readRecipients(run, patientId, patientOwnerId); });
}

QCoro::Task<> LabResultEmailDispatchDialogCubit::readRecipients(LoadRun run, TypedAnimalId patientId,
                                                                PatientOwnerId patientOwnerId)
{
    if (isClosed()) {
        co_return;
    }
    {
        LabResultEmailDispatchDialogState loading = state();
        loading.isLoading = true;
        emitState(loading);
    }
    // Only the failure and the loading flag change. After a failed first load the state still has
    // no customer, which is why the view goes on showing its cover instead of a form.
    auto fail = [this](FailurePtr failure) {
        LabResultEmailDispatchDialogState next = state();
        next.failure = std::move(failure);
        next.isLoading = false;
        emitState(next);
    };
    // The e-mail repository is not required here: the dialog loads without it, and sendEmail()
    // refuses later.
    if (!m_deps.users || !m_deps.patientOwners || !m_deps.patients || !m_deps.medicalCare) {
        fail(missing("repository"));
        co_return;
    }
    // The five reads run together; the first failure in this order is the one reported.
    auto currentUserTask = run.begin([&] { return m_deps.users->readCurrentUser<MovraUserHuman>(); });
    auto allUsersTask = run.begin([&] { return m_deps.users->readAllUsers(); });
    auto ownerTask = run.begin([&] { return m_deps.patientOwners->read(patientOwnerId); });
    auto patientTask = run.begin([&] { return m_deps.patients->read(patientId); });
    auto treatmentTask = run.begin([&] { return m_deps.medicalCare->readMedicalTreatment(m_treatmentId); });
    const auto currentUser = co_await run.read(std::move(currentUserTask));
    const auto allUsers = co_await run.read(std::move(allUsersTask));
    const auto owner = co_await run.read(std::move(ownerTask));
    const auto patient = co_await run.read(std::move(patientTask));
    const auto treatment = co_await run.read(std::move(treatmentTask));
    for (const FailurePtr& failure :
         {currentUser.failure(), allUsers.failure(), owner.failure(), patient.failure(), treatment.failure()}) {
        if (failure) {
            fail(failure);
            co_return;
        }
    }
    // A read can succeed and still bring no object. Both pointers are dereferenced for the file
    // name below, so this has to stop the load first.
    if (!owner.data() || !patient.data()) {
        fail(missing("customer or patient"));
        co_return;
    }
    // This read cannot join the five above, because it needs the identifiers that readAllUsers()
    // returned.
    const auto users = co_await run.read([&] { return UserUseCase(m_deps.users).loadUsersFromIds(allUsers.data()); });
    if (users.isFailure()) {
        fail(users.failure());
        co_return;
    }
    // The signed-in user is proposed as contact person if found among the loaded users, otherwise
    // the first loaded one. With no users at all the selection stays null, and sendEmail() refuses
    // until one is chosen.
    MovraUserHumanPtr selected;
    const QList<MovraUserHumanPtr>& loaded = users.data();
    const auto me = std::find_if(loaded.begin(), loaded.end(), [&](const MovraUserHumanPtr& u) {
        return u && currentUser.data() && u->userId() == currentUser.data()->userId();
    });
    if (me != loaded.end()) {
        selected = *me;
    } else if (!loaded.isEmpty()) {
        selected = loaded.first();
    }

    LabResultEmailDispatchDialogState next = state();
    next.patientOwner = owner.data();
    next.medicalTreatment = treatment.data();
    next.patient = patient.data();
    next.users = loaded;
    next.selectedUser = selected;
    next.fileName = attachmentFileName(*owner.data(), *patient.data(), treatment.data(), m_deps.now());
    // The customer and the end of loading go out in one emission. The view rebuilds when the
    // customer pointer changes and shows the cover if loading is still set then; a later change of
    // the flag alone would not make it rebuild.
    next.isLoading = false;
    emitState(next);
    // The customer must be in the state by now, because a row of this kind fills its list from
    // there.
    addEMailField(EmailInputType::patientOwner);
}

// No load(): the caller awaits its answer, which load() does not give; its calls are
// awaited through guard().
QCoro::Task<bool> LabResultEmailDispatchDialogCubit::sendEmail()
{
    // One run at a time: a second call during a wait would otherwise send again to rows that are
    // not yet marked as accepted.
    if (isClosed() || m_sending) {
        co_return false;
    }
    // Puts the rows back with their marks and reports why nothing was sent. No request has started
    // at this point, so neither the loading flag nor m_sending needs resetting.
    auto refuse = [this](QList<EMailInputState> rows, const QString& message) {
        LabResultEmailDispatchDialogState next = state();
        next.eMailInputStates = std::move(rows);
        next.failure = makeFailure<LabResultEmailRefusedFailure>(message);
        emitState(next);
    };
    if (!state().selectedUser) {
        refuse(state().eMailInputStates, QStringLiteral("No contact person"));
        co_return false;
    }
    if (!m_deps.email) {
        refuse(state().eMailInputStates, QStringLiteral("No e-mail repository"));
        co_return false;
    }
    // Every recipient is checked before anything is sent.
    QList<EMailInputState> rows = state().eMailInputStates;
    // An empty list is refused as well; without this the loop below would send nothing and the run
    // would count as a success.
    bool anyInvalid = rows.isEmpty();
    // Accepted rows are not checked again. All others are, so the user sees every bad address at
    // once rather than one per attempt.
    for (EMailInputState& row : rows) {
        if (row.delivery != RecipientDelivery::sent && !isSendableAddress(row.email.address)) {
            row.delivery = RecipientDelivery::invalid;
            anyInvalid = true;
        }
    }
    if (anyInvalid) {
        refuse(rows, rows.isEmpty() ? QStringLiteral("No recipient") : QStringLiteral("Invalid recipient"));
        co_return false;
    }

    // Set only after the last refusal, since the returns above do not clear it.
    m_sending = true;
    // Carried through the rest of the run, so a later success does not wipe an earlier failure
    // from the state. If several recipients fail, the last failure is the one kept.
    FailurePtr remembered;
    bool allSent = true;
    try {
        // Walks the list as it was checked above, so a row added during a wait is not part of this
        // run.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].delivery == RecipientDelivery::sent) {
                continue;
            }
            const QString localId = rows[i].email.localId;
            {
                // Set again for each recipient, because every finished request clears the flag.
                LabResultEmailDispatchDialogState loading = state();
                loading.isLoading = true;
                emitState(loading);
            }
            // Notes, file name, language and contact person are read anew for each recipient,
            // while the address comes from the checked rows, trimmed as it was for the check. The
            // contact person may have been cleared during an earlier wait; the identifier is then
            // empty.
            const LabResultEmailDispatchDialogState& now = state();
            // The sender is built before the co_await: GCC 12 destroys a temporary made by a
            // conditional inside a co_await expression twice, releasing a cached user's text.
            const UserId sender = now.selectedUser ? now.selectedUser->userId() : UserId(QString());
            auto sending = owned([&] {
                return m_deps.email->sendLabResultEmail(now.additionalNotes, rows[i].email.address.trimmed(),
                                                        now.fileName, now.language.languageCode, m_treatmentId, sender);
            });
            const auto result = co_await guard(std::move(sending));
            if (result.isFailure()) {
                remembered = result.failure();
                allSent = false;
            }
            // The row is found again by its local identifier: the list may have changed meanwhile.
            LabResultEmailDispatchDialogState next = state();
            // If the row was deleted during the wait nothing matches, and the answer only counts
            // towards the result. With three rows of which the second is refused, they end as
            // sent, failed, sent; the call gives false, and the next run sends to the second
            // alone.
            for (EMailInputState& row : next.eMailInputStates) {
                if (row.email.localId == localId) {
                    row.delivery = result.isFailure() ? RecipientDelivery::failed : RecipientDelivery::sent;
                }
            }
            next.isLoading = false;
            // Null until something fails in this run, which also clears a failure left from an
            // earlier one.
            next.failure = remembered;
            emitState(next);
        }
    } catch (const OperationCancelled&) {
        co_return false;
    }
    m_sending = false;
    co_return allSent;
}

// Appended at the end, so the indexes of the existing rows stay valid.
void LabResultEmailDispatchDialogCubit::addEMailField(EmailInputType type)
{
    LabResultEmailDispatchDialogState next = state();
    next.eMailInputStates.append(EMailInputState{type, EMail::empty(), RecipientDelivery::pending});
    emitState(next);
}

// An index out of range is ignored, including the -1 a row's view gives when its row is no longer
// in the state. The rows behind the removed one move up by one.
void LabResultEmailDispatchDialogCubit::deleteEMailField(int index)
{
    if (index < 0 || index >= state().eMailInputStates.size()) {
        return;
    }
    LabResultEmailDispatchDialogState next = state();
    next.eMailInputStates.removeAt(index);
    emitState(next);
}

void LabResultEmailDispatchDialogCubit::updateEmailField(const EMailInputState& row, int index)
{
    if (index < 0 || index >= state().eMailInputStates.size()) {
        return;
    }
    LabResultEmailDispatchDialogState next = state();
    EMailInputState& target = next.eMailInputStates[index];
    // A changed recipient is a new one: it is sent (again) on the next run.
    const bool sameRecipient = target.emailInputType == row.emailInputType && target.email == row.email;
    // The incoming row's own delivery is not used: the row's state holder is not told of each
    // sending result and may still carry an old value.
    const RecipientDelivery delivery = sameRecipient ? target.delivery : RecipientDelivery::pending;
    target = row;
    target.delivery = delivery;
    next.lastChangedIndex = index;
    emitState(next);
}

QCoro::Task<> LabResultEmailDispatchDialogCubit::refreshPatientOwner(int index)
{
    return joinLoad([this, index](const LoadRun& run) { return readPatientOwnerAgain(run, index); });
}

QCoro::Task<> LabResultEmailDispatchDialogCubit::readPatientOwnerAgain(LoadRun run, int index)
{
    // There is nothing to compare a fresh customer with until the first load has succeeded.
    if (isClosed() || !state().patientOwner || !m_deps.patientOwners) {
        co_return;
    }
    {
        LabResultEmailDispatchDialogState loading = state();
        loading.isLoading = true;
        emitState(loading);
    }
    // Kept for patientOwnerChanged(), which has no row of its own. A negative index leaves the row
    // remembered earlier.
    if (index >= 0) {
        m_customerDialogRow = index;
    }
    // The old customer is held here because its addresses are compared with the fresh ones after
    // the wait.
    const PatientOwnerPtr previous = state().patientOwner;
    Result<PatientOwnerPtr> result = Result<PatientOwnerPtr>::failure(missing("customer"));
    result = co_await run.read([&] { return m_deps.patientOwners->read(previous->id()); });

    // On a failure the customer and the rows stay as they were; only the failure is added.
    if (result.isFailure() || !result.data()) {
        LabResultEmailDispatchDialogState next = state();
        next.failure = result.isFailure() ? result.failure() : missing("customer");
        next.isLoading = false;
        emitState(next);
        co_return;
    }
    const PatientOwnerPtr fresh = result.data();
    std::optional<EMail> chosen;
    // Finds the first address the old customer did not have. Going from A, B to A, B, C, D chooses
    // C.
    for (const EMail& mail : fresh->emailAddresses()) {
        if (!previous->emailAddresses().contains(mail)) {
            chosen = mail;
            break;
        }
    }
    // Checked after the wait, because the row may have been deleted during the read.
    const bool validIndex = index >= 0 && index < state().eMailInputStates.size();
    // The row's address is replaced by the first one only when it is gone from the customer; a
    // second read of an unchanged customer keeps what the row holds.
    if (!chosen && !fresh->emailAddresses().isEmpty() && validIndex &&
        std::optional<EMail>(state().eMailInputStates[index].email) == state().lastChangedMail &&
        !fresh->emailAddresses().contains(state().eMailInputStates[index].email)) {
        chosen = fresh->emailAddresses().first();
    }
    if (chosen && validIndex) {
        // Going through updateEmailField() also resets the delivery to pending if the address
        // really changed.
        EMailInputState row = state().eMailInputStates[index];
        row.email = *chosen;
        updateEmailField(row, index);
    }
    // Copied only now, since updateEmailField() has just emitted; an earlier copy would put the
    // old row back. The customer and the cleared loading flag again go out together, so the
    // rebuilt view shows the form.
    LabResultEmailDispatchDialogState next = state();
    next.patientOwner = fresh;
    next.isLoading = false;
    // The form's new row views read this pair: the view at this index starts with the chosen
    // address. Without a choice the pair has no effect on them, and an index of -1 matches no row.
    next.lastChangedMail = chosen;
    next.lastChangedIndex = index;
    emitState(next);
}

QCoro::Task<> LabResultEmailDispatchDialogCubit::patientOwnerChanged()
{
    // Before a row has opened the customer dialog the index is -1: the customer is read again and
    // no row changes.
    co_await refreshPatientOwner(m_customerDialogRow);
}

void LabResultEmailDispatchDialogCubit::updateSelectedUser(MovraUserHumanPtr user)
{
    // Null is accepted and means that no contact person is chosen; sendEmail() refuses in that
    // case.
    LabResultEmailDispatchDialogState next = state();
    next.selectedUser = std::move(user);
    emitState(next);
}

void LabResultEmailDispatchDialogCubit::updateAdditionalNotes(const QString& text)
{
    LabResultEmailDispatchDialogState next = state();
    next.additionalNotes = text;
    emitState(next);
}

} // namespace movra
