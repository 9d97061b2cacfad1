/*
 * Holds the form for creating or editing a reference-laboratory order: it loads the choices, keeps
 * the entered values in one state and sends them. init() reads laboratories, case and users side
 * by side, then the species for the case's patient, then the stored order if one was opened, and
 * finally fills gaps with defaults. Later steps build on or replace what earlier ones put into the
 * state, so their order matters. The setters change single fields through amend(), and
 * createOrUpdateLabOrder() turns the state into a create or an update. Flags beside the state
 * record a failed load, an order opened for editing and a running write.
 */
#include "core/components/features/lab_orders/external_lab_profile_edit_cubit.h"

#include "core/components/features/lab_orders/lab_order_changes.h"
#include "core/components/features/lab_orders/lab_profile_edit_cubit.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "tulm_api/failures/unknown_failure.h"

#include <algorithm>

namespace movra {

namespace {

// The failures raised by this code itself share one code and differ only in their message.
FailurePtr unknownFailure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

template<class T>
void sortByTranslation(QList<T>& values)
{
    // The sort key is the id, compared with compareLexicalTo(). The sort is stable, so entries
    // with equal ids keep the order in which they were received.
    std::stable_sort(values.begin(), values.end(),
                     [](const T& a, const T& b) { return a.id.compareLexicalTo(b.id) < 0; });
}

} // namespace

// Written out because the users are held through pointers and have to be compared with
// sameHumans() and sameHuman() instead of by address. A field added to the state must be added
// here as well, or two states that differ only in it compare as equal.
bool ExternalLabProfileEditFormState::operator==(const ExternalLabProfileEditFormState& other) const
{
    // Two absent lists are equal, and one absent list is unequal by the first test. The lists are
    // dereferenced only when both are present.
    const bool sameUsers = users.has_value() == other.users.has_value() && (!users || sameHumans(*users, *other.users));
    return KivoCubitBaseState::operator==(other) && isComplete == other.isComplete &&
           treatmentId == other.treatmentId && medicalCase == other.medicalCase && patient == other.patient &&
           patientOwner == other.patientOwner && sameUsers && referenceLabSpecies == other.referenceLabSpecies &&
           selectedReferenceLabSpecie == other.selectedReferenceLabSpecie &&
           selectedReferenceLabBreed == other.selectedReferenceLabBreed &&
           referenceLabClients == other.referenceLabClients &&
           selectedReferenceLabClient == other.selectedReferenceLabClient && reason == other.reason &&
           sameHuman(orderedByUser, other.orderedByUser) && selectedTestGuides == other.selectedTestGuides &&
           invoiceRecipient == other.invoiceRecipient && notes == other.notes &&
           prePrintedBarcode == other.prePrintedBarcode && sampleExtractionDate == other.sampleExtractionDate &&
           sampleExtractionTime == other.sampleExtractionTime && isEmergency == other.isEmergency;
}

// An empty clock is replaced by the system clock, so init() can call m_now without a test. Passing
// a fixed clock makes the proposed sampling date and time predictable.
ExternalLabProfileEditFormCubit::ExternalLabProfileEditFormCubit(Dependencies dependencies, MedicalCaseId medicalCaseId,
                                                                 Clock now, QObject* parent)
    : KivoCubitBase<ExternalLabProfileEditFormState>(ExternalLabProfileEditFormState{}, parent)
    , m_dependencies(std::move(dependencies))
    , m_medicalCaseId(std::move(medicalCaseId))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

// The copy is taken from the current state at the moment of the edit. That lets the overlapping
// reads of init() each add their own fields without undoing those another read has set in the
// meantime.
template<class Edit>
void ExternalLabProfileEditFormCubit::amend(Edit edit)
{
    ExternalLabProfileEditFormState next = state();
    edit(next);
    emitState(std::move(next));
}

void ExternalLabProfileEditFormCubit::emitFailure(FailurePtr failure)
{
    // Tells the end of init() that a specific failure has already been reported, so that its
    // general message about the missing patient does not replace it.
    m_loadFailed = true;
    amend([&](ExternalLabProfileEditFormState& s) { s.failure = std::move(failure); });
}

// The comparison is made against the snapshot that init() takes after filling in the defaults, so
// a value proposed by the form is part of the starting point and not an edit by the user.
bool ExternalLabProfileEditFormCubit::hasDataChanged() const
{
    return lab_order_parts::changedSinceLoaded(m_initialState, state());
}

// Empty text still counts as a reason that is present. A reason erased during loading is therefore
// not filled in again from the case, and updateLabOrder() sends it as empty text.
void ExternalLabProfileEditFormCubit::setReason(QString text)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.reason = std::move(text); });
}

