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
    if (!patients) {
        return nullptr;
    }
    for (const PatientPtr& patient : *patients) {
        if (patient && patient->id().value() == activeId) {
            return patient;
        }
    }
    return nullptr;
}

PatientPtr CustomerDetailsState::headerPatient() const
{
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

QCoro::Task<> CustomerDetailsCubit::loadCustomerDetails(std::optional<QString> activeId,
                                                        std::optional<ChangedBy> changedBy)
{
    if (isClosed()) {
        co_return;
    }
    const quint64 generation = ++m_generation;
    CustomerDetailsState loading = state();
    loading.isLoading = true;
    if (activeId) {
        loading.activeId = *activeId;
    }
    emitState(loading);

    if (!m_owners || !m_patients) {
        CustomerDetailsState failed = state();
        failed.failure = missingRepository();
        emitState(failed);
        co_return;
    }
    const PatientOwnerId id = m_id;
    Result<PatientOwnerPtr> result = Result<PatientOwnerPtr>::failure(missingRepository());
    try {
        result = co_await guard([&] { return m_owners->read(id); });
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    if (result.isFailure() || !result.data()) {
        const FailurePtr failure = result.isFailure() ? result.failure() : missingRepository();
        // The earlier customer and animals stay; the load counts as unfinished.
        CustomerDetailsState failed = state();
        if (changedBy && std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(failure)) {
            failed.deletedBy = changedBy;
        } else {
            failed.failure = failure;
        }
        emitState(failed);
        co_return;
    }
    co_await loadPatients(result.data(), generation);
}

QCoro::Task<> CustomerDetailsCubit::loadPatients(PatientOwnerPtr owner, quint64 generation)
{
    CustomerDetailsState loading = state();
    loading.isLoading = true;
    emitState(loading);

    // All reads start at once; the answers are then taken in the order of the list.
    const QList<TypedAnimalId> ids = owner->animalIds();
    std::vector<QCoro::Task<Result<PatientPtr>>> reads;
    reads.reserve(size_t(ids.size()));
    for (const TypedAnimalId& animalId : ids) {
        reads.push_back(owned([&] { return m_patients->read(animalId); }));
    }
    std::vector<Result<PatientPtr>> answers;
    answers.reserve(reads.size());
    try {
        for (auto& read : reads) {
            answers.push_back(co_await guard(std::move(read)));
        }
    } catch (const OperationCancelled&) {
        co_return;
    }
    if (generation != m_generation) {
        co_return;
    }
    QList<PatientPtr> patients;
    for (const Result<PatientPtr>& answer : answers) {
        if (answer.isFailure() || !answer.data()) {
            const FailurePtr failure = answer.isFailure() ? answer.failure() : missingRepository();
            logError(QStringLiteral("Could not load Patient"), ErrorPtr(failure),
                     QStringLiteral("CustomerDetailsCubit"));
            CustomerDetailsState failed = state();
            failed.failure = failure;
            emitState(failed);
            co_return;
        }
        patients.append(answer.data());
    }
    CustomerDetailsState loaded;
    loaded.activeId = state().activeId;
    loaded.patientOwner = std::move(owner);
    loaded.patients = std::move(patients);
    loaded.isLoading = false;
    emitState(loaded);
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
    case ChangeType::updated: loadCustomerDetails(std::nullopt, event.changedBy()); break;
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
    if (ChangeEventFilter::ofType<PatientOwnerId>().matches(event)) {
        return ChangeEventFilter::forId(patientOwnerId).matches(event);
    }
    if (!state.patients || !ChangeEventFilter::ofType<TypedAnimalId>().withChange(ChangeType::updated).matches(event)) {
        return false;
    }
    return std::ranges::any_of(*state.patients, [&event](const PatientPtr& patient) {
        return patient && ChangeEventFilter::forId(patient->id()).matches(event);
    });
}

} // namespace movra
