/*
 * Drives the animal dialog's cubit without any widget and checks its state and what it sends to
 * the repositories. A test scripts the fakes, builds a cubit with makeCubit or loaded, enters data
 * through the update methods, and then reads the state or the recorded patients. Loading and
 * saving are coroutines that QCoro::waitFor runs to their end; only the test on closing steps the
 * event loop by hand. Reads have to be scripted before loaded is called, because they are over
 * when it returns.
 */
#include "core/components/features/animal_edit/edit_animal_cubit.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include "animal_edit_test_data.h"

#include <QCoreApplication>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace testing_animal_edit;

// Handed to the cubit as its clock, so the default weight row has a known date no matter on which
// day the tests run.
const QDate kToday(2024, 3, 5);

class EditAnimalCubitTest : public ::testing::Test
{
protected:
    // Expected dates are formatted through the localization, so the language is fixed before a
    // test builds its first string.
    void SetUp() override { L10n::load(u"en"); }

    // Stops short of initialize(), so a test can decide when loading starts. No animalId means a
    // new animal; an id opens that patient for editing.
    std::unique_ptr<EditAnimalCubit> makeCubit(std::optional<TypedAnimalId> animalId = std::nullopt,
                                               bool shouldAddWeight = false)
    {
        return std::make_unique<EditAnimalCubit>(fakes.repositories(), PatientOwnerId(QStringLiteral("owner-1")),
                                                 std::move(animalId), shouldAddWeight, [] { return kToday; });
    }

    // waitFor runs an event loop until initialize() has finished, so a read put on hold beforehand
    // would keep this from returning.
    std::unique_ptr<EditAnimalCubit> loaded(std::optional<TypedAnimalId> animalId = std::nullopt,
                                            bool shouldAddWeight = false)
    {
        auto cubit = makeCubit(std::move(animalId), shouldAddWeight);
        QCoro::waitFor(cubit->initialize());
        return cubit;
    }

    static QString today() { return DateTimeExtension::formattedDate(kToday); }

    Fakes fakes;
};

// Dated 2 January 2024 rather than kToday, so a stored weighing cannot be mistaken for the default
// row, which carries today's date.
AnimalWeight weighing(const QString& id, std::optional<double> kg)
{
    return AnimalWeight{UniqueId(id), kg, DateTime::local(2024, 1, 2, 12), false};
}

// Carries the stored identifiers animal-1 and feature-1 beside those of the given weights, so the
// update test can follow them from the read to the sent patient.
PatientPtr animalWith(QList<AnimalWeight> weights, DateTime birthday = DateTime::utc(2020, 6, 7))
{
    return Patient::build({.isAnimal = true,
                           .id = PatientId(QStringLiteral("animal-1")),
                           .patientOwnerId = PatientOwnerId(QStringLiteral("owner-1")),
                           .name = QStringLiteral("Rex"),
                           .speciesReference = dog().reference,
                           .breedReference = AnimalBreedReference(QStringLiteral("breed-a")),
                           .breedType = AnimalBreedType::mixedBreed,
                           .isFoodAnimal = false,
                           .identificationFeatures = {IdentificationFeature{
                               QStringLiteral("feature-1"), IdentificationFeatureTypeReference(QStringLiteral("chip")),
                               QStringLiteral("276")}},
                           .birthday = birthday,
                           .weights = std::move(weights),
                           .genderReference = AnimalGenderReference(QStringLiteral("gender-f"))});
}

TEST_F(EditAnimalCubitTest, CreateModeLoadsSortedListsAndStartsWithOneEmptyWeightRowDatedToday)
{
    // Scripted out of order so that sorting shows: species-dog comes before species-cow here and
    // after it in the state. The same goes for the coats b and a and for the dog's breeds and
    // genders.
    fakes.species->onReadAll.returns({dog(), cow()});
    fakes.coatTypes->onReadAll.returns(
        {AnimalCoatOfHairReference(QStringLiteral("coat-b")), AnimalCoatOfHairReference(QStringLiteral("coat-a"))});
    // The ear tag has its two flags the other way round from the others. It is filtered out for a
    // single animal, which leaves two of the three types, chip ahead of tattoo.
    fakes.featureTypes->onReadAll.returns(
        {IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-tattoo")), false, true},
         IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-ear-tag")), true, false},
         IdentificationFeatureType{IdentificationFeatureTypeReference(QStringLiteral("type-chip")), false, true}});
    auto cubit = loaded();
    const EditAnimalState& s = cubit->state();

    EXPECT_FALSE(s.isLoading);
    EXPECT_FALSE(s.isEditing);
    EXPECT_EQ(s.animalType, AnimalType::single);
    ASSERT_EQ(s.animalSpecies.size(), 2);
    EXPECT_EQ(s.animalSpecies[0].reference, cow().reference);
    EXPECT_EQ(s.animalSpecies[1].breedReferences[0], AnimalBreedReference(QStringLiteral("breed-a")));
    EXPECT_EQ(s.animalSpecies[1].genderReferences[0], AnimalGenderReference(QStringLiteral("gender-f")));
    EXPECT_EQ(s.animalCoatOfHairList[0], AnimalCoatOfHairReference(QStringLiteral("coat-a")));
    // Livestock types are never offered to a single animal.
    ASSERT_EQ(s.identificationFeatureTypeList.size(), 2);
    EXPECT_EQ(s.identificationFeatureTypeList[0].reference.id().value(), QStringLiteral("type-chip"));
    ASSERT_TRUE(s.patientOwner);
    ASSERT_TRUE(s.weights);
    ASSERT_EQ(s.weights->size(), 1);
    EXPECT_EQ(s.weights->at(0), AnimalWeightField::emptyOn(kToday));
    EXPECT_EQ(s.weights->at(0).date, today());
    // The default row belongs to the starting point, so it does not count as an edit.
    EXPECT_FALSE(cubit->hasDataChanged());
}

