#pragma once

#include "core/components/combo_box/movra_combo_box.h"
#include "core/components/combo_box_domain/patient_combo_box_use_case.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class ChangeStreamBloc;

struct PatientComboBoxParams
{
    std::function<void(const std::optional<PatientComboBoxSelectedOption>&)> onChanged;
    std::optional<PatientComboBoxSelectedOption> initialSelection;
    bool isEnabled = true;
    std::optional<MovraFormValidator> validator;
    std::optional<MovraAlertOptions> alert;
    std::shared_ptr<const PatientOwnerRepository> owners;
    std::shared_ptr<const ElasticSearchRepository> search;
    std::shared_ptr<const PatientRepository> patients;
    // Opens the customer dialog without its secondary action: the created customer, if any.
    std::function<QCoro::Task<std::optional<PatientOwnerId>>()> addOwner;
    // Opens the animal dialog for a customer: the created animals.
    std::function<QCoro::Task<QList<TypedAnimalId>>(PatientOwnerId)> addAnimal;
    // The application's change stream; none: changes are not followed.
    ChangeStreamBloc* changeStream = nullptr;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Chooses the patient of a case or order from the customers and their animals; can add an
// animal to a listed customer, or a customer and then an animal, and selects what was created.
class PatientComboBox : public QWidget
{
    Q_OBJECT
public:
    using Inner = MovraComboBox<PatientOwnerPtr, PatientPtr>;

    explicit PatientComboBox(PatientComboBoxParams params, QWidget* parent = nullptr);
    ~PatientComboBox() override;

    GetNewPatientCubit& cubit() const { return *m_cubit; }
    Inner* comboBox() const { return m_combo; }

    // The two creation flows, as the option and footer entries start them.
    QCoro::Task<> addAnimalFor(PatientOwnerId owner);
    QCoro::Task<> addOwnerAndAnimal();

private:
    Inner::Params comboParams(const GetNewPatientState& state);
    void onState(const GetNewPatientState& previous, const GetNewPatientState& current);

    PatientComboBoxParams m_params;
    GetNewPatientCubit* m_cubit = nullptr;
    std::shared_ptr<PatientComboBoxUseCase> m_useCase;
    Inner* m_combo = nullptr;
};

} // namespace movra