// A null user is accepted here and stopped on saving: newTreatment() and updateLabOrder() both
// refuse to go on without one.
void ExternalLabProfileEditFormCubit::setOrderedByUser(MovraUserHumanPtr user)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.orderedByUser = std::move(user); });
}

// Passing no client clears the choice, and a new order cannot be created until one is chosen
// again.
void ExternalLabProfileEditFormCubit::setSelectedReferenceLabClient(std::optional<ReferenceLabClient> client)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.selectedReferenceLabClient = std::move(client); });
}

void ExternalLabProfileEditFormCubit::setPrePrintedBarcode(QString text)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.prePrintedBarcode = std::move(text); });
}

// The text is stored unchecked, which lets a half-typed date stand in the field. It is parsed
// together with the time only when newTreatment() builds the order.
void ExternalLabProfileEditFormCubit::setSampleExtractionDate(QString text)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.sampleExtractionDate = std::move(text); });
}

void ExternalLabProfileEditFormCubit::setSampleExtractionTime(QString text)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.sampleExtractionTime = std::move(text); });
}

void ExternalLabProfileEditFormCubit::setIsEmergency(bool value)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.isEmergency = value; });
}

void ExternalLabProfileEditFormCubit::setSelectedReferenceLapSpecie(std::optional<ReferenceLabSpecies> species)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.selectedReferenceLabSpecie = std::move(species); });
}

// A breed is optional: newTreatment() leaves it out of the order when none is chosen, whereas a
// missing species prevents the order from being built.
void ExternalLabProfileEditFormCubit::setSelectedReferenceLabBreed(std::optional<ReferenceLabBreed> breed)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.selectedReferenceLabBreed = std::move(breed); });
}

void ExternalLabProfileEditFormCubit::setInvoiceRecipient(InvoiceRecipientType type)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.invoiceRecipient = type; });
}

// Replaces the whole selection. The ids go into a new order in the sequence of this list.
void ExternalLabProfileEditFormCubit::setSelectedTestGuides(QList<TestGuideComboBoxSelectedOption> list)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.selectedTestGuides = std::move(list); });
}

void ExternalLabProfileEditFormCubit::setNotes(QString text)
{
    amend([&](ExternalLabProfileEditFormState& s) { s.notes = std::move(text); });
}

