/*
 * Turns the dialog's values into a form state and then changes that state step by step. Each
 * update method copies the current state, sets one field and emits the copy, while selectSpecies()
 * and reset() change several fields in one emission. Listeners therefore do not see a newly
 * selected species beside the old breed.
 */
#include "core/components/features/animal_edit/animal_kind_form_cubit.h"

namespace movra {

AnimalSpeciesFormState AnimalSpeciesFormValues::toState() const
{
    AnimalSpeciesFormState s;
    if (speciesReference) {
        // The lookup gives the state the full entry with its breeds and genders. A reference that
        // the list lacks leaves the species unset.
        for (const AnimalSpecies& entry : animalSpecies) {
            if (entry.reference == *speciesReference) {
                s.species = entry;
                break;
            }
        }
    }
    // An unset reference (empty or nil identifier) is no choice, so the required checks hold.
    if (breedReference && !breedReference->id().isEmptyUuid()) {
        // Taken as given, without checking that the species lists this breed.
        s.breed = breedReference;
    }
    s.breedType = breedType;
    if (genderReference && !genderReference->id().isEmptyUuid()) {
        s.gender = genderReference;
    }
    s.singleAnimalBirthday = birthday;
    // From here on a flag that was never set looks the same as false.
    s.isFoodAnimal = isFoodAnimal.value_or(false);
    s.isBirthdayKnown = isBirthdayEstimated.value_or(false);
    s.animalSpecies = animalSpecies;
    s.pimsSpeciesName = pimsSpecies;
    s.pimsBreedName = pimsBreed;
    return s;
}

AnimalSpeciesFormCubit::AnimalSpeciesFormCubit(AnimalSpeciesFormState initial, QObject* parent)
    : Cubit<AnimalSpeciesFormState>(std::move(initial), parent)
{
}

// Clears breed, gender and flag even when the same species is picked again. Breed type and
// birthday stay.
void AnimalSpeciesFormCubit::selectSpecies(const std::optional<AnimalSpecies>& species)
{
    AnimalSpeciesFormState next = state();
    next.species = species;
    next.breed.reset();
    next.gender.reset();
    next.isFoodAnimal = false;
    emitState(std::move(next));
}

void AnimalSpeciesFormCubit::updateBreed(const std::optional<AnimalBreedReference>& breed)
{
    AnimalSpeciesFormState next = state();
    next.breed = breed;
    emitState(std::move(next));
}

void AnimalSpeciesFormCubit::updateBreedType(AnimalBreedType breedType)
{
    AnimalSpeciesFormState next = state();
    next.breedType = breedType;
    emitState(std::move(next));
}

void AnimalSpeciesFormCubit::updateGender(const std::optional<AnimalGenderReference>& gender)
{
    AnimalSpeciesFormState next = state();
    next.gender = gender;
    emitState(std::move(next));
}

// An emptied field is stored as an empty string, not as an absent value, so readers must handle
// both.
void AnimalSpeciesFormCubit::updateSingleAnimalBirthday(const QString& birthday)
{
    AnimalSpeciesFormState next = state();
    next.singleAnimalBirthday = birthday;
    emitState(std::move(next));
}

void AnimalSpeciesFormCubit::updateIsFoodAnimal(bool isFoodAnimal)
{
    AnimalSpeciesFormState next = state();
    next.isFoodAnimal = isFoodAnimal;
    emitState(std::move(next));
}

void AnimalSpeciesFormCubit::updateIsBirthdayKnown(bool isBirthdayKnown)
{
    AnimalSpeciesFormState next = state();
    next.isBirthdayKnown = isBirthdayKnown;
    emitState(std::move(next));
}

// Keeps the species list and the practice system's names, so the species box can still offer its
// options.
void AnimalSpeciesFormCubit::reset()
{
    AnimalSpeciesFormState next = state();
    next.species.reset();
    next.breed.reset();
    next.breedType.reset();
    next.gender.reset();
    next.singleAnimalBirthday.reset();
    next.isFoodAnimal = false;
    emitState(std::move(next));
}

void AnimalSpeciesFormCubit::restart(const AnimalSpeciesFormState& next)
{
    emitState(next);
}

} // namespace movra
