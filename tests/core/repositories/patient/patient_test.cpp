/*
 * Tests patients, animals and livestock alike, first as pure mapping and then through a repository
 * that talks to the fake backend. The mapper tests build an entity, turn it into its message, pass
 * that through serialisation and parsing, and compare what comes back. The repository tests share
 * a fixture whose cache, clock and backend they look into: moving the clock ages cache entries,
 * while recorded calls and the store show what was sent and kept. The last test puts a change
 * stream beside the repository and has to wait until that stream is open before it saves anything.
 */
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "core/repositories/patient/data/patient_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"
#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/identifiers/client_id.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;

// The type is fixed to the seeded chip, so marks differ only in id and number. fromLatin1 turns
// each byte into one character, so pass plain ASCII here: an umlaut in a UTF-8 literal would
// become two characters.
IdentificationFeature mark(const char* id, const char* number)
{
    return IdentificationFeature{QString::fromLatin1(id),
                                 IdentificationFeatureTypeReference(QString::fromLatin1(seed::kIdentificationChip)),
                                 QString::fromLatin1(number)};
}

// Serialises the message and parses the bytes into a fresh one, so a mapper reads what a receiver
// would get and not the very object that was filled. Whether a field is present then has to
// survive the encoding as well.
template<class Message>
Message throughTheWire(const Message& message)
{
    Message parsed;
    parsed.ParseFromString(message.SerializeAsString());
    return parsed;
}

// --- Mapping -------------------------------------------------------------------------------------

