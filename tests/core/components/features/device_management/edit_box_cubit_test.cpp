/*
 * Checks how the cubit of the edit dialog collects its choices and writes a box back. The fixture
 * scripts three reference repositories and a box store, and makeCubit() hands all four to a new
 * cubit, so a test can still change an answer first. initialize() brings the sorted lists and the
 * values of the box into the state; updateBox() and deleteBox() write. Results are taken from the
 * state, from the failures emitted on the way and from the calls the store recorded.
 */
#include "core/components/features/device_management/edit_box_cubit.h"
#include "kivo_localization/l10n.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "tests/core/components/features/device_management/box_store.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;
using testing::BoxStore;
using testing::grpcFailure;
using testing::makeBox;
using testing::serialsOf;

using testing::FakeCountryRepository;
using testing::FakeReferenceList;

// Identifiers whose translated names the catalogue knows, in no particular order of name.
const char* const kNamed[] = {seed::kBoxLanguageSpanish, seed::kBoxLanguageGerman, seed::kBoxLanguageDutch,
                              seed::kBoxLanguageEnglish, seed::kBoxLanguageFrench};

class EditBoxCubitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        QList<CountryEntity> countries;
        QList<BoxLanguageEntity> languages;
        // Countries and languages share the same identifiers, as both are keyed by a
        // CountryReference. The loop sets no states on a country; just the first one gets some
        // below.
        for (const char* id : kNamed) {
            CountryEntity country;
            country.reference = CountryReference(QString::fromLatin1(id));
            countries.append(country);
            languages.append(BoxLanguageEntity{CountryReference(QString::fromLatin1(id)), QStringLiteral("x")});
        }
        // One country with states, given out of order.
        countries[0].countryStateReferences =
            QList<CountryStateReference>{CountryStateReference(QString::fromLatin1(seed::kBoxLanguageGerman)),
                                         CountryStateReference(QString::fromLatin1(seed::kBoxLanguageDutch))};
        countryRepository->onReadAll.returns(countries);
        languageRepository->onReadAll.returns(languages);
        timezoneRepository->onReadAll.answers(Result<QList<BoxTimezone>>::success(
            {BoxTimezone{BoxTimezoneReference(QString::fromLatin1(seed::kTimezoneYangon)), QStringLiteral("y"), {}},
             BoxTimezone{
                 BoxTimezoneReference(QString::fromLatin1(seed::kTimezoneMidAtlantic)), QStringLiteral("m"), {}}}));
        Box box = makeBox(QStringLiteral("QB-1"), BoxMode::online);
        // Differs from the tenant given in makeCubit(), which lets the saving test tell which of
        // the two is sent.
        box.config.tenantId = TenantId(QStringLiteral("tenant-read-from-the-box"));
        box.config.country = CountryReference(QString::fromLatin1(seed::kBoxLanguageFrench));
        // Matches no entry of the language list, while the country and the time zone of this box
        // do match. That gives the loading test both outcomes.
        box.config.boxLanguage = BoxLanguageEntity{CountryReference(QStringLiteral("not-in-the-list")), QString()};
        box.config.timezone = BoxTimezoneReference(QString::fromLatin1(seed::kTimezoneYangon));
        boxes->setBox(box);
    }

    // Returns the cubit without calling initialize(), so tests can subscribe first or work with
    // one that has loaded nothing.
    std::unique_ptr<EditBoxCubit> makeCubit()
    {
        return std::make_unique<EditBoxCubit>(countryRepository, languageRepository, timezoneRepository, boxes,
                                              TenantId(QStringLiteral("tenant-of-the-dialog")),
                                              BoxSerialNumber(QStringLiteral("QB-1")));
    }

    std::shared_ptr<FakeCountryRepository> countryRepository = std::make_shared<FakeCountryRepository>();
    std::shared_ptr<FakeReferenceList<BoxLanguageEntity, BoxLanguageRepository>> languageRepository =
        std::make_shared<FakeReferenceList<BoxLanguageEntity, BoxLanguageRepository>>();
    std::shared_ptr<FakeReferenceList<BoxTimezone, BoxTimezoneRepository>> timezoneRepository =
        std::make_shared<FakeReferenceList<BoxTimezone, BoxTimezoneRepository>>();
    std::shared_ptr<BoxStore> boxes = std::make_shared<BoxStore>();
};

// Compares neighbours through compareLexicalTo of their references. Equal neighbours pass, and so
// does a list with fewer than two entries, where the loop does not run.
template<class T>
bool sortedByName(const QList<T>& list)
{
    for (qsizetype i = 1; i < list.size(); ++i) {
        if (list[i - 1].reference.compareLexicalTo(list[i].reference) > 0) {
            return false;
        }
    }
    return true;
}

