#pragma once

#include "core/bloc/state_holder.h"
#include "core/components/features/animal_edit/edit_animal_state.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "tulm_api/result/result.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// What the animal dialog reads and writes through.
struct EditAnimalRepositories
{
    std::shared_ptr<const AnimalSpeciesRepository> species;
    std::shared_ptr<const AnimalCoatOfHairRepository> coatOfHair;
    std::shared_ptr<const IdentificationFeatureTypeRepository> identificationFeatureTypes;
    std::shared_ptr<const PatientRepository> patients;
    std::shared_ptr<const PatientOwnerRepository> patientOwners;
};

// The state holder of the animal dialog: loads the reference lists, the owner and (when editing)
// the patient, keeps every edit, and creates or updates the patient. It shows no failure of its
// own except a patient that cannot be read; the view shows failed saves.
class EditAnimalCubit : public Cubit<EditAnimalState>
{
public:
    // `today` gives the day of a new weight row; the local date when empty.
    EditAnimalCubit(EditAnimalRepositories repositories, PatientOwnerId patientOwnerId,
                    std::optional<TypedAnimalId> animalId, bool shouldAddWeight, std::function<QDate()> today = {},
                    QObject* parent = nullptr);

    QCoro::Task<> initialize();
    QCoro::Task<Result<PatientId>> createPatient();
    QCoro::Task<Result<PatientId>> updatePatient();
    // Whether the user changed anything since loading; an untouched empty weight row is no change.
    bool hasDataChanged() const;

    void switchToSingleAnimal();
    void switchToPopulation();

    void updateName(const std::optional<QString>& name);
    void updateAnimalOfficialName(const std::optional<QString>& name);
    void updateAnimalLineageName(const std::optional<QString>& name);
    void updateSpeciesReference(const std::optional<AnimalSpeciesReference>& reference);
    void updateBreedReference(const std::optional<AnimalBreedReference>& reference);
    void updateBreedType(const std::optional<AnimalBreedType>& breedType);
    void updateIsFoodAnimal(const std::optional<bool>& isFoodAnimal);
    void updateAnimalBirthday(const std::optional<QString>& birthday);
    void updateAnimalIsBirthdayEstimated(const std::optional<bool>& isEstimated);
    void updateGenderReference(const std::optional<AnimalGenderReference>& reference);
    void updateAnimalWeights(const QList<AnimalWeightField>& rows);
    void updateLiveStockAverageWeight(const std::optional<double>& weight);
    void updateAnimalCoatOfHairType(const std::optional<AnimalCoatOfHairReference>& reference);
    void updateAnimalHairColor(const std::optional<QString>& color);
    void updateIdentificationFeatures(const QList<IdentificationFeature>& features);
    void updateMedicalNotes(const std::optional<QString>& notes);

    const std::optional<TypedAnimalId>& animalId() const { return m_animalId; }
    const std::optional<EditAnimalState>& initialState() const { return m_initialState; }

private:
    QCoro::Task<> readForm(LoadRun run);
    QCoro::Task<> loadCoatTypes();
    QCoro::Task<> loadIdentificationTypes();
    QCoro::Task<> loadSpecies();
    QCoro::Task<Result<PatientId>> save(bool isCreate);
    PatientPtr buildPatient(bool isCreate) const;
    AnimalWeightField defaultWeightRow() const;
    void recordAndEmit(EditAnimalState state);
    void switchTo(AnimalType type);
    template<class F>
    void change(F&& apply)
    {
        EditAnimalState next = state();
        apply(next);
        emitState(std::move(next));
    }

    EditAnimalRepositories m_repositories;
    PatientOwnerId m_patientOwnerId;
    std::optional<TypedAnimalId> m_animalId;
    std::function<QDate()> m_today;
    std::optional<EditAnimalState> m_initialState;
    QList<AnimalWeight> m_storedWeights; // as read, for the rows the user leaves unchanged
};

} // namespace movra