TEST(PatientMapperTest, AnimalsRoundTripWithMicrosecondWeighings)
{
    // The final 456 would be lost in anything that keeps only milliseconds, so equality after the
    // round trip proves microsecond precision.
    const DateTime weighed = DateTime::utc(2025, 11, 3, 9, 15, 0, 123456);
    struct Case
    {
        const char* name;
        PatientBuildArguments arguments;
    };
    // The first case mixes in values that are easily taken for missing ones: a mark with an empty
    // number, a weight of 0.0 and a weighing at the start of 1970. They have to come back as real
    // values. Each case sets a breed type and a birthday, because build would fill in a missing
    // birthday and an unspecified breed type does not survive the trip.
    const Case cases[] = {
        {"everything set",
         {.id = PatientId(QStringLiteral("a1")),
          .patientOwnerId = PatientOwnerId(QStringLiteral("o1")),
          .name = QStringLiteral("Bello"),
          .speciesReference = AnimalSpeciesReference(QString::fromLatin1(seed::kSpeciesDog)),
          .breedReference = AnimalBreedReference(QString::fromLatin1(seed::kBreedKyiLeo)),
          .breedType = AnimalBreedType::pureBreed,
          .isFoodAnimal = true,
          .identificationFeatures = {mark("i1", "276098106543210"), mark("i2", "")},
          .medicalNotes = QStringLiteral("beißt"),
          .officialName = QStringLiteral("Bello vom Stadtpark"),
          .lineageName = QStringLiteral("Stadtpark"),
          .birthday = DateTime::utc(2019, 4, 12),
          .isBirthdayEstimated = true,
          .weights = {AnimalWeight{UniqueId(QStringLiteral("w1")), 6.4, weighed, false},
                      AnimalWeight{UniqueId(QStringLiteral("w2")), 0.0, DateTime::utc(1970), true}},
          .coatOfHairReference = AnimalCoatOfHairReference(QString::fromLatin1(seed::kCoatLonghair)),
          .hairColor = QStringLiteral("black and tan"),
          .genderReference = AnimalGenderReference(QString::fromLatin1(seed::kGenderMaleNeutered))}},
        {"mixed breed, no lists, references unset",
         {.id = PatientId(QStringLiteral("a2")),
          .breedType = AnimalBreedType::mixedBreed,
          .birthday = DateTime::utc(2000, 2, 29),
          .coatOfHairReference = AnimalCoatOfHairReference(QString()),
          .genderReference = AnimalGenderReference(QString())}},
        {"unknown breed and the nil references of a new animal",
         {.breedType = AnimalBreedType::unknownBreed, .birthday = DateTime::utc(2024, 12, 31)}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The second argument serves as the current time, which build takes as the birthday when
        // none is given. A fixed value keeps the test independent of the real clock.
        const PatientPtr patient = Patient::build(testCase.arguments, DateTime::utc(2026, 1, 1));
        // No case sets isAnimal, and build then makes an Animal, which is what the static_cast
        // relies on. A case with isAnimal = false would need the livestock mapper instead.
        const auto& animal = static_cast<const Animal&>(*patient);
        const Animal back = PatientAnimalMapper::toEntity(throughTheWire(PatientAnimalMapper::toDto(animal)));
        // The built animal has no practice-system values, and none come back from the wire.
        EXPECT_EQ(back.pimsSpecies(), std::nullopt);
        EXPECT_EQ(back.pimsBreed(), std::nullopt);
        EXPECT_EQ(back.pimsGenderReference(), std::nullopt);
        const Animal& expected = animal;
        EXPECT_EQ(back, expected) << back;
        EXPECT_FALSE(back.typedAnimalId().isLivestock());
    }
}

TEST(PatientMapperTest, AnimalEdgeValues)
{
    // No birthday on the wire gives the all-zero day's date; no breed type reads as unknown.
    const Animal bare = PatientAnimalMapper::toEntity(Animal_PatientServiceDto());
    EXPECT_EQ(bare.birthday(), ProtoDate::toDate(::Date()));
    EXPECT_EQ(bare.breedType(), AnimalBreedType::unknownBreed);
    EXPECT_FALSE(bare.pimsSpecies().has_value());
    EXPECT_FALSE(bare.pimsGenderReference().has_value());
    EXPECT_TRUE(bare.speciesReference().id().value().isEmpty());

    Animal_PatientServiceDto odd;
    // A number the mapper has no breed type for. It survives serialisation as 17, so the fallback
    // to unknown has to happen in the mapper.
    odd.mutable_breed_type()->set_value(static_cast<BreedType>(17));
    odd.mutable_gender_fallback_id()->set_value("g");
    const Animal oddAnimal = PatientAnimalMapper::toEntity(throughTheWire(odd));
    EXPECT_EQ(oddAnimal.breedType(), AnimalBreedType::unknownBreed);
    EXPECT_EQ(oddAnimal.pimsGenderReference(),
              std::optional<AnimalGenderReference>(AnimalGenderReference(QStringLiteral("g"))));

    // The practice-system gender takes no part in equality.
    AnimalFields other = oddAnimal.animalFields();
    other.pimsGenderReference.reset();
    // The second animal is put together from the same common fields and the changed copy of the
    // animal fields, so the gender from the practice system is the only difference.
    EXPECT_EQ(oddAnimal, Animal(oddAnimal.fields(), other));

    // Saved as unspecified, read back as unknown; a new weighing goes out without an id.
    const auto built =
        Patient::build({.weights = {AnimalWeight{UniqueId(UniqueId::nilUuid()), 2.0, DateTime::utc(2025), false},
                                    AnimalWeight{UniqueId(QString()), 3.0, DateTime::utc(2025), false}}},
                       DateTime::utc(2026, 5, 5, 13, 0));
    const auto& animal = static_cast<const Animal&>(*built);
    EXPECT_EQ(animal.birthday(), DateTime::utc(2026, 5, 5, 13, 0)) << "a missing birthday is now";
    // A reference left out of the arguments becomes the nil UUID, not an empty text. The absent
    // species of the bare message above, in contrast, reads as an empty id.
    EXPECT_EQ(animal.coatOfHairReference().id().value(), UniqueId::nilUuid());
    const Animal_PatientServiceDto dto = PatientAnimalMapper::toDto(animal);
    EXPECT_EQ(dto.breed_type().value(), BREED_UNKNOWN);
    // The wrapper is written even though no breed type was given, so the backend receives an
    // explicit "unknown" and not a gap.
    EXPECT_TRUE(dto.has_breed_type());
    // The first weighing had the nil UUID and the second an empty text as its id. Both count as
    // "no id yet" and leave the field empty.
    EXPECT_TRUE(dto.weights(0).id().empty());
    EXPECT_TRUE(dto.weights(1).id().empty());
    EXPECT_FALSE(dto.has_species() || dto.has_breed() || dto.has_gender_fallback_id())
        << "nothing from a practice system: nothing of it is sent";
    // What a practice system delivered goes back as it came, so saving the animal keeps it.
    const auto fromPractice = Patient::build({.pimsSpecies = QStringLiteral("Hund"),
                                              .pimsBreed = QStringLiteral("Dackel"),
                                              .pimsGenderReference = AnimalGenderReference(QStringLiteral("g"))});
    const Animal_PatientServiceDto kept = PatientAnimalMapper::toDto(static_cast<const Animal&>(*fromPractice));
    EXPECT_EQ(kept.species().value(), "Hund");
    EXPECT_EQ(kept.breed().value(), "Dackel");
    EXPECT_EQ(kept.gender_fallback_id().value(), "g");
    // This is the message of the animal built without a breed type. One trip turns unspecified
    // into unknown, so such an animal does not compare equal to its original.
    EXPECT_EQ(PatientAnimalMapper::toEntity(dto).breedType(), AnimalBreedType::unknownBreed);

    // One weighing lacks its value, the other its date. Building such a patient works; only toDto
    // refuses it, by throwing, so no half-filled weighing is sent. The repository tests below show
    // the failure a caller sees for this.
    for (const AnimalWeight& incomplete : {AnimalWeight{UniqueId(), std::nullopt, DateTime::utc(2025), false},
                                           AnimalWeight{UniqueId(), 1.0, std::nullopt, false}}) {
        const auto withGap = Patient::build({.weights = {incomplete}});
        EXPECT_THROW(PatientAnimalMapper::toDto(static_cast<const Animal&>(*withGap)), std::invalid_argument);
    }
}

TEST(PatientMapperTest, LiveStockRoundTripsAndDropsEmptyValues)
{
    const PatientPtr herd =
        Patient::build({.isAnimal = false,
                        .id = PatientId(QStringLiteral("l1")),
                        .patientOwnerId = PatientOwnerId(QStringLiteral("o1")),
                        .name = QStringLiteral("Herde"),
                        .speciesReference = AnimalSpeciesReference(QString::fromLatin1(seed::kSpeciesCattle)),
                        .breedType = AnimalBreedType::pureBreed,
                        .isFoodAnimal = true,
                        .identificationFeatures = {mark("i1", "DE 09")},
                        .averageWeight = 650.5,
                        .stablingDate = DateTime::utc(2024, 10, 1)});
    // With isAnimal = false build makes a LiveStock, so this cast is valid only together with that
    // argument.
    const auto& liveStock = static_cast<const LiveStock&>(*herd);
    EXPECT_TRUE(herd->typedAnimalId().isLivestock());
    EXPECT_EQ(PatientLiveStockMapper::toEntity(throughTheWire(PatientLiveStockMapper::toDto(liveStock))), liveStock);

    const PatientPtr unweighed = Patient::build({.isAnimal = false, .id = PatientId(QStringLiteral("l2"))});
    const LiveStock_PatientServiceDto dto = PatientLiveStockMapper::toDto(static_cast<const LiveStock&>(*unweighed));
    // Missing values leave their wrappers unset. A weight of 0 or an all-zero date is not sent in
    // their place.
    EXPECT_FALSE(dto.has_average_weight_in_kg());
    EXPECT_FALSE(dto.has_stabling_date());

    struct Case
    {
        const char* name;
        // Fills the fresh message of one case. The cases write the lambda parameter as auto&, and
        // std::function fixes its type to the livestock message.
        std::function<void(LiveStock_PatientServiceDto&)> set;
        bool hasWeight;
        bool hasDate;
    };
    // A weight counts as present only above zero: 0.0 and -3.0 are dropped, 0.25 is kept. A date
    // counts as absent when its wrapper is missing, when the wrapper is empty and when year, month
    // and day are all 0. These rules differ from those for an animal's weighings, where 0.0 is a
    // real value.
    const Case cases[] = {
        {"absent", [](auto&) {}, false, false},
        {"zero weight, empty date wrapper",
         [](auto& m) {
             m.mutable_average_weight_in_kg()->set_value(0.0);
             // Calling the mutable accessor is enough to create the wrapper, so it is present on
             // the wire with no date inside.
             m.mutable_stabling_date();
         },
         false, false},
        {"negative weight, all-zero day",
         [](auto& m) {
             m.mutable_average_weight_in_kg()->set_value(-3.0);
             // One level deeper than the case before: the date exists inside its wrapper, but its
             // three numbers keep their default of 0.
             m.mutable_stabling_date()->mutable_value();
         },
         false, false},
        {"both present",
         [](auto& m) {
             m.mutable_average_weight_in_kg()->set_value(0.25);
             m.mutable_stabling_date()->mutable_value()->set_year(2025);
             m.mutable_stabling_date()->mutable_value()->set_month(4);
             m.mutable_stabling_date()->mutable_value()->set_day(15);
         },
         true, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LiveStock_PatientServiceDto message;
        testCase.set(message);
        const LiveStock mapped = PatientLiveStockMapper::toEntity(throughTheWire(message));
        EXPECT_EQ(mapped.averageWeight().has_value(), testCase.hasWeight);
        EXPECT_EQ(mapped.stablingDate().has_value(), testCase.hasDate);
        if (testCase.hasDate) {
            EXPECT_EQ(*mapped.stablingDate(), DateTime::utc(2025, 4, 15));
        }
    }
}

TEST(PatientEntitiesTest, IdentifiersAndKindsStayApart)
{
    const TypedAnimalId animal(QStringLiteral("x"), false);
    const TypedAnimalId herd(QStringLiteral("x"), true);
    EXPECT_NE(animal, herd);
    // Unequal keys may share a hash, so a hash container would work without this. The check pins
    // that the livestock flag goes into the hash and not only into the comparison.
    EXPECT_NE(std::hash<TypedAnimalId>{}(animal), std::hash<TypedAnimalId>{}(herd));
    EXPECT_FALSE(animal == PatientId(QStringLiteral("x"))) << "a typed id never equals a plain one as receiver";

    const PatientPtr a = Patient::build({.id = PatientId(QStringLiteral("x")), .birthday = DateTime::utc(2020)});
    const PatientPtr l = Patient::build({.isAnimal = false, .id = PatientId(QStringLiteral("x"))});
    EXPECT_NE(*a, *l);
    EXPECT_EQ(a->typedAnimalId(), animal);
    EXPECT_EQ(l->typedAnimalId(), herd);

    const IdentificationFeature fresh = IdentificationFeature::empty();
    // A new mark gets a version 4 UUID on the client. The id is final: the create test below
    // expects the very same one in the request.
    EXPECT_EQ(QUuid(fresh.id).version(), QUuid::Random);
    EXPECT_TRUE(fresh.number.isEmpty());
    EXPECT_EQ(animal_breed_type::selectableEntries().size(), 3);
    EXPECT_TRUE(animal_breed_type::translationKey(AnimalBreedType::unspecified).isEmpty());
    EXPECT_FALSE(animal_breed_type::translationKey(AnimalBreedType::pureBreed).isEmpty());
}

// --- Repository against the fake backend -----------------------------------------------------

class PatientRepositoryTest : public testing::SeededBackendTest
{
protected:
    // The cache runs on the fixture's clock, so advancing that clock ages its entries. Keep cache
    // and source declared before the repository, because members are initialised in order of
    // declaration and its initialiser uses both.
    std::shared_ptr<CacheDataSourceInMemory<Patient>> cache = std::make_shared<CacheDataSourceInMemory<Patient>>(clock);
    const PatientDataSourceTulmApi source{config()};
    const PatientRepositoryTulmApi repository{source, cache};
};

TEST_F(PatientRepositoryTest, TheFlagChoosesTheMethodAndTheCacheIsKeyedByTheText)
{
    const auto herd =
        QCoro::waitFor(repository.read(TypedAnimalId(QString::fromLatin1(seed::kLiveStockDairyHerd), true)));
    ASSERT_TRUE(herd.isSuccess());
    ASSERT_TRUE(herd.data()->isLivestock());
    const auto& liveStock = static_cast<const LiveStock&>(*herd.data());
    EXPECT_EQ(liveStock.averageWeight(), std::optional<double>(650.0));
    EXPECT_EQ(liveStock.stablingDate(), std::optional<DateTime>(DateTime::utc(2024, 10, 1)));
    // The flag true in the typed id leads to ReadLiveStock alone; the other method is not tried
    // first.
    EXPECT_EQ(callCount("/PatientService/ReadLiveStock"), 1u);
    EXPECT_EQ(callCount("/PatientService/ReadAnimal"), 0u);

    const auto bello = QCoro::waitFor(repository.read(TypedAnimalId(QString::fromLatin1(seed::kAnimalBello), false)));
    ASSERT_TRUE(bello.isSuccess());
    const auto& animal = static_cast<const Animal&>(*bello.data());
    EXPECT_EQ(animal.name(), QStringLiteral("Bello"));
    ASSERT_EQ(animal.weights().size(), 1);
    // The stored weighing keeps its microseconds through backend, message and mapper.
    EXPECT_EQ(animal.weights().front().date->microsecond(), 123456);
    EXPECT_EQ(animal.birthday(), DateTime::utc(2019, 4, 12));
    EXPECT_EQ(callCount("/PatientService/ReadAnimal"), 1u);

    // The cached entry answers for either flag.
    const auto again = QCoro::waitFor(repository.read(TypedAnimalId(QString::fromLatin1(seed::kAnimalBello), true)));
    EXPECT_EQ(again, bello);
    // One call for the herd and one for Bello. The read with the wrong flag added none, since the
    // cache looks only at the text of the id, and it returned the animal although livestock was
    // asked for. Code that casts the result should therefore go by the patient's own kind and not
    // by the flag it passed.
    EXPECT_EQ(backend->calls().size(), 2u);

    // A day and one microsecond put the entry past its age limit, so the next read goes to the
    // backend again.
    clock->advance(std::chrono::hours(24) + std::chrono::microseconds(1));
    EXPECT_EQ(QCoro::waitFor(repository.read(TypedAnimalId(QString::fromLatin1(seed::kAnimalBello), false))), bello);
    EXPECT_EQ(callCount("/PatientService/ReadAnimal"), 2u);
}

TEST_F(PatientRepositoryTest, CreatesAndUpdatesThroughTheMethodOfTheirKind)
{
    // The two nullopt arguments leave the id and type made by empty() as they are, so only the
    // number changes and chip.id can be compared with the request below.
    const IdentificationFeature chip =
        IdentificationFeature::empty().copyWith(std::nullopt, std::nullopt, QStringLiteral("123"));
    const auto created = QCoro::waitFor(repository.create(Patient::build(
        {.patientOwnerId = PatientOwnerId(QString::fromLatin1(seed::kOwnerJonasWeber)),
         .name = QStringLiteral("Kira"),
         .speciesReference = AnimalSpeciesReference(QString::fromLatin1(seed::kSpeciesCat)),
         .identificationFeatures = {chip},
         .birthday = DateTime::utc(2023, 8, 8),
         .weights = {AnimalWeight{UniqueId(UniqueId::nilUuid()), 3.2, DateTime::utc(2026, 1, 2, 3, 4, 5, 6), true}}})));
    ASSERT_TRUE(created.isSuccess());
    EXPECT_EQ(callCount("/PatientService/CreateAnimal"), 1u);
    EXPECT_EQ(callCount("/PatientService/CreateLiveStock"), 0u);
    const auto sent = backend->calls("/PatientService/CreateAnimal").front().requestAs<CreateAnimalRequest>().animal();
    EXPECT_EQ(sent.identification_marks(0).id(), chip.id.toStdString()) << "a new mark keeps the id made for it";
    EXPECT_TRUE(sent.weights(0).id().empty()) << "a new weighing goes out without an id";
    EXPECT_FALSE(cache->isNotEmpty()) << "saving neither reads nor writes the cache";

    // create answers with a plain id that says nothing about the kind, so the caller has to add
    // the flag again to reach ReadAnimal.
    const auto read = QCoro::waitFor(repository.read(TypedAnimalId(created.data().value(), false)));
    ASSERT_TRUE(read.isSuccess());
    const auto& kira = static_cast<const Animal&>(*read.data());
    ASSERT_EQ(kira.weights().size(), 1);
    EXPECT_FALSE(kira.weights().front().id.isEmptyUuid()) << "the backend gave the weighing an id";
    // The last argument is 6 microseconds, a part so small that any rounding on the way to the
    // backend and back would show.
    EXPECT_EQ(kira.weights().front().date, std::optional<DateTime>(DateTime::utc(2026, 1, 2, 3, 4, 5, 6)));

    // Only the kind of the entity picks the method here: isAnimal = false leads to
    // UpdateLiveStock, and the result is the id of the saved patient.
    const auto updated = QCoro::waitFor(
        repository.update(Patient::build({.isAnimal = false,
                                          .id = PatientId(QString::fromLatin1(seed::kLiveStockDairyHerd)),
                                          .patientOwnerId = PatientOwnerId(QString::fromLatin1(seed::kOwnerHofBauer)),
                                          .name = QStringLiteral("Herde neu")})));
    ASSERT_TRUE(updated.isSuccess());
    EXPECT_EQ(updated.data(), PatientId(QString::fromLatin1(seed::kLiveStockDairyHerd)));
    EXPECT_EQ(callCount("/PatientService/UpdateLiveStock"), 1u);
}

// Read, save, read: no day moves, the backend's "no birthday" included (it used to slide back a
// year on every save).
TEST_F(PatientRepositoryTest, SavingAnAnimalKeepsItsBirthdayWhateverTheYear)
{
    // A birthday as the plain numbers of the wire message; 0, 0, 0 stands for a stored animal that
    // has none.
    struct Row
    {
        const char* id;
        int year, month, day;
    };
    // The rows sit where calendars disagree. A calendar without a year 0 goes from -1 straight to
    // 1, so years 0 and -1 would slip by one if they were converted in only one direction. Year 0
    // is a leap year when it is counted, hence its 29 February; 1-1-1 is the first day after the
    // gap, and 2024 is an ordinary leap year for comparison.
    const Row rows[] = {
        {"0a1f0000-0000-4000-8000-0000000000d0", 0, 0, 0},     {"0a1f0000-0000-4000-8000-0000000000d1", -1, 6, 1},
        {"0a1f0000-0000-4000-8000-0000000000d2", 0, 2, 29},    {"0a1f0000-0000-4000-8000-0000000000d3", 1, 1, 1},
        {"0a1f0000-0000-4000-8000-0000000000d4", 2024, 2, 29},
    };
    // A complete seeded animal serves as the pattern. Each copy is put straight into the store
    // under its own id, so the first read meets the date exactly as given, untouched by the
    // repository's own writing.
    const auto bello = (*store)->get<Animal_PatientServiceDto>(seed::kAnimalTable, seed::kAnimalBello);
    ASSERT_TRUE(bello);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" + std::to_string(row.day));
        Animal_PatientServiceDto stored = *bello;
        stored.set_id(row.id);
        stored.clear_weights();
        stored.clear_identification_marks();
        if (row.year == 0 && row.month == 0 && row.day == 0) {
            // Clearing the field makes it absent, yet reading an absent message field yields its
            // default with year, month and day 0. The comparison with the row below therefore
            // works for this case too.
            stored.clear_birthday();
        } else {
            stored.mutable_birthday()->set_year(row.year);
            stored.mutable_birthday()->set_month(row.month);
            stored.mutable_birthday()->set_day(row.day);
        }
        (*store)->put(seed::kAnimalTable, row.id, stored);

        const TypedAnimalId id(QString::fromLatin1(row.id), false);
        // The second round starts from what the first one saved, so a shift that only shows on a
        // date the mapper itself has written is caught as well.
        for (int round = 0; round < 2; ++round) {
            // Saving does not touch the cache, so without this the second round would get the
            // entity of the first round back and never read the saved date.
            cache->clearCache();
            const auto read = QCoro::waitFor(repository.read(id));
            ASSERT_TRUE(read.isSuccess());
            ASSERT_TRUE(QCoro::waitFor(repository.update(read.data())).isSuccess());
            // Looked up in the store and not through the repository, because an error in reading
            // could cancel the same error in writing and hide both.
            const auto saved = (*store)->get<Animal_PatientServiceDto>(seed::kAnimalTable, row.id);
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->birthday().year(), row.year);
            EXPECT_EQ(saved->birthday().month(), row.month);
            EXPECT_EQ(saved->birthday().day(), row.day);
        }
    }
}