TEST_F(EditAnimalCubitTest, FailedReferenceAndOwnerReadsLeaveEmptyListsAndNoOwnerSilently)
{
    fakes.species->onReadAll.fails(failure());
    fakes.coatTypes->onReadAll.fails(failure());
    fakes.featureTypes->onReadAll.fails(failure());
    fakes.owners->onRead.fails(failure());
    auto cubit = loaded();
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_TRUE(cubit->state().animalSpecies.isEmpty());
    EXPECT_FALSE(cubit->state().patientOwner);
    // Unlike a failed patient read, these failures leave the error unset; the dialog just has
    // fewer choices to offer.
    EXPECT_FALSE(cubit->state().error);
}

TEST_F(EditAnimalCubitTest, EditModeAppendsTheDefaultRowOnlyWithoutWeightsOrWhenAskedTo)
{
    struct Case
    {
        QList<AnimalWeight> weights;
        bool shouldAddWeight;
        int rows;
        bool lastIsDefault;
    };
    // No weights give the default row alone; w1 stays alone when no row is asked for; w1 with
    // shouldAddWeight gets the default row after it, which makes two.
    const QList<Case> cases{{{}, false, 1, true},
                            {{weighing(QStringLiteral("w1"), 12.5)}, false, 1, false},
                            {{weighing(QStringLiteral("w1"), 12.5)}, true, 2, true}};
    for (const Case& c : cases) {
        fakes.patients->onRead.returns(animalWith(c.weights));
        auto cubit = loaded(TypedAnimalId(QStringLiteral("animal-1"), false), c.shouldAddWeight);
        const EditAnimalState& s = cubit->state();
        ASSERT_TRUE(s.weights);
        ASSERT_EQ(s.weights->size(), c.rows);
        EXPECT_EQ(s.weights->last() == AnimalWeightField::emptyOn(kToday), c.lastIsDefault);
        EXPECT_TRUE(s.isEditing);
        EXPECT_EQ(s.name, QStringLiteral("Rex"));
        EXPECT_EQ(s.birthday, DateTimeExtension::formattedDate(QDate(2020, 6, 7)));
        // Also holds for the third case: a row added on request is not an edit by the user.
        EXPECT_FALSE(cubit->hasDataChanged());
    }
    fakes.patients->onRead.returns(animalWith({weighing(QStringLiteral("w1"), 12.5)}));
    auto cubit = loaded(TypedAnimalId(QStringLiteral("animal-1"), false));
    // 12.5 kg becomes text with two decimals, and the id stays with the row so that a later update
    // still names the same weighing.
    EXPECT_EQ(cubit->state().weights->at(0).value, QStringLiteral("12.50"));
    EXPECT_EQ(cubit->state().weights->at(0).id, UniqueId(QStringLiteral("w1")));

    // The backend's all-zero birthday leaves the field empty (before: a day of the year -1).
    fakes.patients->onRead.returns(animalWith({}, DateTime::utc(0, 0, 0)));
    auto unset = loaded(TypedAnimalId(QStringLiteral("animal-1"), false));
    EXPECT_EQ(unset->state().birthday, QString());
    EXPECT_FALSE(unset->hasDataChanged());
}

