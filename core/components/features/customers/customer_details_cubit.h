#pragma once

#include "core/bloc/state_holder.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "tulm_api/failures/failure.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class PatientOwnerRepository;
class PatientRepository;

// One customer with all of the customer's animals. `activeId` is the value of the active
// identifier: the customer's own, or one of an animal's (or any value the address named).
struct CustomerDetailsState
{
    QString activeId;
    PatientOwnerPtr patientOwner;
    std::optional<QList<PatientPtr>> patients;
    FailurePtr failure;
    bool isLoading = true;
    std::optional<ChangedBy> deletedBy;

    // The animal whose identifier has the active value, else null.
    PatientPtr activePatient() const;
    // The animal shown in the header: the active one, else the first, else null.
    PatientPtr headerPatient() const;
    bool isCustomerActive() const { return !activePatient(); }

    bool operator==(const CustomerDetailsState& other) const;
};

// Reads a customer and then all of the customer's animals (in parallel) and reloads them on
// change events. Earlier data stays in the state while a reload runs or after it failed. A
// newer load supersedes an older one, so a stale answer never overwrites a fresh one.
class CustomerDetailsCubit : public Cubit<CustomerDetailsState>
{
public:
    CustomerDetailsCubit(PatientOwnerId patientOwnerId, std::shared_ptr<const PatientOwnerRepository> owners,
                         std::shared_ptr<const PatientRepository> patients, QObject* parent = nullptr);

    const PatientOwnerId& patientOwnerId() const { return m_id; }

    QCoro::Task<> loadCustomerDetails(std::optional<QString> activeId = std::nullopt,
                                      std::optional<ChangedBy> changedBy = std::nullopt);
    void changeActiveId(const QString& id);
    void refresh(const ChangeEvent& event);
    // Runs a load nobody awaits (the page's reads): an exception it ends with is logged and shown
    // as the failure.
    void start(QCoro::Task<> task);

private:
    PatientOwnerId m_id;
    std::shared_ptr<const PatientOwnerRepository> m_owners;
    std::shared_ptr<const PatientRepository> m_patients;
};

// Whether a change event concerns the details page of `state`: any user's event, an event
// of the shown customer, or an update of one of the shown animals.
bool concernsCustomerDetails(const ChangeEvent& event, const PatientOwnerId& patientOwnerId,
                             const CustomerDetailsState& state);

} // namespace movra
