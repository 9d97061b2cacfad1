#pragma once

#include "core/bloc/state_holder.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "tulm_api/failures/failure.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class PatientOwnerRepository;
class PatientRepository;

// What one customer entry shows: loading, the customer as read, the failed read, or that the
// customer is gone. Equal by kind and value.
struct CustomerState
{
    enum class Kind { loading, loaded, error, deleted };

    Kind kind = Kind::loading;
    PatientOwnerPtr patientOwner; // loaded only
    FailurePtr failure;           // error only

    static CustomerState loading() { return {}; }
    static CustomerState loaded(PatientOwnerPtr owner) { return {Kind::loaded, std::move(owner), nullptr}; }
    static CustomerState error(FailurePtr failure) { return {Kind::error, nullptr, std::move(failure)}; }
    static CustomerState deleted() { return {Kind::deleted, nullptr, nullptr}; }

    bool operator==(const CustomerState& other) const
    {
        return kind == other.kind && patientOwner == other.patientOwner && sameFailure(failure, other.failure);
    }
};

// Reads one customer of the customer list and follows its change events. A newer read
// supersedes an older one, and a deletion ends every read still under way, so a late answer
// never brings a deleted customer back.
class CustomerCubit : public Cubit<CustomerState>
{
public:
    CustomerCubit(PatientOwnerId id, std::shared_ptr<const PatientOwnerRepository> repository,
                  QObject* parent = nullptr);

    const PatientOwnerId& patientOwnerId() const { return m_id; }

    // `changedBy` is given when the read follows a change event: only then does "not found"
    // mean that the customer was deleted.
    QCoro::Task<> loadCustomer(std::optional<ChangedBy> changedBy = std::nullopt);
    void refresh(const ChangeEvent& event);
    // Runs a load nobody awaits (the entry's own reads): an exception it ends with is logged and
    // shown as the failed entry.
    void start(QCoro::Task<> task);

private:
    PatientOwnerId m_id;
    std::shared_ptr<const PatientOwnerRepository> m_repository;
};

// What one animal of a customer entry shows: loading, the animal as read, the failed read, or
// that the animal is gone (a re-read after its change event found nothing).
struct AnimalState
{
    enum class Kind { loading, loaded, error, deleted };

    Kind kind = Kind::loading;
    PatientPtr patient;
    FailurePtr failure;

    static AnimalState loading() { return {}; }
    static AnimalState loaded(PatientPtr patient) { return {Kind::loaded, std::move(patient), nullptr}; }
    static AnimalState error(FailurePtr failure) { return {Kind::error, nullptr, std::move(failure)}; }
    static AnimalState deleted() { return {Kind::deleted, nullptr, nullptr}; }

    bool operator==(const AnimalState& other) const
    {
        return kind == other.kind && patient == other.patient && sameFailure(failure, other.failure);
    }
};

// Reads one animal of a customer entry; a newer read supersedes an older one.
class AnimalCubit : public Cubit<AnimalState>
{
public:
    AnimalCubit(TypedAnimalId id, std::shared_ptr<const PatientRepository> repository, QObject* parent = nullptr);

    const TypedAnimalId& animalId() const { return m_id; }
    // `changedBy` is given when the read follows a change event of the animal: only then does "not
    // found" mean that the animal was deleted.
    QCoro::Task<> loadAnimal(std::optional<ChangedBy> changedBy = std::nullopt);
    // As CustomerCubit::start.
    void start(QCoro::Task<> task);

private:
    TypedAnimalId m_id;
    std::shared_ptr<const PatientRepository> m_repository;
};

} // namespace movra