// No load(): the form reads once only, in parts that each apply their own answer as it comes and
// end quietly with the holder; the lifetime says whether the holder is still there after them.
QCoro::Task<> ExternalLabProfileEditFormCubit::init(std::optional<MedicalTreatmentId> treatmentId)
{
    if (isClosed() || m_started) {
        co_return;
    }
    // Set before the first wait, so a second call that arrives while the reads are still running
    // returns at once too.
    m_started = true;
    // Recorded before any read, because the state receives its treatmentId only if the order could
    // be read.
    m_openedForOrder = treatmentId.has_value();
    try {
        amend([](ExternalLabProfileEditFormState& s) { s.isLoading = true; });
        const Dependencies& d = m_dependencies;
        // Checked in one place for the read parts below, which use these pointers without testing
        // them.
        if (!d.medicalCases || !d.medicalTreatments || !d.medicalCare || !d.users || !d.externalLabData ||
            !d.referenceLabs) {
            amend([](ExternalLabProfileEditFormState& s) {
                s.failure = unknownFailure(QStringLiteral("Unknown failure: the lab order repositories are missing"));
                s.isLoading = false;
            });
            co_return;
        }
        // The reads swallow their cancellation: the lifetime (not a member of a holder that may be
        // gone) tells whether this holder is still there after them.
        const std::shared_ptr<HolderLifetime> life = lifetime();
        // A QCoro task starts running when it is created. Creating the three before awaiting the
        // first lets the reads overlap, and the waits below merely collect them.
        QCoro::Task<> labs = readReferenceLabs();
        QCoro::Task<> medicalCase = readMedicalCase();
        QCoro::Task<> users = readUsers();
        co_await std::move(labs);
        co_await std::move(medicalCase);
        co_await std::move(users);
        if (!life->open) {
            co_return;
        }
        // The species are asked for by the patient id of the case, and readReferenceLabSpecies()
        // dereferences the case without a test. If the case could not be read, this step is
        // skipped.
        if (state().medicalCase) {
            QCoro::Task<> species = readReferenceLabSpecies();
            co_await std::move(species);
        }
        // Must come after the laboratories and species: readTreatment() looks up the order's
        // stored ids in those lists, and its choices have to replace the species and breed
        // proposed by the species read.
        if (treatmentId) {
            QCoro::Task<> treatment = readTreatment(*treatmentId);
            co_await std::move(treatment);
        }
        if (!life->open) {
            co_return;
        }

        // Nothing is awaited between this copy and its emission, so no other change can slip in
        // and be overwritten.
        ExternalLabProfileEditFormState next = state();
        // One reading of the clock serves both fields. With two readings around midnight, a date
        // taken at 23:59 could be joined to a time of 00:00 and give a moment almost a day too
        // early.
        const QDateTime now = m_now();
        // Proposes the case's veterinarian if that person is among the users read. A user already
        // set, such as the one of a stored order, is kept.
        if (!next.orderedByUser && next.users && next.medicalCase) {
            for (const MovraUserHumanPtr& user : *next.users) {
                if (user && user->userId() == next.medicalCase->veterinarianId) {
                    next.orderedByUser = user;
                    break;
                }
            }
        }
        // A single account leaves nothing to choose, so it is selected. With none, or with two or
        // more, the choice stays open.
        if (!next.selectedReferenceLabClient && next.referenceLabClients && next.referenceLabClients->size() == 1) {
            next.selectedReferenceLabClient = next.referenceLabClients->first();
        }
        if (!next.sampleExtractionDate) {
            next.sampleExtractionDate = DateTimeExtension::formattedDate(now);
        }
        if (!next.sampleExtractionTime) {
            next.sampleExtractionTime = DateTimeExtension::formattedTime(now);
        }
        // The case's reason is only a proposal: a stored order's reason or one already typed comes
        // first.
        if (!next.reason && next.medicalCase) {
            next.reason = next.medicalCase->reason;
        }
        next.isLoading = false;
        if ((!next.patient || !next.patientOwner || !next.users) && !m_loadFailed) {
            // A case without patient (not assigned yet) cannot be ordered for; say so instead of
            // leaving the dialog without its form.
            next.failure = unknownFailure(QStringLiteral("Unknown failure: the case has no patient"));
        }
        // Copied before next is moved away and before the emission, so a listener that asks
        // hasDataChanged() on this state already compares with the finished form.
        m_initialState = next;
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> ExternalLabProfileEditFormCubit::readReferenceLabs()
{
    // The local shared pointer keeps the repository alive while the read is waiting, even if the
    // holder and its dependencies go away. The other read parts do the same.
    std::shared_ptr<ReferenceLabRepository> labs = m_dependencies.referenceLabs;
    auto read = owned([&] { return labs->readReferenceLabClientsByCurrentTenant(); });
    const Result<QList<ReferenceLabClient>> clients = co_await guard(std::move(read));
    if (clients.isFailure()) {
        emitFailure(clients.failure());
        co_return;
    }
    amend([&](ExternalLabProfileEditFormState& s) { s.referenceLabClients = clients.data(); });
}

// Fills case, patient and owner from one answer and in one emission. After a failure the case
// stays empty, which makes init() skip the species.
QCoro::Task<> ExternalLabProfileEditFormCubit::readMedicalCase()
{
    std::shared_ptr<MedicalCaseUseCase> cases = m_dependencies.medicalCases;
    const MedicalCaseId id = m_medicalCaseId;
    auto read = owned([&] { return cases->readMedicalCase(id); });
    const Result<MedicalCaseRecord> record = co_await guard(std::move(read));
    if (record.isFailure()) {
        emitFailure(record.failure());
        co_return;
    }
    amend([&](ExternalLabProfileEditFormState& s) {
        s.medicalCase = record.data().medicalCase;
        s.patient = record.data().patient;
        s.patientOwner = record.data().patientOwner;
    });
}

// Reads the ids first and then the users one after another. A failure other than that of a
// different kind of user abandons the list, so users stays absent instead of being incomplete.
QCoro::Task<> ExternalLabProfileEditFormCubit::readUsers()
{
    std::shared_ptr<MovraUserRepository> repository = m_dependencies.users;
    auto idsRead = owned([&] { return repository->readAllUsers(); });
    const Result<QList<UserId>> ids = co_await guard(std::move(idsRead));
    if (ids.isFailure()) {
        emitFailure(ids.failure());
        co_return;
    }
    QList<MovraUserHumanPtr> users;
    // With three ids of which the second belongs to a technical account, the list ends up with two
    // entries in the order of the ids. If the third read then fails outright, neither is
    // published.
    for (const UserId& id : ids.data()) {
        auto userRead = owned([&] { return repository->readUser<MovraUserHuman>(id); });
        const Result<MovraUserHumanPtr> user = co_await guard(std::move(userRead));
        // The practice's technical accounts are users but no people: they are left out.
        if (user.isFailure() && isOtherKindOfUser(user.failure())) {
            continue;
        }
        if (user.isFailure()) {
            emitFailure(user.failure());
            co_return;
        }
        users.append(user.data());
    }
    amend([&](ExternalLabProfileEditFormState& s) { s.users = users; });
}

// Requires the case in the state; init() checks this before the call. It publishes the species and
// breeds sorted, together with the server's proposal.
QCoro::Task<> ExternalLabProfileEditFormCubit::readReferenceLabSpecies()
{
    std::shared_ptr<ExternalLabDataRepository> data = m_dependencies.externalLabData;
    const PatientId patientId(state().medicalCase->patientId.value());
    auto read = owned([&] { return data->readReferenceLabSpecies(patientId); });
    const Result<QList<ReferenceLabSpecies>> species = co_await guard(std::move(read));
    if (species.isFailure()) {
        emitFailure(species.failure());
        co_return;
    }
    std::optional<ReferenceLabSpecies> proposed;
    std::optional<ReferenceLabBreed> proposedBreed;
    // The first entry marked as selected wins; without a mark nothing is proposed.
    for (const ReferenceLabSpecies& entry : species.data()) {
        if (entry.isSelected) {
            proposed = entry;
            break;
        }
    }
    // The breed is looked for only within the proposed species, so the two belong together. A
    // species without a marked breed is proposed alone.
    if (proposed) {
        for (const ReferenceLabBreed& breed : proposed->breeds) {
            if (breed.isSelected) {
                proposedBreed = breed;
                break;
            }
        }
    }
    QList<ReferenceLabSpecies> sorted = species.data();
    sortByTranslation(sorted);
    std::optional<ReferenceLabSpecies> selected;
    // The breeds are sorted before the entry is copied into selected, so the chosen species equals
    // its entry in the list, breed order included. Using proposed itself would keep the unsorted
    // breeds. If an id occurs twice, the first match is taken.
    for (ReferenceLabSpecies& entry : sorted) {
        sortByTranslation(entry.breeds);
        if (proposed && entry.id == proposed->id && !selected) {
            selected = entry;
        }
    }
    amend([&](ExternalLabProfileEditFormState& s) {
        s.referenceLabSpecies = sorted;
        s.selectedReferenceLabSpecie = selected;
        s.selectedReferenceLabBreed = proposedBreed;
    });
}

QCoro::Task<> ExternalLabProfileEditFormCubit::readTreatment(MedicalTreatmentId id)
{
    std::shared_ptr<MedicalTreatmentUseCase> treatments = m_dependencies.medicalTreatments;
    auto read = owned([&] { return treatments->readMedicalTreatment(id); });
    const Result<MedicalTreatmentRecord> record = co_await guard(std::move(read));
    // Null in two cases, a failed read and a treatment that is not a reference-lab order. Both are
    // handled together below, each with its own failure.
    const ExternalLabOrder* order = record.isFailure() ? nullptr : record.data().medicalTreatment.externalLabOrder();
    if (!order) {
        const FailurePtr failure = record.isFailure()
                                       ? record.failure()
                                       : unknownFailure(QStringLiteral("Unknown failure: not a reference-lab order"));
        // Not done through emitFailure(), because the end of loading goes into the same emission
        // as the failure.
        m_loadFailed = true;
        amend([&](ExternalLabProfileEditFormState& s) {
            s.failure = failure;
            s.isLoading = false;
        });
        co_return;
    }
    const MedicalTreatmentRecord& found = record.data();
    const QDateTime sampled = order->sampleExtractionDateUtc.toQDateTime();
    // The stored order takes precedence over what the earlier reads supplied: patient, owner, user
    // and reason are replaced by its own. It is done in one edit, so no mixture of case and order
    // values is emitted.
    amend([&](ExternalLabProfileEditFormState& s) {
        s.treatmentId = found.medicalTreatment.id;
        s.patient = found.patient;
        s.patientOwner = found.patientOwner;
        s.orderedByUser = found.veterinarian;
        s.reason = found.medicalTreatment.reason;
        s.invoiceRecipient = order->invoiceRecipient;
        s.isEmergency = order->isEmergency;
        s.notes = order->orderNotes;
        s.prePrintedBarcode = order->prePrintedBarcode;
        s.sampleExtractionDate = DateTimeExtension::formattedDate(sampled);
        s.sampleExtractionTime = DateTimeExtension::formattedTime(sampled);
        // The selection is rebuilt from the order, and an order without test guides leaves it
        // empty.
        s.selectedTestGuides.clear();
        for (const TestGuide& entry : found.testGuides.value_or(QList<TestGuide>{})) {
            s.selectedTestGuides.append(testGuideComboBoxSelectedOption(entry));
        }
        // The order names its laboratory, species and breed: they are shown as stored, not as the
        // server would propose them for a new order, and with several accounts none would be chosen
        // at all (and "Save changes" would stay disabled).
        for (const ReferenceLabClient& client : s.referenceLabClients.value_or(QList<ReferenceLabClient>{})) {
            if (client.referenceLabId == order->referenceLabId) {
                s.selectedReferenceLabClient = client;
                break;
            }
        }
        for (const ReferenceLabSpecies& species : s.referenceLabSpecies.value_or(QList<ReferenceLabSpecies>{})) {
            if (species.id != order->referenceLabSpeciesId) {
                continue;
            }
            s.selectedReferenceLabSpecie = species;
            // Clears the breed proposed by the species read. An order stored without a breed then
            // shows none, and one with a breed gets it from the loop below.
            s.selectedReferenceLabBreed.reset();
            for (const ReferenceLabBreed& breed : species.breeds) {
                if (order->referenceLabBreedId && breed.id == *order->referenceLabBreedId) {
                    s.selectedReferenceLabBreed = breed;
                }
            }
            break;
        }
    });
}

QCoro::Task<> ExternalLabProfileEditFormCubit::createOrUpdateLabOrder()
{
    // A second press while a write is running is dropped, so it cannot send the same order twice.
    if (isClosed() || m_writing) {
        co_return;
    }
    // An order opened for editing is never sent as a new one, even when it could not be read.
    QCoro::Task<> work = m_openedForOrder || state().treatmentId ? updateLabOrder() : createLabOrder();
    co_await std::move(work);
}

// Builds the order from the state without changing it. It returns nothing if patient, owner, user,
// laboratory or species is missing or if the sampling moment cannot be parsed; createLabOrder()
// reports each of these as an incomplete order.
std::optional<MedicalTreatment> ExternalLabProfileEditFormCubit::newTreatment() const
{
    const ExternalLabProfileEditFormState& s = state();
    if (!s.patient || !s.patientOwner || !s.orderedByUser || !s.selectedReferenceLabClient ||
        !s.selectedReferenceLabSpecie) {
        return std::nullopt;
    }
    // Date and time are edited as two texts but parsed as one, joined by a single space. An absent
    // part is treated as empty text.
    const QString moment = s.sampleExtractionDate.value_or(QString()) + QLatin1Char(' ') +
                           s.sampleExtractionTime.value_or(QString());
    const std::optional<QDateTime> sampled = DateTimeFormats::dateTimeFormat().parseStrict(moment);
    if (!sampled) {
        return std::nullopt;
    }
    MedicalTreatmentExternal::NewOrder order;
    order.medicalCaseId = m_medicalCaseId;
    order.patientOwnerId = s.patientOwner->id();
    // The id is sent together with whether the animal is livestock, which the patient record
    // knows.
    order.patientId = TypedAnimalId(s.patient->id().value(), s.patient->isLivestock());
    order.userId = s.orderedByUser->userId();
    order.reason = s.reason.value_or(QString());
    order.invoiceRecipient = s.invoiceRecipient;
    order.isEmergency = s.isEmergency;
    // The order carries the moment in UTC: one parsed as 14:30 in a zone two hours ahead goes out
    // as 12:30.
    order.sampleExtractionDateUtc = DateTime::fromQDateTime(sampled->toUTC()).toUtc();
    for (const TestGuideComboBoxSelectedOption& option : s.selectedTestGuides) {
        order.testGuideIds.append(option.value.id);
    }
    order.orderNotes = s.notes.value_or(QString());
    order.referenceLabSpeciesId = s.selectedReferenceLabSpecie->id;
    if (s.selectedReferenceLabBreed) {
        order.referenceLabBreedId = s.selectedReferenceLabBreed->id;
    }
    order.referenceLabId = s.selectedReferenceLabClient->referenceLabId;
    order.prePrintedBarcode = s.prePrintedBarcode;
    return MedicalTreatmentExternal::create(order);
}

// No load(): a save beside the holder's read, which load() would make drop that read's answer;
// its calls are awaited through guard().
QCoro::Task<> ExternalLabProfileEditFormCubit::createLabOrder()
{
    // Built and checked before m_writing is set, so an incomplete order leaves the form ready for
    // another attempt.
    std::optional<MedicalTreatment> treatment = newTreatment();
    if (!treatment) {
        amend([](ExternalLabProfileEditFormState& s) {
            s.failure = unknownFailure(QStringLiteral("Unknown failure: the order is incomplete"));
            s.isLoading = false;
        });
        co_return;
    }
    m_writing = true;
    try {
        amend([](ExternalLabProfileEditFormState& s) { s.isLoading = true; });
        std::shared_ptr<MedicalCareRepository> care = m_dependencies.medicalCare;
        // The treatment is moved into the request and must not be used after this line. A retry
        // builds a new one from the state.
        auto create = owned([&] { return care->createMedicalTreatment(std::move(*treatment)); });
        const Result<MedicalTreatmentId> created = co_await guard(std::move(create));
        // Cleared as soon as the answer is there and ahead of the failure branch, so a failed save
        // can be repeated.
        m_writing = false;
        if (created.isFailure()) {
            amend([&](ExternalLabProfileEditFormState& s) {
                s.failure = created.failure();
                s.isLoading = false;
            });
            co_return;
        }
        // Storing the new id also steers later calls: with a treatmentId in the state,
        // createOrUpdateLabOrder() takes the update path and does not create a second order.
        amend([&](ExternalLabProfileEditFormState& s) {
            s.isLoading = true;
            s.isComplete = true;
            s.treatmentId = created.data();
        });
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the save above: a write beside the holder's read, whose answer it must not drop.
QCoro::Task<> ExternalLabProfileEditFormCubit::updateLabOrder()
{
    m_writing = true;
    try {
        amend([](ExternalLabProfileEditFormState& s) { s.isLoading = true; });
        // The values sent come from this copy, so edits made while the request is waiting do not
        // alter it.
        const ExternalLabProfileEditFormState current = state();
        // An order opened for editing whose read failed has no treatmentId and ends here, without
        // a request.
        if (!current.treatmentId || !current.reason || !current.orderedByUser) {
            // The flag is already set at this point, so this early return has to clear it;
            // otherwise further saves would be ignored.
            m_writing = false;
            amend([](ExternalLabProfileEditFormState& s) {
                s.isLoading = false;
                s.failure = unknownFailure(QStringLiteral("Unknown failure: null"));
            });
            co_return;
        }
        std::shared_ptr<MedicalCareRepository> care = m_dependencies.medicalCare;
        const MedicalTreatmentId id = *current.treatmentId;
        const QString reason = *current.reason;
        const UserId user = current.orderedByUser->userId();
        // An update sends the id, the reason and the ordering user. The other fields of the form
        // are not part of this call.
        auto update = owned([&] { return care->updateMedicalTreatment(id, reason, user); });
        const Result<MedicalTreatmentId> updated = co_await guard(std::move(update));
        m_writing = false;
        // Loading ends together with the outcome in one emission. After a failure isComplete is
        // left as it was, and the user can save again.
        amend([&](ExternalLabProfileEditFormState& s) {
            s.isLoading = false;
            if (updated.isFailure()) {
                s.failure = updated.failure();
            } else {
                s.isComplete = true;
            }
        });
    } catch (const OperationCancelled&) {
    }
}

} // namespace movra
