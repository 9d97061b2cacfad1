/*
 * Checks reference data at three levels: the reference values alone, the mapping from hand-built
 * messages to entities, and whole reads against the suite's fake backend. In the reads, a
 * repository asks its data source, which calls the fake server, and the answer comes back as a
 * success or failure result. The server is shared by the tests of a suite, so a scripted reply is
 * taken away again with an empty list of replies. Call counts start at zero for each test, and the
 * clock moves only by hand, so expiry needs no waiting.
 */
#include "core/repositories/reference_data/data/reference_data_repositories_tulm_api.h"
#include "kivo_localization/l10n.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"
#include "tulm_api/failures/grpc_failure.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>

namespace movra {
namespace {

namespace seed = fake::seed;
using testing::SeededBackendTest;

// --- References ------------------------------------------------------------------------------

TEST(MovraReferenceTest, EqualOnlyWithinOneClassAndHashedAlike)
{
    const QString id = QString::fromLatin1(seed::kCountryGermany);
    EXPECT_EQ(CountryReference(id), CountryReference(id));
    EXPECT_NE(CountryReference(id), CountryReference(QStringLiteral("other")));
    // Comparing two kinds of reference compiles and gives false, so an id that turns up in two
    // lists can't be mistaken for the same thing.
    EXPECT_FALSE(CountryReference(id) == BoxTimezoneReference(id)) << "same id, different kinds";
    EXPECT_EQ(std::hash<CountryReference>{}(CountryReference(id)), std::hash<CountryReference>{}(CountryReference(id)));

    // Needs equality and hash to agree: two equal references with different hashes could both stay
    // in the set and make its size 2.
    std::unordered_set<CountryReference> set{CountryReference(id), CountryReference(id)};
    EXPECT_EQ(set.size(), 1u);
}

TEST(MovraReferenceTest, NameIsEmptyForUnsetTheCatalogueTextOrTheKey)
{
    // The language is loaded before the first name is asked for, since the expected "Dog" is the
    // English text.
    L10n::load(u"en");
    EXPECT_EQ(AnimalSpeciesReference(QString()).name(), QString());
    // The nil UUID counts as unset, just like an empty id, and must not fall through to the key.
    EXPECT_EQ(AnimalSpeciesReference(UniqueId::nilUuid()).name(), QString());
    EXPECT_EQ(AnimalSpeciesReference(QString::fromLatin1(seed::kSpeciesDog)).name(), QStringLiteral("Dog"));
    // Without a catalogue text the name is the key itself: the prefix "reference_data_" plus the
    // id with its dash turned into an underscore, so "ab-cd" gives "reference_data_ab_cd".
    EXPECT_EQ(AnimalSpeciesReference(QStringLiteral("ab-cd")).name(), QStringLiteral("reference_data_ab_cd"));

    const AnimalSpeciesReference dog(QString::fromLatin1(seed::kSpeciesDog));
    const AnimalSpeciesReference cat(QString::fromLatin1(seed::kSpeciesCat));
    // Only the sign of the result counts. Dog sorts after cat, so the result is positive, and
    // swapping the two sides must turn it negative.
    EXPECT_GT(dog.compareLexicalTo(cat), 0);
    EXPECT_LT(cat.compareLexicalTo(dog), 0);
    EXPECT_EQ(dog.compareLexicalTo(dog), 0);
}

// --- Mapping -----------------------------------------------------------------------------------

TEST(ReferenceDataMappingTest, EachListMapsItsFields)
{
    // The mapping needs no backend; the data sources are never called here.
    const AnimalSpeciesDataSourceTulmApi speciesSource(GrpcConfig{QStringLiteral("127.0.0.1"), 1, false, {}});
    // The source is declared before the repository built on it, so it is also destroyed after it.
    const AnimalSpeciesRepositoryTulmApi speciesRepository(speciesSource);
    // With nothing but an id set, the entity gets two empty lists and false; absent fields are no
    // error.
    AnimalSpecies_ReferenceDataServiceDto bare;
    bare.set_id("s1");
    EXPECT_EQ(speciesRepository.toEntity(bare),
              (AnimalSpecies{AnimalSpeciesReference(QStringLiteral("s1")), {}, {}, false}));
    bare.add_breeds()->set_id("b1");
    bare.add_breeds()->set_id("b1"); // duplicates stay
    bare.add_genders()->set_id("g1");
    bare.set_is_food_producing_visible(true);
    const AnimalSpecies species = speciesRepository.toEntity(bare);
    // Comparing whole lists checks the order and the number of entries too, so a mapping that
    // removed the second "b1" would fail here.
    EXPECT_EQ(species.breedReferences, (QList<AnimalBreedReference>{AnimalBreedReference(QStringLiteral("b1")),
                                                                    AnimalBreedReference(QStringLiteral("b1"))}));
    EXPECT_EQ(species.genderReferences, QList<AnimalGenderReference>{AnimalGenderReference(QStringLiteral("g1"))});
    EXPECT_TRUE(species.isFoodProducingVisible);

    const IdentificationFeatureTypeDataSourceTulmApi typeSource(GrpcConfig{QStringLiteral("127.0.0.1"), 1, false, {}});
    const IdentificationFeatureTypeRepositoryTulmApi types(typeSource);
    // One flag in the message feeds two in the entity, which are opposites: false gives
    // availableForAnimal true and availableForLiveStock false, and true gives the reverse. Both
    // values run, so a constant in either field would be noticed.
    for (bool livestock : {false, true}) {
        IdentificationType_ReferenceDataServiceDto type;
        type.set_id("t");
        type.set_available_for_live_stock(livestock);
        const IdentificationFeatureType entity = types.toEntity(type);
        EXPECT_EQ(entity.availableForLiveStock, livestock);
        EXPECT_NE(entity.availableForAnimal, entity.availableForLiveStock);
    }

    const CountryDataSourceTulmApi countrySource(GrpcConfig{QStringLiteral("127.0.0.1"), 1, false, {}});
    const CountryRepositoryTulmApi countries(countrySource);
    CountryList_ReferenceDataServiceDto country;
    country.set_id("c");
    country.set_iso2("DE");
    country.set_iso3("DEU");
    country.set_country_calling_code("+49");
    country.add_states()->set_id("st");
    const CountryEntity mapped = countries.toEntity(country);
    EXPECT_EQ(mapped.iso3, QStringLiteral("DEU"));
    EXPECT_EQ(mapped.countryCallingCode, QStringLiteral("+49"));
    ASSERT_TRUE(mapped.countryStateReferences.has_value());
    EXPECT_EQ(*mapped.countryStateReferences,
              QList<CountryStateReference>{CountryStateReference(QStringLiteral("st"))});
    EXPECT_FALSE(mapped.isBroloCountry);
    // The expected value is an optional that holds an empty list. An optional without a value
    // would not equal it, so a country without states stays distinct from one whose states are
    // unset.
    EXPECT_EQ(countries.toEntity(CountryList_ReferenceDataServiceDto()).countryStateReferences,
              std::optional<QList<CountryStateReference>>(QList<CountryStateReference>{}))
        << "the list is always filled";

    // A box language from the list and one from a box configuration share the reference only.
    const BoxLanguageDataSourceTulmApi boxSource(GrpcConfig{QStringLiteral("127.0.0.1"), 1, false, {}});
    const BoxLanguageRepositoryTulmApi boxLanguages(boxSource);
    BoxLanguage_ReferenceDataServiceDto language;
    language.set_id("l");
    language.set_identifier("de");
    const BoxLanguageEntity fromList = boxLanguages.toEntity(language);
    // Same id, but an empty identifier instead of "de". Code that looks up a language must
    // therefore compare references, as comparing whole entities finds no match.
    const BoxLanguageEntity fromConfiguration{CountryReference(QStringLiteral("l")), QString()};
    EXPECT_EQ(fromList.reference, fromConfiguration.reference);
    EXPECT_NE(fromList, fromConfiguration);
}

// --- Repositories against the fake backend -------------------------------------------------------

class ReferenceDataRepositoryTest : public SeededBackendTest
{
protected:
    // The order of these two members matters: members are initialised as declared, and the
    // repository takes the source. config() reads the port of the running backend, which the
    // suite's setup starts before a fixture object is built.
    const CountryDataSourceTulmApi countrySource{config()};
    // The repository shares the fixture's clock, so advancing that clock in a test ages the cached
    // list.
    const CountryRepositoryTulmApi countries{countrySource, clock};
};

TEST_F(ReferenceDataRepositoryTest, ASecondReadWithinADayMakesNoCallAndAnExpiredOneReadsAgain)
{
    const auto first = QCoro::waitFor(countries.readAll());
    ASSERT_TRUE(first.isSuccess());
    const QList<CountryEntity>& read = first.data();
    const auto germany = std::find_if(read.begin(), read.end(), [](const CountryEntity& country) {
        return country.reference == CountryReference(QString::fromLatin1(seed::kCountryGermany));
    });
    // Ends the test if the country is missing, because the lines below dereference the iterator.
    ASSERT_NE(germany, read.end());
    EXPECT_EQ(germany->iso3, QStringLiteral("DEU"));
    EXPECT_EQ(germany->countryCallingCode, QStringLiteral("+49"));
    EXPECT_TRUE(germany->isBroloCountry);
    const auto unitedStates = std::find_if(read.begin(), read.end(), [](const CountryEntity& country) {
        return country.reference == CountryReference(QString::fromLatin1(seed::kCountryUnitedStates));
    });
    ASSERT_NE(unitedStates, read.end());
    EXPECT_EQ(unitedStates->countryCallingCode, QStringLiteral("+1"));
    // An unset optional is read as an empty list, so it fails the check instead of being
    // dereferenced.
    EXPECT_FALSE(unitedStates->countryStateReferences.value_or(QList<CountryStateReference>{}).isEmpty());

    clock->advance(std::chrono::hours(24)); // exactly at expiry still valid
    const auto second = QCoro::waitFor(countries.readAll());
    EXPECT_EQ(second, first);
    // The call count is what proves the cache was used; equal data alone would not, since the
    // backend would send the same seed again.
    EXPECT_EQ(callCount("/ReferenceDataService/ReadCountries"), 1u);

    // Now 24 hours and one microsecond after the first read, just past the limit, so the next read
    // goes to the backend and the count rises from 1 to 2.
    clock->advance(std::chrono::microseconds(1));
    const auto third = QCoro::waitFor(countries.readAll());
    EXPECT_EQ(third, first);
    EXPECT_EQ(callCount("/ReferenceDataService/ReadCountries"), 2u);
    EXPECT_TRUE(countries.cache().isNotEmpty());
}

// The cache must hold the unfiltered list. The first read stores three countries, the second picks
// one of them without a new call; filtering before storing would let one caller's choice shorten
// another's list.
TEST_F(ReferenceDataRepositoryTest, ServedCountriesFilterAfterTheCache)
{
    // The served flag stays unset, which makes this the country the filter drops. It is added on
    // both sides of the served one, so the filter has to skip entries at the front and at the
    // back.
    CountryList_ReferenceDataServiceDto other;
    other.set_id("not-served");
    ReadCountriesResponse response;
    *response.add_countries() = other;
    CountryList_ReferenceDataServiceDto served;
    served.set_id("served");
    served.set_is_brolo_country(true);
    *response.add_countries() = served;
    *response.add_countries() = other;
    backend->script("/ReferenceDataService/ReadCountries", fake::FakeReply::of(response));

    const auto all = QCoro::waitFor(countries.readAll(false));
    const auto onlyServed = QCoro::waitFor(countries.readAll(true));
    // Removes the scripted reply before the first assertion that can end the test; otherwise a
    // failing test would leave it in place for the next ones.
    backend->script("/ReferenceDataService/ReadCountries", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(all.isSuccess());
    ASSERT_TRUE(onlyServed.isSuccess());
    EXPECT_EQ(all.data().size(), 3) << "nothing is removed or sorted";
    ASSERT_EQ(onlyServed.data().size(), 1);
    EXPECT_EQ(onlyServed.data().front().reference.id().value(), QStringLiteral("served"));
    EXPECT_EQ(callCount("/ReferenceDataService/ReadCountries"), 1u);
}

TEST_F(ReferenceDataRepositoryTest, AFailureIsLoggedOnceCachesNothingAndTheNextReadCallsAgain)
{
    backend->script("/ReferenceDataService/ReadCountries",
                    fake::FakeReply::failure(grpc::StatusCode::UNAVAILABLE, "down", "error_ServiceDown"));
    const auto failed = QCoro::waitFor(countries.readAll(true));
    backend->script("/ReferenceDataService/ReadCountries", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(failed.isFailure());
    // The cast to a pointer gives null for another failure type, so this checks the concrete class
    // without throwing.
    EXPECT_NE(dynamic_cast<const GrpcFailure*>(failed.failure().get()), nullptr);
    // The numeric code is the gRPC status, while errorCode() carries the text key sent by the
    // backend.
    EXPECT_EQ(failed.failure()->code(), int(grpc::StatusCode::UNAVAILABLE));
    EXPECT_EQ(failed.failure()->errorCode(), QStringLiteral("error_ServiceDown"));
    EXPECT_EQ(errorsLoggedBy(QStringLiteral("CountryRepositoryTulmApi")), 1u);
    // The failure leaves the cache empty, so the read below calls again although the clock has not
    // moved. That makes two calls: the failed one and the successful one.
    EXPECT_FALSE(countries.cache().isNotEmpty());

    EXPECT_TRUE(QCoro::waitFor(countries.readAll()).isSuccess());
    EXPECT_EQ(callCount("/ReferenceDataService/ReadCountries"), 2u);
}

// Checks of the first or last entry pin the backend's order, and the sizes pin the seed, so adding
// a seed row means changing the number here.
TEST_F(ReferenceDataRepositoryTest, EveryListReadsItsSeedInOrder)
{
    const auto cfg = config();
    const AnimalCoatOfHairDataSourceTulmApi coatSource{cfg};
    const AnimalSpeciesDataSourceTulmApi speciesSource{cfg};
    const BoxLanguageDataSourceTulmApi boxLanguageSource{cfg};
    const BoxTimezoneDataSourceTulmApi timezoneSource{cfg};
    const EMailTypeDataSourceTulmApi mailSource{cfg};
    const IdentificationFeatureTypeDataSourceTulmApi identificationSource{cfg};
    const PhoneNumberTypeDataSourceTulmApi phoneSource{cfg};
    const SystemLanguageDataSourceTulmApi languageSource{cfg};

    // The temporary repository lives until the end of the full expression, and waitFor finishes
    // within it. Keeping the task and waiting for it in a later statement would outlive the
    // repository.
    const auto coats = QCoro::waitFor(AnimalCoatOfHairRepositoryTulmApi(coatSource).readAll());
    ASSERT_TRUE(coats.isSuccess());
    EXPECT_EQ(coats.data().front(), AnimalCoatOfHairReference(QString::fromLatin1(seed::kCoatShorthair)));

    const auto species = QCoro::waitFor(AnimalSpeciesRepositoryTulmApi(speciesSource).readAll());
    ASSERT_TRUE(species.isSuccess());
    EXPECT_EQ(species.data().front().reference, AnimalSpeciesReference(QString::fromLatin1(seed::kSpeciesDog)));
    // The dog's breeds, with its "mixed" and "unknown" entries.
    EXPECT_EQ(species.data().front().breedReferences.size(), 6);

    const auto boxLanguages = QCoro::waitFor(BoxLanguageRepositoryTulmApi(boxLanguageSource).readAll());
    ASSERT_TRUE(boxLanguages.isSuccess());
    EXPECT_EQ(boxLanguages.data().front().identifier, QStringLiteral("de"));

    const auto timezones = QCoro::waitFor(BoxTimezoneRepositoryTulmApi(timezoneSource).readAll());
    ASSERT_TRUE(timezones.isSuccess());
    EXPECT_EQ(timezones.data().size(), 5);

    const auto mailTypes = QCoro::waitFor(EMailTypeRepositoryTulmApi(mailSource).readAll());
    ASSERT_TRUE(mailTypes.isSuccess());
    EXPECT_EQ(mailTypes.data().size(), 2);

    const auto identificationTypes =
        QCoro::waitFor(IdentificationFeatureTypeRepositoryTulmApi(identificationSource).readAll());
    ASSERT_TRUE(identificationTypes.isSuccess());
    EXPECT_TRUE(identificationTypes.data().back().availableForLiveStock);

    const auto phoneTypes = QCoro::waitFor(PhoneNumberTypeRepositoryTulmApi(phoneSource).readAll());
    ASSERT_TRUE(phoneTypes.isSuccess());
    EXPECT_EQ(phoneTypes.data().size(), 5);

    const auto languages = QCoro::waitFor(SystemLanguageRepositoryTulmApi(languageSource).readAll());
    ASSERT_TRUE(languages.isSuccess());
    EXPECT_EQ(languages.data().front().languageCode, QStringLiteral("de"));
    // The locale is derived from the language code, here "de".
    EXPECT_EQ(languages.data().front().locale().language(), QLocale::German);
}

// An empty answer is a success with an empty list, not a failure, so callers have to check for
// emptiness themselves.
TEST_F(ReferenceDataRepositoryTest, AnEmptyListIsASuccess)
{
    backend->script("/ReferenceDataService/ReadMailTypes", fake::FakeReply::of(ReadMailTypesResponse()));
    const EMailTypeDataSourceTulmApi source{config()};
    const auto empty = QCoro::waitFor(EMailTypeRepositoryTulmApi(source).readAll());
    backend->script("/ReferenceDataService/ReadMailTypes", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.data().isEmpty());
}

} // namespace
} // namespace movra