TEST_F(EditAnimalCubitTest, APopulationIsReadWithItsLivestockFlagAndShownAsOne)
{
    fakes.patients->onRead.returns(Patient::build({.isAnimal = false,
                                                   .id = PatientId(QStringLiteral("herd-1")),
                                                   .name = QStringLiteral("Herd"),
                                                   .speciesReference = cow().reference,
                                                   .averageWeight = 420.0,
                                                   .stablingDate = DateTime::utc(2023, 4, 1)}));
    auto cubit = loaded(TypedAnimalId(QStringLiteral("herd-1"), true));
    ASSERT_EQ(fakes.readIds().size(), 1);
    // The flag has to survive the way from the dialog to the repository, as the id text alone does
    // not tell a herd from a single animal.
    EXPECT_TRUE(fakes.readIds()[0].isLivestock());
    EXPECT_EQ(cubit->state().animalType, AnimalType::liveStock);
    EXPECT_EQ(cubit->state().averageWeight, 420.0);
    EXPECT_EQ(cubit->state().stablingDate, DateTimeExtension::formattedDate(QDate(2023, 4, 1)));
}

TEST_F(EditAnimalCubitTest, AFailedPatientReadIsShownAndCountsAsChanged)
{
    fakes.patients->onRead.fails(failure());
    auto cubit = loaded(TypedAnimalId(QStringLiteral("animal-1"), false));
    EXPECT_TRUE(cubit->state().error);
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_FALSE(cubit->initialState());
}

TEST_F(EditAnimalCubitTest, CreateSavesOnlyPositiveReadableWeightsAndSendsFeaturesWithoutIdentifiers)
{
    auto cubit = loaded();
    cubit->updateName(QStringLiteral("Rex"));
    cubit->updateSpeciesReference(dog().reference);
    cubit->updateBreedReference(AnimalBreedReference(QStringLiteral("breed-a")));
    cubit->updateAnimalBirthday(DateTimeExtension::formattedDate(QDate(2020, 6, 7)));
    // Written with the formatter's own output, so the day is readable and only the weight decides
    // whether a row is kept.
    const QString day = DateTimeExtension::formattedDate(QDate(2024, 2, 1));
    // Seven rows, two of which survive: the untouched row, the empty text, abc, 0 and -3 give no
    // positive number, while 12.5 and 7 do. The last row shows that an unreadable date alone does
    // not drop a weighing.
    cubit->updateAnimalWeights({AnimalWeightField::emptyOn(kToday),
                                AnimalWeightField{}.withValue(QString()).withDate(day),
                                AnimalWeightField{}.withValue(QStringLiteral("abc")).withDate(day),
                                AnimalWeightField{}.withValue(QStringLiteral("0")).withDate(day),
                                AnimalWeightField{}.withValue(QStringLiteral("-3")).withDate(day),
                                AnimalWeightField{}.withValue(QStringLiteral("12.5")).withDate(day),
                                AnimalWeightField{}.withValue(QStringLiteral("7")).withDate(QStringLiteral("soon"))});
    cubit->updateIdentificationFeatures(
        {IdentificationFeature{QStringLiteral("client-made"),
                               IdentificationFeatureTypeReference(QStringLiteral("chip")), QStringLiteral("276")},
         IdentificationFeature{QStringLiteral("empty-row"), IdentificationFeatureTypeReference(), QString()}});
    // The row with neither type nor text is dropped as soon as the features are set, not only when
    // saving.
    ASSERT_EQ(cubit->state().identificationFeatures.size(), 1);

    const Result<PatientId> result = QCoro::waitFor(cubit->createPatient());
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.data().value(), QStringLiteral("new-patient"));
    EXPECT_FALSE(cubit->state().isLoading);
    ASSERT_EQ(fakes.created().size(), 1);
    const auto* animal = dynamic_cast<const Animal*>(fakes.created()[0].get());
    ASSERT_NE(animal, nullptr);
    ASSERT_EQ(animal->weights().size(), 2);
    EXPECT_EQ(animal->weights()[0].weight, 12.5);
    EXPECT_EQ(animal->weights()[0].date->date(), QDate(2024, 2, 1));
    EXPECT_EQ(animal->weights()[1].weight, 7.0);
    EXPECT_FALSE(animal->weights()[1].date); // an unreadable day is left out, the weight is kept
    ASSERT_EQ(animal->identificationFeatures().size(), 1);
    // client-made was only a local identifier; a feature that is being created goes out with an
    // empty one, as does the patient itself below.
    EXPECT_TRUE(animal->identificationFeatures()[0].id.isEmpty());
    // Missing choices take their defaults.
    EXPECT_EQ(animal->breedType(), AnimalBreedType::pureBreed);
    EXPECT_FALSE(animal->isFoodAnimal());
    EXPECT_FALSE(animal->isBirthdayEstimated());
    EXPECT_EQ(animal->birthday().date(), QDate(2020, 6, 7));
    EXPECT_TRUE(animal->id().value().isEmpty());
}

