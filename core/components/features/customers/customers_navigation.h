#pragma once

#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class ElasticSearchRepository;
class PatientOwnerRepository;
class PatientRepository;

// What the customer pages do outside themselves. The shell maps each to a route; results of
// the dialogs are not needed (changes come back through the change stream). Any may be empty.
struct CustomersNavigation
{
    // The details page of a customer, with the animal (or the customer) to make active,
    // replacing the current location.
    std::function<void(const PatientOwnerId& patientOwnerId, const std::optional<UniqueId>& activeId)>
        openCustomerDetails;
    // The customer dialog: edit the given customer, or create one without.
    std::function<void(const std::optional<PatientOwnerId>& patientOwnerId)> editCustomer;
    // The animal dialog for a customer: edit the given animal, or create one without; with
    // `shouldAddWeight` it opens at a new weighing.
    std::function<void(const PatientOwnerId& patientOwnerId, const std::optional<TypedAnimalId>& animalId,
                       bool shouldAddWeight)>
        editAnimal;
    // Leave the details page.
    std::function<void()> leave;
    // The treatments of the active animal (built anew for each animal).
    std::function<QWidget*(const PatientOwnerPtr& patientOwner, const PatientPtr& patient, QWidget* parent)>
        treatmentsPage;
};

// What the customer pages read. The change stream may be null: then nothing is re-read.
struct CustomersDependencies
{
    std::shared_ptr<const PatientOwnerRepository> patientOwners;
    std::shared_ptr<const PatientRepository> patients;
    std::shared_ptr<const ElasticSearchRepository> search;
    StateHolder<ChangeStreamState>* changeStream = nullptr;

    // From what is provided at or above `context` (the repositories and the ChangeStreamBloc).
    static CustomersDependencies fromProvided(const QWidget* context);
};

} // namespace movra