TEST_F(EditBoxCubitTest, LoadsEveryCountrySortedWithTheBoxValuesThatMatch)
{
    auto cubit = makeCubit();
    QCoro::waitFor(cubit->initialize());
    const EditBoxState& state = cubit->state();
    ASSERT_TRUE(state.isLoaded());
    EXPECT_FALSE(state.isLoading);
    // Goes through the first argument recorded for the country reads; the flag has to be false, or
    // the list would be narrowed.
    for (const bool onlyBrolo : countryRepository->onReadAll.arguments<0>()) {
        EXPECT_FALSE(onlyBrolo) << "the edit dialog lists every country";
    }
    // A name must be there for an order by name to mean much, so this backs up the sorting checks
    // that follow.
    EXPECT_FALSE(state.countries->first().reference.name().isEmpty());
    EXPECT_TRUE(sortedByName(*state.countries));
    EXPECT_TRUE(sortedByName(*state.boxLanguages));
    EXPECT_TRUE(sortedByName(*state.boxTimezones));
    for (const CountryEntity& country : *state.countries) {
        // Asserted before it is dereferenced below. It covers the countries for which the fixture
        // set no states, so the cubit has to supply the list itself.
        ASSERT_TRUE(country.countryStateReferences) << "every country has a (possibly empty) list";
        const auto& states = *country.countryStateReferences;
        for (qsizetype i = 1; i < states.size(); ++i) {
            EXPECT_LE(states[i - 1].compareLexicalTo(states[i]), 0);
        }
    }
    // The box holds a bare reference; the state turns it into the matching entry of the country
    // list.
    ASSERT_TRUE(state.country());
    EXPECT_EQ(state.country()->reference.id().value(), seed::kBoxLanguageFrench);
    EXPECT_FALSE(state.language()) << "a configured language missing from the list starts empty";
    ASSERT_TRUE(state.timezone());
}

TEST_F(EditBoxCubitTest, AFailedReadEmitsItsFailureThenTheGenericOne)
{
    boxes->failBox(QStringLiteral("QB-1"), grpcFailure(QStringLiteral("error_box")));
    auto cubit = makeCubit();
    QStringList failures;
    // Subscribed before initialize() so that each failure is caught as it is emitted. The final
    // state holds one failure at most and could not show that there were two, nor their order.
    cubit->subscribe(nullptr, [&](const EditBoxState&, const EditBoxState& current) {
        if (current.failure) {
            failures.append(current.failure->errorCode() + QStringLiteral("|") + current.failure->message());
        }
    });
    QCoro::waitFor(cubit->initialize());
    EXPECT_EQ(failures, (QStringList{"error_box|unavailable", "error_common_error_description|Unknown failure: null"}));
    EXPECT_FALSE(cubit->state().isLoaded());
    EXPECT_FALSE(cubit->state().isLoading);
}

TEST_F(EditBoxCubitTest, SavingSendsTheDialogsTenantAndCompletes)
{
    auto cubit = makeCubit();
    QCoro::waitFor(cubit->initialize());
    // Built from the loaded state, so initialize() has to come first. The language is taken from
    // the list because the configured one matches nothing and language() is empty for this box.
    EditBoxValues values{QStringLiteral("Labor 2"),           QStringLiteral("10.0.0.2"),
                         QStringLiteral("255.0.0.0"),         QStringLiteral("10.0.0.1"),
                         QStringLiteral("10.0.0.1"),          cubit->state().boxLanguages->first(),
                         cubit->state().country()->reference, cubit->state().timezone()->reference};
    QCoro::waitFor(cubit->updateBox(values));
    ASSERT_EQ(boxes->onUpdateBoxConfig.count(), 1);
    // The sent tenant is the one passed to the constructor, not the one stored in the box that was
    // read.
    EXPECT_EQ(boxes->updated(0).tenantId.value(), "tenant-of-the-dialog");
    EXPECT_EQ(boxes->updated(0).serialNumber.value(), "QB-1");
    EXPECT_EQ(boxes->updated(0).name, "Labor 2");
    EXPECT_TRUE(cubit->state().isComplete);

    // Without a time zone nothing is sent.
    values.timezone.reset();
    // A new cubit, since the first already has isComplete set and could not show that this save
    // did not complete.
    auto second = makeCubit();
    QCoro::waitFor(second->updateBox(values));
    // Still the one call of the first save: the check for the time zone comes before the
    // repository is asked.
    EXPECT_EQ(boxes->onUpdateBoxConfig.count(), 1);
    EXPECT_FALSE(second->state().isComplete);
    EXPECT_TRUE(second->state().failure);
}

TEST_F(EditBoxCubitTest, DeletionCompletesOrKeepsTheFailureUntilReset)
{
    auto cubit = makeCubit();
    // Set after the cubit is made, as the cubit asks the store only when it deletes. No
    // initialize() is needed for a deletion.
    boxes->failWrites(grpcFailure(QStringLiteral("error_delete")));
    QCoro::waitFor(cubit->deleteBox());
    // The refused deletion was still sent once, with the serial number from the constructor.
    EXPECT_EQ(serialsOf(boxes->onDeleteBox), QStringList{"QB-1"});
    ASSERT_TRUE(cubit->state().failure);
    EXPECT_FALSE(cubit->state().isComplete);
    EXPECT_FALSE(cubit->state().isLoading);
    QCoro::waitFor(cubit->resetFailure());
    EXPECT_FALSE(cubit->state().failure);

    // A null failure makes writes succeed again, so the same cubit can show that a retry works
    // after a refusal.
    boxes->failWrites(nullptr);
    QCoro::waitFor(cubit->deleteBox());
    EXPECT_TRUE(cubit->state().isComplete);
    EXPECT_FALSE(cubit->state().failure);
}

} // namespace
} // namespace movra