TEST_F(PatientRepositoryTest, MappingFailuresOfCreateAreLoggedThoseOfUpdateAreNot)
{
    // A weighing without a value can be built but not mapped: toDto throws std::invalid_argument,
    // which both calls below have to turn into a failure.
    const PatientPtr gap =
        Patient::build({.weights = {AnimalWeight{UniqueId(), std::nullopt, DateTime::utc(2025), false}}});
    const auto created = QCoro::waitFor(repository.create(gap));
    ASSERT_TRUE(created.isFailure());
    EXPECT_EQ(created.failure()->code(), 500);
    EXPECT_EQ(errorsLoggedBy(PatientRepositoryTulmApi::repositoryName()), 1u);

    // The same gap through update also gives code 500, with the text of an unknown failure, but
    // the error count stays at the 1 left by create.
    const auto updated = QCoro::waitFor(repository.update(gap));
    ASSERT_TRUE(updated.isFailure());
    EXPECT_EQ(updated.failure()->code(), 500);
    EXPECT_TRUE(updated.failure()->message().startsWith(QStringLiteral("Unknown failure: ")));
    EXPECT_EQ(errorsLoggedBy(PatientRepositoryTulmApi::repositoryName()), 1u);
    // Both calls failed while the message was being made, so no request reached the backend.
    EXPECT_TRUE(backend->calls().empty());

    const auto missing = QCoro::waitFor(repository.read(TypedAnimalId(QStringLiteral("missing"), true)));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_NE(dynamic_cast<const GrpcEntityNotFoundFailure*>(missing.failure().get()), nullptr);
    // A failed read leaves nothing behind under the id, so a later read asks the backend again.
    EXPECT_EQ(cache->getItem(QStringLiteral("missing")), nullptr);
    EXPECT_TRUE(QCoro::waitFor(repository.remove(PatientId(QStringLiteral("x")))).isFailure());
}

