#include "core/components/features/customers/customer_cubits.h"

#include "core/common/logging/log.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

FailurePtr missingRepository()
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: no repository"));
}

} // namespace

CustomerCubit::CustomerCubit(PatientOwnerId id, std::shared_ptr<const PatientOwnerRepository> repository,
                             QObject* parent)
    : Cubit<CustomerState>(CustomerState::loading(), parent)
    , m_id(std::move(id))
    , m_repository(std::move(repository))
{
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
    if (isClosed()) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    emitState(CustomerState::loading());
    if (!m_repository) {
        emitState(CustomerState::error(missingRepository()));
        co_return;
    }
    const PatientOwnerId id = m_id;
    Result<PatientOwnerPtr> result = Result<PatientOwnerPtr>::failure(missingRepository());
    try {
        result = co_await guard([&] { return m_repository->read(id); });
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    if (result.isSuccess() && result.data()) {
        emitState(CustomerState::loaded(result.data()));
        co_return;
    }
    const FailurePtr failure = result.isSuccess() ? missingRepository() : result.failure();
    if (changedBy && std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(failure)) {
        emitState(CustomerState::deleted());
    } else {
        emitState(CustomerState::error(failure));
    }
}

void CustomerCubit::refresh(const ChangeEvent& event)
{
    switch (event.changeType()) {
    case ChangeType::created:
    case ChangeType::updated: loadCustomer(event.changedBy()); break;
    case ChangeType::deleted:
        ++m_generation; // a read still under way must not bring the customer back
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

QCoro::Task<> AnimalCubit::loadAnimal()
{
    if (isClosed()) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    emitState(AnimalState::loading());
    if (!m_repository) {
        emitState(AnimalState::error(missingRepository()));
        co_return;
    }
    const TypedAnimalId id = m_id;
    Result<PatientPtr> result = Result<PatientPtr>::failure(missingRepository());
    try {
        result = co_await guard([&] { return m_repository->read(id); });
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    if (result.isSuccess() && result.data()) {
        emitState(AnimalState::loaded(result.data()));
    } else {
        emitState(AnimalState::error(result.isSuccess() ? missingRepository() : result.failure()));
    }
}

} // namespace movra
