#pragma once

#include "core/components/features/animal_edit/animal_weight_field.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "tulm_api/failures/failure.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

namespace animal_type {
// "Individual animal" or "Animal population".
QString name(AnimalType type);
} // namespace animal_type

// Everything the animal dialog shows and saves. Optional fields may be cleared; `weights` holds
// the rows as edited (empty rows included) and is nothing after a switch of the kind.
struct EditAnimalState
{
    bool isEditing = false;
    AnimalType animalType = AnimalType::single;
    QString name;
    std::optional<AnimalSpeciesReference> speciesReference;
    std::optional<AnimalBreedReference> breedReference;
    std::optional<AnimalBreedType> breedType;
    std::optional<bool> isFoodAnimal;
    QList<IdentificationFeature> identificationFeatures; // only features with a number
    QString medicalNotes;
    QString officialName;
    QString lineageName;
    std::optional<QString> birthday; // in the catalogue's date pattern
    std::optional<bool> isBirthdayEstimated;
    std::optional<QList<AnimalWeightField>> weights;
    std::optional<AnimalCoatOfHairReference> coatOfHairReference;
    QString hairColor;
    std::optional<double> averageWeight; // kilograms per animal of a population
    std::optional<AnimalGenderReference> genderReference;
    std::optional<QString> stablingDate; // kept from the population, not edited
    bool isLoading = true;
    FailurePtr error; // the patient could not be read
    QList<AnimalSpecies> animalSpecies;
    QList<AnimalCoatOfHairReference> animalCoatOfHairList;
    QList<IdentificationFeatureType> identificationFeatureTypeList; // types for single animals
    bool shouldAddWeight = false;
    PatientOwnerPtr patientOwner;
    std::optional<QString> pimsSpecies;
    std::optional<QString> pimsBreed;
    std::optional<AnimalGenderReference> pimsGenderReference;

    bool isPopulation() const { return animalType == AnimalType::liveStock; }

    bool operator==(const EditAnimalState& other) const;
};

} // namespace movra