TEST_F(PatientRepositoryTest, ANewPatientIsAnnouncedWithItsKindAndAsAChangeOfItsCustomer)
{
    const StreamServiceDataSourceTulmApi streamSource{config()};
    // The transformer gets this client's own identifier and compares the author of a change with
    // it. That is how the creation below comes back marked as thisClient. The empty last argument
    // means that no caches are handed over.
    ChangeStreamRepositoryTulmApi changeStream(
        streamSource, std::make_shared<ChangeStreamTransformer>(clock, ClientId::instance().value()), {});
    // All three kinds are registered because one creation is expected to show up on two of them,
    // livestock and customer.
    ChangeStreamAndCache registration = changeStream.registerChangeStreams(
        {StreamType::patientOwner, StreamType::patientAnimal, StreamType::patientLivestock});
    std::vector<ChangeEvent> events;
    ChangeStreamSubscription subscription = registration.stream->listen([&](const Result<ChangeEvent>& item) {
        item.whenSuccess([&](const ChangeEvent& event) {
            // Confirmations of the connection are left out, so events[0] and events[1] below are
            // real changes.
            if (!event.isConnectionConfirmation())
                events.push_back(event);
        });
    });
    // Waits up to 20 seconds for the condition and keeps processing Qt events meanwhile, since
    // stream items could not be delivered if this thread just slept. The condition is evaluated
    // once more at the end, so one that comes true as time runs out still counts.
    const auto until = [](const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return condition();
    };
    // The stream has to be open before anything is created; a change made earlier could pass
    // before anyone listens. The lambda needs no capture, as backend is a static member.
    ASSERT_TRUE(until([] { return backend->openStreamCount() == 1; }));

    const auto created = QCoro::waitFor(
        repository.create(Patient::build({.isAnimal = false,
                                          .patientOwnerId = PatientOwnerId(QString::fromLatin1(seed::kOwnerHofBauer)),
                                          .name = QStringLiteral("Kälber Stall 2"),
                                          .averageWeight = 120.0})));
    ASSERT_TRUE(created.isSuccess());
    // One creation brings two events in a fixed order: first the new herd, then its customer as
    // updated, because the customer's list of patients has grown.
    ASSERT_TRUE(until([&] { return events.size() >= 2; }));
    // The id of a patient event carries the kind, so a listener can pass it to read as it is. The
    // pointer is null if the event holds an id of another type.
    const auto* herd = events[0].idAs<TypedAnimalId>();
    ASSERT_NE(herd, nullptr);
    EXPECT_EQ(*herd, TypedAnimalId(created.data().value(), true));
    EXPECT_EQ(events[0].changeType(), ChangeType::created);
    EXPECT_EQ(events[0].changedBy(), ChangedBy::thisClient);
    EXPECT_EQ(events[1].streamType(), StreamType::patientOwner);
    EXPECT_EQ(events[1].changeType(), ChangeType::updated);
    EXPECT_EQ(events[1].id(), PatientOwnerId(QString::fromLatin1(seed::kOwnerHofBauer)));

    // A patient of a customer that does not exist is refused and announced nowhere.
    const auto orphan = QCoro::waitFor(repository.create(
        Patient::build({.patientOwnerId = PatientOwnerId(QStringLiteral("nobody")), .birthday = DateTime::utc(2020)})));
    EXPECT_TRUE(orphan.isFailure());
    // The listener refers to the local events by reference, so the subscription is ended while
    // they still exist.
    subscription.cancel();
    ASSERT_TRUE(until([] { return backend->openStreamCount() == 0; }));
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
} // namespace movra
