/*
 * Gives the animal dialog's tests one set of scripted repositories and two sample species. The
 * Fakes constructor scripts the reads and the saves, so a test overrides only the calls it is
 * about. The cubit works on the same fake objects through repositories(), which is why a save
 * scripted after the cubit exists still takes effect, and why created(), updated() and readIds()
 * can report what it sent. dog() and cow() build a fresh value on each call, so a test may change
 * its copy freely.
 */
#pragma once

// What the animal dialog's tests share: its repositories, scripted on the shared fakes, and sample species.

#include "core/components/features/animal_edit/edit_animal_cubit.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "tulm_api/failures/unknown_failure.h"

#include <memory>

namespace movra::testing_animal_edit {

inline FailurePtr failure(const QString& text = QStringLiteral("backend down"))
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, text);
}

using FakeSpecies = testing::FakeReferenceList<AnimalSpecies, AnimalSpeciesRepository>;
using FakeCoatTypes = testing::FakeReferenceList<AnimalCoatOfHairReference, AnimalCoatOfHairRepository>;
using FakeFeatureTypes = testing::FakeReferenceList<IdentificationFeatureType, IdentificationFeatureTypeRepository>;

// The repositories of the animal dialog: empty reference lists, the owner Ada Lovelace, and a
// patient store that accepts every save; a test scripts what differs.
struct Fakes
{
    std::shared_ptr<FakeSpecies> species = std::make_shared<FakeSpecies>();
    std::shared_ptr<FakeCoatTypes> coatTypes = std::make_shared<FakeCoatTypes>();
    std::shared_ptr<FakeFeatureTypes> featureTypes = std::make_shared<FakeFeatureTypes>();
    std::shared_ptr<testing::FakePatientRepository> patients = std::make_shared<testing::FakePatientRepository>();
    std::shared_ptr<testing::FakePatientOwnerRepository> owners =
        std::make_shared<testing::FakePatientOwnerRepository>();

    Fakes()
    {
        species->onReadAll.returns({});
        coatTypes->onReadAll.returns({});
        featureTypes->onReadAll.returns({});
        owners->onRead.returns(PatientOwner::build({.isPerson = true,
                                                    .id = PatientOwnerId(QStringLiteral("owner-1")),
                                                    .firstName = QStringLiteral("Ada"),
                                                    .lastName = QStringLiteral("Lovelace")}));
        patients->onRead.returns(nullptr);
        savesFail(nullptr);
    }

    // Every create and update fails with `error`, or succeeds again once it is null.
    void savesFail(const FailurePtr& error)
    {
        // A null pointer means no failure, so one call with an error and a later one with null
        // lead the same cubit through a failed save and a successful retry.
        if (error) {
            patients->onCreate.fails(error);
            patients->onUpdate.fails(error);
            return;
        }
        patients->onCreate.returns(PatientId(QStringLiteral("new-patient")));
        // Answers with the id of the patient it was given, so a test can tell that an update went
        // out under the loaded id. It dereferences the patient, which must not be null.
        patients->onUpdate.answersWith([](const PatientPtr& p) { return Result<PatientId>::success(p->id()); });
    }
    QList<PatientPtr> created() const { return patients->onCreate.argumentList<0>(); }
    // Refused attempts count too: a failed save followed by a retry leaves two entries, the retry
    // last.
    QList<PatientPtr> updated() const { return patients->onUpdate.argumentList<0>(); }
    QList<TypedAnimalId> readIds() const { return patients->onRead.argumentList<0>(); }

    EditAnimalRepositories repositories() const
    {
        return EditAnimalRepositories{species, coatTypes, featureTypes, patients, owners};
    }
};

inline AnimalSpecies dog()
{
    AnimalSpecies s;
    s.reference = AnimalSpeciesReference(QStringLiteral("species-dog"));
    // Listed z before a, and m before f below, so a test can tell a sorted list from one merely
    // passed through.
    s.breedReferences = {AnimalBreedReference(QStringLiteral("breed-z")),
                         AnimalBreedReference(QStringLiteral("breed-a"))};
    s.genderReferences = {AnimalGenderReference(QStringLiteral("gender-m")),
                          AnimalGenderReference(QStringLiteral("gender-f"))};
    s.isFoodProducingVisible = false;
    return s;
}

inline AnimalSpecies cow()
{
    AnimalSpecies s;
    s.reference = AnimalSpeciesReference(QStringLiteral("species-cow"));
    s.breedReferences = {AnimalBreedReference(QStringLiteral("breed-holstein"))};
    s.genderReferences = {AnimalGenderReference(QStringLiteral("gender-f"))};
    s.isFoodProducingVisible = true;
    return s;
}

} // namespace movra::testing_animal_edit
