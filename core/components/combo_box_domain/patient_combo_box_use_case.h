#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/combo_box/movra_combo_box_types.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

#include <memory>

namespace movra {

using PatientComboBoxOption = MovraComboBoxOption<PatientPtr>;
using PatientComboBoxSelectedOption = MovraComboBoxSelectedOption<PatientOwnerPtr, PatientPtr>;
using PatientComboBoxGroup = MovraComboBoxOptionParent<PatientOwnerPtr, PatientPtr>;

PatientComboBoxOption patientComboBoxOption(const PatientPtr& patient);
PatientComboBoxSelectedOption patientComboBoxSelectedOption(const PatientPtr& patient, const PatientOwnerPtr& owner);

// Pages of customers, each heading its animals: all customers, or those the backend's search
// finds. A failed owner read fails the page; an owner whose animals cannot all be read is
// left out of it.
class PatientComboBoxUseCase final : public MovraComboBoxUseCase<PatientOwnerPtr, PatientPtr>
{
public:
    using Groups = QList<PatientComboBoxGroup>;

    PatientComboBoxUseCase(std::shared_ptr<const PatientOwnerRepository> owners,
                           std::shared_ptr<const ElasticSearchRepository> search,
                           std::shared_ptr<const PatientRepository> patients);

    QCoro::Task<Result<Groups>> get(int limit, int page) override;
    QCoro::Task<Result<Groups>> search(int limit, int page, QString query) override;
    // Not used by the combo box.
    QCoro::Task<Result<PaginatedData<PatientComboBoxGroup>>> getPageForElement(PatientComboBoxGroup element,
                                                                               int limit) override;

private:
    static QCoro::Task<Result<Groups>> ownersWithPatients(std::shared_ptr<const PatientOwnerRepository> owners,
                                                          std::shared_ptr<const PatientRepository> patients,
                                                          Result<PatientOwnerPage> ids);

    std::shared_ptr<const PatientOwnerRepository> m_owners;
    std::shared_ptr<const ElasticSearchRepository> m_search;
    std::shared_ptr<const PatientRepository> m_patients;
};

struct GetNewPatientState : KivoCubitBaseState
{
    std::optional<PatientComboBoxSelectedOption> selectedPatient;

    bool operator==(const GetNewPatientState& other) const
    {
        return KivoCubitBaseState::operator==(other) && selectedPatient == other.selectedPatient;
    }
};

// Holds the patient the patient combo box is given: from outside, or read after an animal was
// created from it, and read again when the change stream announces a change of that patient.
class GetNewPatientCubit final : public KivoCubitBase<GetNewPatientState>
{
public:
    GetNewPatientCubit(std::shared_ptr<const PatientOwnerRepository> owners,
                       std::shared_ptr<const PatientRepository> patients, QObject* parent = nullptr);

    void setSelectedPatient(std::optional<PatientComboBoxSelectedOption> option);
    // Reads the patient and its owner; none clears the selection. A failure keeps the selection.
    QCoro::Task<> loadPatient(std::optional<TypedAnimalId> id);
    // A created or updated held patient is read again; everything else is ignored.
    QCoro::Task<> onChangeEvent(const ChangeEvent& event);

private:
    std::shared_ptr<const PatientOwnerRepository> m_owners;
    std::shared_ptr<const PatientRepository> m_patients;
};

} // namespace movra
