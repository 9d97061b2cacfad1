#pragma once

#include "core/bloc/state_holder.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// What the species section shows; it mirrors the dialog's values for its inputs.
struct AnimalSpeciesFormState
{
    std::optional<AnimalSpecies> species;
    std::optional<AnimalBreedReference> breed;
    std::optional<AnimalBreedType> breedType;
    std::optional<AnimalGenderReference> gender;
    std::optional<QString> singleAnimalBirthday;
    bool isFoodAnimal = false;
    bool isBirthdayKnown = false; // the "Estimate" check box
    QList<AnimalSpecies> animalSpecies;
    std::optional<QString> pimsSpeciesName;
    std::optional<QString> pimsBreedName;

    bool operator==(const AnimalSpeciesFormState&) const = default;
};

// The values the dialog hands to the species section.
struct AnimalSpeciesFormValues
{
    bool isPopulation = false;
    std::optional<AnimalSpeciesReference> speciesReference;
    std::optional<AnimalBreedReference> breedReference;
    std::optional<AnimalBreedType> breedType;
    std::optional<AnimalGenderReference> genderReference;
    std::optional<QString> birthday;
    std::optional<bool> isFoodAnimal;
    std::optional<bool> isBirthdayEstimated;
    QList<AnimalSpecies> animalSpecies;
    std::optional<QString> pimsSpecies;
    std::optional<QString> pimsBreed;

    // The section's first state: the species looked up in the list, an unset breed dropped.
    AnimalSpeciesFormState toState() const;
};

class AnimalSpeciesFormCubit : public Cubit<AnimalSpeciesFormState>
{
public:
    explicit AnimalSpeciesFormCubit(AnimalSpeciesFormState initial, QObject* parent = nullptr);

    // Another species clears breed, sex and the food-animal flag.
    void selectSpecies(const std::optional<AnimalSpecies>& species);
    void updateBreed(const std::optional<AnimalBreedReference>& breed);
    void updateBreedType(AnimalBreedType breedType);
    void updateGender(const std::optional<AnimalGenderReference>& gender);
    void updateSingleAnimalBirthday(const QString& birthday);
    void updateIsFoodAnimal(bool isFoodAnimal);
    void updateIsBirthdayKnown(bool isBirthdayKnown);
    void reset();
    // The dialog built the section again: start from its values.
    void restart(const AnimalSpeciesFormState& state);
};

} // namespace movra
