/*
 * Checks how test guide messages become entities and how the repository reads single entries from
 * a seeded backend. The mapping is called directly on messages built by hand, some of them passed
 * through protobuf's wire format first. Reads go through the repository and its data source, and
 * the recorded calls show whether a request was sent at all. Failures are expected as results that
 * keep their class, not as exceptions.
 */
#include "core/repositories/test_guide/data/test_guide_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"
#include "tulm_api/failures/grpc_failure.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;

// The source is declared first because the repository is constructed from it.
class TestGuideRepositoryTest : public testing::SeededBackendTest
{
protected:
    const TestGuideDataSourceTulmApi source{config()};
    const TestGuideRepositoryTulmApi repository{source, clock};
};

TEST_F(TestGuideRepositoryTest, AMessageWithoutWrappersMapsToEmptyTextsAndEuroPrices)
{
    TestGuide_ReferenceDataServiceDto bare;
    bare.set_id("tg");
    // A country outside the euro area, so that a currency derived from the country would show.
    bare.set_country_code("CH");
    bare.set_list_price(12.5);
    bare.set_pet_owner_list_price(20.0);
    const TestGuide guide = repository.toEntity(bare);
    // Walks over pointers to the entity's own members, so the texts are checked without being
    // copied; a field left out of the message must become an empty text.
    for (const QString* text :
         {&guide.acceptableSpecimenRequirement, &guide.methodologyAbbreviation, &guide.specimenStability,
          &guide.transportTemperature, &guide.interferences, &guide.rejectCriteria, &guide.sampleCollectionMethod,
          &guide.clinicalSignificance, &guide.storage, &guide.additionalInformation, &guide.specimenTubeType,
          &guide.synonym, &guide.laboratoryArea, &guide.components})
        EXPECT_TRUE(text->isEmpty());
    // The first amount is the list price and the second the pet owner's. They differ, so swapping
    // them would fail.
    EXPECT_EQ(guide.price, (Price{Currency{QStringLiteral("EUR"), QStringLiteral("€")}, 12.5, 20.0}))
        << "euro whatever the country";
    EXPECT_TRUE(guide.speciesIds.isEmpty());
    EXPECT_EQ(guide.testGuideType, TestGuideType::eTest);

    struct TypeCase
    {
        int wire;
        TestGuideType expected;
    };
    // Of these numbers only 1 gives a series test. 0 is also what an unset field reads as, and 7
    // and -3 stand for values the mapping does not name, which fall back to a single test.
    for (const TypeCase& typeCase : {TypeCase{0, TestGuideType::eTest}, TypeCase{1, TestGuideType::seriesTest},
                                     TypeCase{7, TestGuideType::eTest}, TypeCase{-3, TestGuideType::eTest}}) {
        TestGuide_ReferenceDataServiceDto typed;
        typed.set_test_guide_type(static_cast<TestGuideType_ReferenceDataServiceDto>(typeCase.wire));
        // Through the wire, as an unknown number arrives.
        TestGuide_ReferenceDataServiceDto parsed;
        // Proto3 keeps an enum number it does not know when parsing, so such a number does reach
        // the mapper and must be handled there.
        ASSERT_TRUE(parsed.ParseFromString(typed.SerializeAsString()));
        EXPECT_EQ(repository.toEntity(parsed).testGuideType, typeCase.expected) << typeCase.wire;
    }
}

TEST_F(TestGuideRepositoryTest, ReadsAnEntryEveryTimeWithItsDetails)
{
    const TestGuideId id(QString::fromLatin1(seed::kTestGuideEquineSeries));
    const auto first = QCoro::waitFor(repository.readTestGuide(id));
    const auto second = QCoro::waitFor(repository.readTestGuide(id));
    ASSERT_TRUE(first.isSuccess());
    EXPECT_EQ(first, second);
    // Two equal results could also come from a cache; the count of 2 calls is what shows that both
    // reads went to the backend.
    EXPECT_EQ(callCount("/ReferenceDataService/ReadTestGuide"), 2u) << "test guides are not cached";
    EXPECT_EQ(first.data().id, id);
    EXPECT_EQ(first.data().name, QStringLiteral("Fitnessprofil Pferd"));
    EXPECT_EQ(first.data().testGuideType, TestGuideType::seriesTest);
    // Compared as a list, so the order of the add-on codes counts as well.
    EXPECT_EQ(first.data().seriesAddOnTestCode, (QList<QString>{QStringLiteral("EQ-SAA"), QStringLiteral("EQ-CK")}));
    EXPECT_EQ(first.data().price.listPrice, 64.0);
    EXPECT_EQ(backend->calls("/ReferenceDataService/ReadTestGuide").front().requestAs<ReadTestGuideRequest>().id(),
              seed::kTestGuideEquineSeries);
}

TEST_F(TestGuideRepositoryTest, FailuresKeepTheirKindAndAreLogged)
{
    const auto missing = QCoro::waitFor(repository.readTestGuide(TestGuideId(QStringLiteral("nope"))));
    ASSERT_TRUE(missing.isFailure());
    // The test is on the class, because callers tell a missing entry from other failures by type.
    EXPECT_NE(dynamic_cast<const GrpcEntityNotFoundFailure*>(missing.failure().get()), nullptr);
    EXPECT_EQ(errorsLoggedBy(QStringLiteral("TestGuideRepositoryTulmApi")), 1u);

    // Reading the whole list is not available here: it gives a failed result with code 500 and an
    // "Unknown failure: " message, without reaching the backend.
    const auto whole = QCoro::waitFor(repository.readAll());
    ASSERT_TRUE(whole.isFailure());
    EXPECT_EQ(whole.failure()->code(), 500);
    EXPECT_TRUE(whole.failure()->message().startsWith(QStringLiteral("Unknown failure: ")));
    // The single recorded call, counted over all paths, is the earlier read of the missing entry.
    EXPECT_EQ(backend->calls().size(), 1u) << "the whole-list read sends nothing";
    // Neither failed read may leave anything in the cache.
    EXPECT_FALSE(repository.cache().isNotEmpty());
}

} // namespace
} // namespace movra
