/*
 * Builds patients from one flat set of arguments, gives the display texts of the breed types and
 * prints a patient in short form. The isAnimal flag decides which class build creates, and the
 * result is shared as a pointer to const, so a change means building a new patient.
 */
#include "core/repositories/patient/domain/patient.h"

#include "kivo_localization/l10n.h"

#include <ostream>

namespace movra {

namespace animal_breed_type {

QString translationKey(AnimalBreedType value)
{
    // Null when no localization is available; the key itself is then returned as the text, so
    // callers still get something readable.
    const L10nInternal* texts = L10n::currentOrNull();
    switch (value) {
    case AnimalBreedType::pureBreed:
        return texts ? texts->common_animal_breed_type_pure() : QStringLiteral("common_animal_breed_type_pure");
    case AnimalBreedType::mixedBreed:
        return texts ? texts->common_animal_breed_type_mixed() : QStringLiteral("common_animal_breed_type_mixed");
    case AnimalBreedType::unknownBreed:
        return texts ? texts->common_animal_breed_type_unknown() : QStringLiteral("common_animal_breed_type_unknown");
    // Leaves the switch for the empty string below; listing it keeps the switch complete without a
    // default.
    case AnimalBreedType::unspecified: break;
    }
    return QString();
}

QList<AnimalBreedType> selectableEntries()
{
    return {AnimalBreedType::pureBreed, AnimalBreedType::mixedBreed, AnimalBreedType::unknownBreed};
}

} // namespace animal_breed_type

PatientPtr Patient::build(PatientBuildArguments arguments, DateTime now)
{
    PatientFields fields{std::move(arguments.id),
                         std::move(arguments.patientOwnerId),
                         std::move(arguments.name),
                         std::move(arguments.speciesReference),
                         std::move(arguments.breedReference),
                         arguments.breedType,
                         arguments.isFoodAnimal,
                         std::move(arguments.identificationFeatures),
                         std::move(arguments.medicalNotes)};
    // Arguments that belong to a single animal, such as weights or birthday, are dropped here
    // without an error. In the same way an animal ignores averageWeight and stablingDate.
    if (!arguments.isAnimal)
        return std::make_shared<const LiveStock>(std::move(fields),
                                                 LiveStockFields{arguments.averageWeight, arguments.stablingDate});
    AnimalFields animal;
    animal.officialName = std::move(arguments.officialName);
    animal.lineageName = std::move(arguments.lineageName);
    // An animal without a birthday gets the moment of the build, and isBirthdayEstimated is not
    // changed by that. Passing a fixed now makes the result repeatable.
    animal.birthday = arguments.birthday.value_or(now);
    animal.isBirthdayEstimated = arguments.isBirthdayEstimated;
    animal.weights = std::move(arguments.weights);
    // The entity's field is not optional, so a missing choice becomes the nil UUID; the gender
    // below follows the same rule.
    animal.coatOfHairReference = arguments.coatOfHairReference.value_or(AnimalCoatOfHairReference(UniqueId::nilUuid()));
    animal.hairColor = std::move(arguments.hairColor);
    animal.genderReference = arguments.genderReference.value_or(AnimalGenderReference(UniqueId::nilUuid()));
    animal.pimsSpecies = std::move(arguments.pimsSpecies);
    animal.pimsBreed = std::move(arguments.pimsBreed);
    animal.pimsGenderReference = std::move(arguments.pimsGenderReference);
    return std::make_shared<const Animal>(std::move(fields), std::move(animal));
}

std::ostream& operator<<(std::ostream& out, const Patient& patient)
{
    // Prints class, id and name only, so two unequal patients can look the same in the output.
    return out << (patient.isLivestock() ? "LiveStock(" : "Animal(") << patient.id().value().toStdString() << ", "
               << patient.name().toStdString() << ")";
}

} // namespace movra
