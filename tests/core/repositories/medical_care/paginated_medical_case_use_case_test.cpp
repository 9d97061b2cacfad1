/*
 * Checks paging, page lookup and search of medical cases through one use case that joins two
 * sources: a real repository talking to the seeded fake backend, and a search repository faked in
 * memory. Page and lookup results come from the seed, while search results are whatever the test
 * put into the fake just before the call. The last part checks how a failure from either side
 * arrives at the caller.
 */
#include "core/repositories/medical_care/data/medical_care_repository_tulm_api.h"
#include "core/repositories/medical_care/domain/paginated_medical_case_use_case.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::awaitResult;
namespace seed = fake::seed;

MedicalCaseId caseId(const char* id)
{
    return MedicalCaseId(QString::fromLatin1(id));
}

class MedicalCareRepositoryTest : public testing::SeededBackendTest
{
protected:
    // Must stay declared before the repository: members are initialised in order, and the cache
    // given to the repository takes this clock.
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
    std::shared_ptr<MedicalCareRepositoryTulmApi> repository = std::make_shared<MedicalCareRepositoryTulmApi>(
        std::make_shared<MedicalCareDataSourceTulmApi>(config()),
        std::make_shared<MedicalCareRepositoryTulmApi::CaseCache>(clock));
};

TEST_F(MedicalCareRepositoryTest, PaginatedMedicalCaseUseCase)
{
    // The search side of the paged list is answered by hand.
    auto search = std::make_shared<testing::FakeElasticSearchRepository>();
    PaginatedMedicalCaseUseCase useCase(repository, search);

    const auto page = awaitResult(useCase.get(3, 1));
    ASSERT_TRUE(page.isSuccess());
    EXPECT_EQ(page.data().size(), 3);

    const auto element = awaitResult(useCase.getPageForElement(caseId(seed::kCaseDairyHerd), 3));
    ASSERT_TRUE(element.isSuccess());
    // With pages of three the herd is expected alone on page 2, so a wrong page or an extra
    // neighbour fails here.
    EXPECT_EQ(element.data().page, 2);
    EXPECT_EQ(element.data().results, QList<MedicalCaseId>{caseId(seed::kCaseDairyHerd)});

    search->onSearchMedicalCases.returns(MedicalCasePage{{caseId("c9")}, 4, 7});
    const auto found = awaitResult(useCase.search(7, 4, QStringLiteral("bello")));
    ASSERT_TRUE(found.isSuccess());
    EXPECT_EQ(found.data(), QList<MedicalCaseId>{caseId("c9")});
    // The use case takes 7 before 4, but the search repository is expected to be called with 4
    // first.
    EXPECT_EQ(search->onSearchMedicalCases.calls().back(), std::make_tuple(4, 7, QStringLiteral("bello")));

    // Failures pass through as the very same object.
    const FailurePtr failure = std::make_shared<const UnknownFailure>(500, QStringLiteral("boom"));
    search->onSearchMedicalCases.fails(failure);
    // Shared pointers compare by address, so an equal copy would not pass.
    EXPECT_EQ(awaitResult(useCase.search(7, 1, QString())).failure(), failure);
    const auto missing = awaitResult(useCase.getPageForElement(caseId("no-such-case"), 3));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(missing.failure()));
}

} // namespace
} // namespace movra
