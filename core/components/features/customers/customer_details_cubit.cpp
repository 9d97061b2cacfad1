/*
 * Loads one customer together with all of the customer's animals into a single state and keeps it
 * current from change events. A load first reads the customer, whose animal identifiers then start
 * the animal reads; the combined result becomes a new state only if every read succeeded.
 * Otherwise the current state is kept and gains the failure or the deletion mark.
 * concernsCustomerDetails tells from an event and the current state whether the event matters
 * here, and refresh turns an event into a reload or a deletion mark.
 */
#include "core/components/features/customers/customer_details_cubit.h"

#include "core/common/logging/log.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/identifiers/identifiers.h"

#include <algorithm>
#include <vector>

namespace movra {

namespace {

FailurePtr missingRepository()
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no repository"));
}

// Compares by position, so the same animals in another order count as different. A list not yet
// read (no value) also differs from an empty one, which means a customer without animals.
bool samePatients(const std::optional<QList<PatientPtr>>& lhs, const std::optional<QList<PatientPtr>>& rhs)
{
    if (lhs.has_value() != rhs.has_value()) {
        return false;
    }
    if (!lhs) {
        return true;
    }
    if (lhs->size() != rhs->size()) {
        return false;
    }
    for (qsizetype i = 0; i < lhs->size(); ++i) {
        if (!(lhs->at(i) == rhs->at(i))) {
            return false;
        }
    }
    return true;
}

} // namespace

PatientPtr CustomerDetailsState::activePatient() const
{
    // No list exists until the first load succeeds.
    if (!patients) {
        return nullptr;
    }
    for (const PatientPtr& patient : *patients) {
        if (patient && patient->id().value() == activeId) {
            return patient;
        }
    }
    // Reaching this point is normal: while `activeId` is the customer's own identifier, no animal
    // matches, and isCustomerActive() relies on that null.
    return nullptr;
}

PatientPtr CustomerDetailsState::headerPatient() const
{
    // With animals A and B, an active value of B gives B; the customer's own identifier matches
    // neither and gives A.
    if (PatientPtr active = activePatient()) {
        return active;
    }
    return patients && !patients->isEmpty() ? patients->first() : nullptr;
}

bool CustomerDetailsState::operator==(const CustomerDetailsState& other) const
{
    return activeId == other.activeId && patientOwner == other.patientOwner && samePatients(patients, other.patients) &&
           sameFailure(failure, other.failure) && isLoading == other.isLoading && deletedBy == other.deletedBy;
}

CustomerDetailsCubit::CustomerDetailsCubit(PatientOwnerId patientOwnerId,
                                           std::shared_ptr<const PatientOwnerRepository> owners,
                                           std::shared_ptr<const PatientRepository> patients, QObject* parent)
    : Cubit<CustomerDetailsState>(
          [&] {
              // The base is initialized before the members, so `patientOwnerId` can still be read
              // here; it is moved into m_id only afterwards.
              CustomerDetailsState initial;
              initial.activeId = patientOwnerId.value();
              return initial;
          }(),
          parent)
    , m_id(std::move(patientOwnerId))
    , m_owners(std::move(owners))
    , m_patients(std::move(patients))
{
}

namespace {

// What one load read: the customer and then its animals, or the first failure and whose it was.
struct CustomerDetailsRead
{
    PatientOwnerPtr owner;
    QList<PatientPtr> patients;
    FailurePtr failure;
    // Tells the customer's failure from an animal's, which decides both the logging and whether
    // "not found" can mean a deletion.
    bool ownerFailed = false;
};

// One chain, so that the animals' reads, begun once the customer has answered, are the load's own.
// All animals are read at once; the answers are taken in the order of the list.
QCoro::Task<CustomerDetailsRead> readCustomerDetails(std::shared_ptr<const PatientOwnerRepository> owners,
                                                     std::shared_ptr<const PatientRepository> patients,
                                                     PatientOwnerId id)
{
    CustomerDetailsRead read;
    const Result<PatientOwnerPtr> owner = co_await owners->read(id);
    if (owner.isFailure() || !owner.data()) {
        read.failure = owner.isFailure() ? owner.failure() : missingRepository();
        read.ownerFailed = true;
        co_return read;
    }
    read.owner = owner.data();
    const QList<TypedAnimalId> ids = read.owner->animalIds();
    std::vector<QCoro::Task<Result<PatientPtr>>> reads;
    reads.reserve(size_t(ids.size()));
    for (const TypedAnimalId& animalId : ids) {
        // A QCoro task starts running when it is called, so this loop sets all reads going before
        // the first one is awaited.
        reads.push_back(patients->read(animalId));
    }
    for (auto& pending : reads) {
        // Awaiting in list order keeps the animals in the customer's order: for A, B, C the list
        // stays A, B, C even if C answers first.
        const Result<PatientPtr> answer = co_await std::move(pending);
        if (answer.isFailure() || !answer.data()) {
            // One failed animal fails the whole load. If the second of three fails, the third is
            // not awaited, and the first, though already collected, is not shown because the
            // caller ignores the animals of a failed read.
            read.failure = answer.isFailure() ? answer.failure() : missingRepository();
            co_return read;
        }
        read.patients.append(answer.data());
    }
    co_return read;
}

// Only the customer's own "not found" can mean that the customer was deleted.
bool isEntityNotFound(const CustomerDetailsRead& read)
{
    // An animal that is not found leaves ownerFailed false, so it stays an ordinary failure and
    // cannot mark the customer as deleted.
    return read.ownerFailed && std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(read.failure);
}

} // namespace

