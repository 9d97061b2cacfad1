/*
 * Stands in for the repositories behind the animal edit dialog, so its tests run without a
 * backend. Each fake answers from public fields that a test sets beforehand or changes while a
 * read is waiting, and FakePatients also records the calls it gets. Fakes keeps them in shared
 * pointers and hands the same objects to the code under test, so later changes to a field still
 * take effect. Reads told to wait resume from the Qt event loop, so a test has to keep that loop
 * running.
 */
#pragma once

#include "core/components/features/animal_edit/edit_animal_cubit.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "tulm_api/failures/unknown_failure.h"

#include <chrono>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <memory>
#include <optional>

namespace movra::testing_animal_edit {

// The default failure of the fakes. They share one code, so tests that need to tell failures apart
// can give them different texts.
inline FailurePtr failure(const QString& text = QStringLiteral("backend down"))
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, text);
}

// One fake for the reference repositories that have nothing but readAll() to answer. Base is the
// interface and Entity the type of its list items.
template<class Base, class Entity>
class FakeReferences : public Base
{
public:
    explicit FakeReferences(QList<Entity> list = {}, bool fails = false) : list(std::move(list)), fails(fails) {}
    QCoro::Task<Result<QList<Entity>>> readAll() const override
    {
        // Without this wait the task is already finished when readAll() returns. With it, `fails`
        // and `list` are looked at only after the wait, so a change made in between decides the
        // answer.
        if (answerLater) {
            // Answers from the event loop, as the backend does.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        if (fails) {
            co_return Result<QList<Entity>>::failure(failure());
        }
        co_return Result<QList<Entity>>::success(list);
    }
    QList<Entity> list;
    bool fails;
    bool answerLater = false;
};

using FakeSpecies = FakeReferences<AnimalSpeciesRepository, AnimalSpecies>;
using FakeCoatTypes = FakeReferences<AnimalCoatOfHairRepository, AnimalCoatOfHairReference>;
using FakeFeatureTypes = FakeReferences<IdentificationFeatureTypeRepository, IdentificationFeatureType>;

class FakeOwners : public PatientOwnerRepository
{
public:
    PatientOwnerPtr owner = PatientOwner::build({.isPerson = true, .id = PatientOwnerId(QStringLiteral("owner-1")),
                                                 .firstName = QStringLiteral("Ada"),
                                                 .lastName = QStringLiteral("Lovelace")});
    bool fails = false;

    QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId) const override
    {
        if (fails) {
            co_return Result<PatientOwnerPtr>::failure(failure());
        }
        co_return Result<PatientOwnerPtr>::success(owner);
    }
    // The dialog's tests need only read() to succeed. The other operations fail, so an unexpected
    // call shows up as a failure and does not pass for a saved change.
    QCoro::Task<Result<PatientOwnerId>> create(PatientOwnerPtr) const override
    {
        co_return Result<PatientOwnerId>::failure(failure());
    }
    QCoro::Task<Result<PatientOwnerId>> update(PatientOwnerPtr) const override
    {
        co_return Result<PatientOwnerId>::failure(failure());
    }
    QCoro::Task<Result<PatientOwnerPage>> readAllIds(int, int) const override
    {
        co_return Result<PatientOwnerPage>::failure(failure());
    }
    QCoro::Task<Result<PatientOwnerPage>> findPageForId(PatientOwnerId, int) const override
    {
        co_return Result<PatientOwnerPage>::failure(failure());
    }
    QCoro::Task<Result<void>> remove(PatientOwnerPtr) const override { co_return Result<void>::failure(failure()); }
};

// Answers reads with `patient` (or `readFailure`) and records what is saved. With `holdRead`,
// a read waits until `release()`.
class FakePatients : public PatientRepository
{
public:
    PatientPtr patient;
    FailurePtr readFailure;
    FailurePtr saveFailure;
    // The repository methods are const, so the records have to be mutable. A save is recorded
    // before `saveFailure` is looked at, so refused saves are in these lists too.
    mutable QList<PatientPtr> created;
    mutable QList<PatientPtr> updated;
    mutable QList<TypedAnimalId> readIds;
    bool holdRead = false;
    bool released = false;
    // Counted when a read gets past its hold. With two reads held, `readIds` has two entries while
    // this is still 0.
    mutable int answeredReads = 0;

    // Stays in force: later reads pass at once, even with `holdRead` set, until `released` is put
    // back to false.
    void release() { released = true; }

    QCoro::Task<Result<PatientPtr>> read(TypedAnimalId id) const override
    {
        readIds.append(id);
        // The loop uses this object after each pause, so the fake has to live until the held read
        // has finished. The answer is picked after the hold, from the fields as they are then.
        if (holdRead) {
            while (!released) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            }
        }
        ++answeredReads;
        if (readFailure) {
            co_return Result<PatientPtr>::failure(readFailure);
        }
        // `patient` is null until a test sets it, and a null patient is still answered as a
        // success.
        co_return Result<PatientPtr>::success(patient);
    }
    QCoro::Task<Result<PatientId>> create(PatientPtr p) const override
    {
        created.append(p);
        if (saveFailure) {
            co_return Result<PatientId>::failure(saveFailure);
        }
        co_return Result<PatientId>::success(PatientId(QStringLiteral("new-patient")));
    }
    QCoro::Task<Result<PatientId>> update(PatientPtr p) const override
    {
        updated.append(p);
        if (saveFailure) {
            co_return Result<PatientId>::failure(saveFailure);
        }
        // The id is taken from the patient itself, so an update that is to succeed needs a
        // non-null pointer.
        co_return Result<PatientId>::success(p->id());
    }
    QCoro::Task<Result<void>> remove(PatientId) const override { co_return Result<void>::failure(failure()); }
};

struct Fakes
{
    std::shared_ptr<FakeSpecies> species = std::make_shared<FakeSpecies>();
    std::shared_ptr<FakeCoatTypes> coatTypes = std::make_shared<FakeCoatTypes>();
    std::shared_ptr<FakeFeatureTypes> featureTypes = std::make_shared<FakeFeatureTypes>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();

    EditAnimalRepositories repositories() const
    {
        // The values are matched by position, so their order has to follow the members of
        // EditAnimalRepositories.
        return EditAnimalRepositories{species, coatTypes, featureTypes, patients, owners};
    }
};

inline AnimalSpecies dog()
{
    AnimalSpecies s;
    s.reference = AnimalSpeciesReference(QStringLiteral("species-dog"));
    // The breeds are not in alphabetical order, so a sorted list can be told from one left as
    // given.
    s.breedReferences = {AnimalBreedReference(QStringLiteral("breed-z")), AnimalBreedReference(QStringLiteral("breed-a"))};
    s.genderReferences = {AnimalGenderReference(QStringLiteral("gender-m")),
                          AnimalGenderReference(QStringLiteral("gender-f"))};
    s.isFoodProducingVisible = false;
    return s;
}

// Differs from dog() in its breeds and in the food-producing flag, but shares gender-f with it, so
// a change of species can be tested with a sex that exists in both.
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
