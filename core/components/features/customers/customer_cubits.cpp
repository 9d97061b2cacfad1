/*
 * Keeps the state of one customer entry and of one animal entry, each filled by a read through its
 * repository. Both loads hand the inherited load() the same pieces: a loading state, the read, a
 * mapping from answer to state, and the deleted state for a "not found" that follows a change
 * event. Only the customer entry turns change events into reads or a deletion itself; for an
 * animal, the caller passes `changedBy` to loadAnimal. Reads that nobody awaits go through
 * start(), which turns an escaping exception into the error state.
 */
#include "core/components/features/customers/customer_cubits.h"

#include "core/common/logging/log.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

FailurePtr missingRepository()
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no repository"));
}

// What an entry shows of its read: the entity, or the failure (a missing entity among them).
template<class State, class Answer>
State entryStateOf(const Answer& result)
{
    // A successful answer may still carry a null entity. It ends as an error, so a loaded state
    // made here always has an entity to show.
    if (result.isSuccess() && result.data()) {
        return State::loaded(result.data());
    }
    return State::error(result.isSuccess() ? missingRepository() : result.failure());
}

} // namespace

CustomerCubit::CustomerCubit(PatientOwnerId id, std::shared_ptr<const PatientOwnerRepository> repository,
                             QObject* parent)
    : Cubit<CustomerState>(CustomerState::loading(), parent)
    , m_id(std::move(id))
    , m_repository(std::move(repository))
{
    // Logs on entering an error state or moving to a different one; an error state equal to the
    // previous one is not logged again.
    subscribe(nullptr, [](const CustomerState& previous, const CustomerState& current) {
        if (current.kind == CustomerState::Kind::error && current.failure && !(previous == current)) {
            logError(current.failure->toString(),
                     current.failure->error() ? current.failure->error() : ErrorPtr(current.failure),
                     QStringLiteral("CustomerListItemCubit"), current.failure->stackTrace());
        }
    });
}

QCoro::Task<> CustomerCubit::loadCustomer(std::optional<ChangedBy> changedBy)
{
    if (!m_repository) {
        emitState(CustomerState::error(missingRepository()));
        co_return;
    }
    // The read lambda captures by reference. This copy lives in the coroutine frame, which
    // outlasts the awaited load.
    const PatientOwnerId id = m_id;
    co_await load(
        CustomerState::loading(), [&] { return m_repository->read(id); },
        entryStateOf<CustomerState, Result<PatientOwnerPtr>>, notFoundAfter(changedBy.has_value()),
        &CustomerState::deleted);
}

void CustomerCubit::start(QCoro::Task<> task)
{
    detach(std::move(task), [](FailurePtr failure) { return CustomerState::error(std::move(failure)); });
}

void CustomerCubit::refresh(const ChangeEvent& event)
{
    switch (event.changeType()) {
    case ChangeType::created:
    // Passing on who made the change lets a "not found" answer end as deleted instead of as an
    // error.
    case ChangeType::updated: start(loadCustomer(event.changedBy())); break;
    case ChangeType::deleted:
        supersedeLoad(); // a read still under way must not bring the customer back
        emitState(CustomerState::deleted());
        break;
    case ChangeType::unknown:
    case ChangeType::streamConnected: break;
    }
}

AnimalCubit::AnimalCubit(TypedAnimalId id, std::shared_ptr<const PatientRepository> repository, QObject* parent)
    : Cubit<AnimalState>(AnimalState::loading(), parent)
    , m_id(std::move(id))
    , m_repository(std::move(repository))
{
}

QCoro::Task<> AnimalCubit::loadAnimal(std::optional<ChangedBy> changedBy)
{
    if (!m_repository) {
        emitState(AnimalState::error(missingRepository()));
        co_return;
    }
    const TypedAnimalId id = m_id;
    co_await load(
        AnimalState::loading(), [&] { return m_repository->read(id); }, entryStateOf<AnimalState, Result<PatientPtr>>,
        notFoundAfter(changedBy.has_value()), &AnimalState::deleted);
}

void AnimalCubit::start(QCoro::Task<> task)
{
    detach(std::move(task), [](FailurePtr failure) { return AnimalState::error(std::move(failure)); });
}

} // namespace movra