TEST_F(EditAnimalCubitTest, UpdateKeepsIdentifiersAndAFailureKeepsEveryEntry)
{
    fakes.patients->onRead.returns(animalWith({weighing(QStringLiteral("w1"), 12.5)}));
    auto cubit = loaded(TypedAnimalId(QStringLiteral("animal-1"), false));
    cubit->updateName(QStringLiteral("Rexy"));
    fakes.savesFail(failure());

    const Result<PatientId> failed = QCoro::waitFor(cubit->updatePatient());
    EXPECT_TRUE(failed.isFailure());
    EXPECT_FALSE(cubit->state().isLoading);
    EXPECT_EQ(cubit->state().name, QStringLiteral("Rexy"));
    EXPECT_FALSE(cubit->state().error); // the view shows a failed save, the state does not keep it

    // Same cubit and nothing typed again: the retry works on what the failed save left in the
    // state.
    fakes.savesFail(nullptr);
    const Result<PatientId> saved = QCoro::waitFor(cubit->updatePatient());
    ASSERT_TRUE(saved.isSuccess());
    EXPECT_EQ(saved.data().value(), QStringLiteral("animal-1"));
    // The failed attempt was recorded too, so the retry is the last entry and not the only one.
    const PatientPtr sent = fakes.updated().last();
    EXPECT_EQ(sent->id().value(), QStringLiteral("animal-1"));
    EXPECT_EQ(sent->identificationFeatures()[0].id, QStringLiteral("feature-1"));
    const auto* animal = dynamic_cast<const Animal*>(sent.get());
    ASSERT_NE(animal, nullptr);
    EXPECT_EQ(animal->weights()[0].id, UniqueId(QStringLiteral("w1")));
}

TEST_F(EditAnimalCubitTest, APopulationCreateIsALiveStockWithItsAverageWeight)
{
    auto cubit = loaded();
    // Comes before the entries, since a change of kind can discard them, as the next test shows.
    cubit->switchToPopulation();
    cubit->updateName(QStringLiteral("Herd"));
    cubit->updateSpeciesReference(cow().reference);
    cubit->updateBreedReference(AnimalBreedReference(QStringLiteral("breed-holstein")));
    cubit->updateLiveStockAverageWeight(400.0);
    ASSERT_TRUE(QCoro::waitFor(cubit->createPatient()).isSuccess());
    const auto* liveStock = dynamic_cast<const LiveStock*>(fakes.created().last().get());
    ASSERT_NE(liveStock, nullptr);
    EXPECT_EQ(liveStock->averageWeight(), 400.0);
}

TEST_F(EditAnimalCubitTest, TypedWeightsAndSwitchingKindsCountAsChangesOnlyWhileTheyDiffer)
{
    auto cubit = loaded();
    QList<AnimalWeightField> rows = *cubit->state().weights;
    rows[0] = rows[0].withValue(QStringLiteral("1"));
    cubit->updateAnimalWeights(rows);
    EXPECT_TRUE(cubit->hasDataChanged());
    // Typed and cleared again is still a change ("" is not nothing).
    rows[0] = rows[0].withValue(QString());
    cubit->updateAnimalWeights(rows);
    EXPECT_TRUE(cubit->hasDataChanged());

    cubit->switchToPopulation();
    EXPECT_EQ(cubit->state().animalType, AnimalType::liveStock);
    EXPECT_FALSE(cubit->state().weights);
    EXPECT_TRUE(cubit->hasDataChanged());
    cubit->updateName(QStringLiteral("Herd"));
    cubit->switchToSingleAnimal();
    EXPECT_TRUE(cubit->state().name.isEmpty());
    // The round trip clears the name and leaves the weights unset instead of restoring the first
    // row. That must not read as an edit, or closing would ask about data nobody entered.
    EXPECT_FALSE(cubit->state().weights);
    EXPECT_FALSE(cubit->hasDataChanged());
}

TEST_F(EditAnimalCubitTest, ClosingWhileThePatientIsReadDropsTheLateAnswer)
{
    fakes.patients->onRead.holds();
    // The answer is ready but held back, so the test picks the moment it arrives, here after
    // close(). For the same reason initialize() is not awaited below.
    fakes.patients->onRead.returns(animalWith({}));
    auto cubit = makeCubit(TypedAnimalId(QStringLiteral("animal-1"), false));
    cubit->initialize();
    QCoreApplication::processEvents();
    ASSERT_EQ(fakes.readIds().size(), 1);
    cubit->close();
    fakes.patients->onRead.release(0);
    // WaitForMoreEvents sleeps until something arrives instead of spinning. The extra pass
    // afterwards gives a resumed coroutine its chance to touch the state; without it the
    // expectations could pass too early.
    while (fakes.patients->onRead.answered() == 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(cubit->state().isLoading);
    EXPECT_TRUE(cubit->state().name.isEmpty());
}

} // namespace
} // namespace movra