QCoro::Task<> CustomerDetailsCubit::loadCustomerDetails(std::optional<QString> activeId,
                                                        std::optional<ChangedBy> changedBy)
{
    // Starting from the current state keeps the earlier customer and animals visible during a
    // reload.
    CustomerDetailsState loading = state();
    loading.isLoading = true;
    if (activeId) {
        loading.activeId = *activeId;
    }
    if (!m_owners || !m_patients) {
        // Emitted first so that the copy taken from state() below already carries the new active
        // identifier.
        emitState(loading);
        CustomerDetailsState failed = state();
        failed.failure = missingRepository();
        emitState(failed);
        co_return;
    }
    co_await load(
        std::move(loading), [&] { return readCustomerDetails(m_owners, m_patients, m_id); },
        [this](CustomerDetailsRead read) {
            if (read.failure && !read.ownerFailed) {
                logError(QStringLiteral("Could not load Patient"), ErrorPtr(read.failure),
                         QStringLiteral("CustomerDetailsCubit"));
            }
            if (read.failure) {
                // The earlier customer and animals stay; the load counts as unfinished.
                CustomerDetailsState failed = state();
                failed.failure = read.failure;
                return failed;
            }
            // Built from a blank state, so an earlier failure or deletion mark disappears with a
            // successful load.
            CustomerDetailsState loaded;
            // Taken from the state at the time of the answer, not from the start of the load, so a
            // changeActiveId() call made while the reads were running is kept.
            loaded.activeId = state().activeId;
            loaded.patientOwner = std::move(read.owner);
            loaded.patients = std::move(read.patients);
            loaded.isLoading = false;
            return loaded;
        },
        notFoundAfter(changedBy.has_value()),
        [this, changedBy] {
            // The last known customer and animals remain; only the mark of who deleted the
            // customer is added.
            CustomerDetailsState deleted = state();
            deleted.deletedBy = changedBy;
            return deleted;
        });
}

void CustomerDetailsCubit::start(QCoro::Task<> task)
{
    detach(std::move(task), [this](FailurePtr failure) {
        // Unlike a failed read, an exception also ends the loading flag. The data already shown
        // stays.
        CustomerDetailsState failed = state();
        failed.isLoading = false;
        failed.failure = std::move(failure);
        return failed;
    });
}

void CustomerDetailsCubit::changeActiveId(const QString& id)
{
    CustomerDetailsState next = state();
    next.activeId = id;
    emitState(next);
}

void CustomerDetailsCubit::refresh(const ChangeEvent& event)
{
    switch (event.changeType()) {
    case ChangeType::created:
    // Without an active identifier the load leaves the current selection as it is.
    case ChangeType::updated: start(loadCustomerDetails(std::nullopt, event.changedBy())); break;
    // Nothing is read again: the page keeps its data and records who deleted the customer.
    case ChangeType::deleted: {
        CustomerDetailsState next = state();
        next.deletedBy = event.changedBy();
        emitState(next);
        break;
    }
    case ChangeType::unknown:
    case ChangeType::streamConnected: break;
    }
}

bool concernsCustomerDetails(const ChangeEvent& event, const PatientOwnerId& patientOwnerId,
                             const CustomerDetailsState& state)
{
    if (ChangeEventFilter::ofType<UserId>().matches(event)) {
        return true;
    }
    // Customer events are decided here for good: one about another customer returns false without
    // a look at the animals.
    if (ChangeEventFilter::ofType<PatientOwnerId>().matches(event)) {
        return ChangeEventFilter::forId(patientOwnerId).matches(event);
    }
    // Before the first successful load there are no animals to compare with. Afterwards only
    // updates count, so a created or deleted animal does not concern the page through this check.
    if (!state.patients || !ChangeEventFilter::ofType<TypedAnimalId>().withChange(ChangeType::updated).matches(event)) {
        return false;
    }
    return std::ranges::any_of(*state.patients, [&event](const PatientPtr& patient) {
        return patient && ChangeEventFilter::forId(patient->id()).matches(event);
    });
}

} // namespace movra
