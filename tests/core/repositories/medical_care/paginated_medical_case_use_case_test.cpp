#include "core/repositories/medical_care/data/medical_care_repository_tulm_api.h"
#include "core/repositories/medical_care/domain/paginated_medical_case_use_case.h"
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
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
    std::shared_ptr<MedicalCareRepositoryTulmApi> repository = std::make_shared<MedicalCareRepositoryTulmApi>(
        std::make_shared<MedicalCareDataSourceTulmApi>(config()),
        std::make_shared<MedicalCareRepositoryTulmApi::CaseCache>(clock),
        std::make_shared<MedicalCareRepositoryTulmApi::TreatmentCache>(clock));
};

// The search side of the paged list, answered by hand.
class ScriptedSearch final : public ElasticSearchRepository
{
public:
    Result<MedicalCasePage> answer = Result<MedicalCasePage>::success({});
    mutable int lastPage = 0;
    mutable int lastPageSize = 0;
    mutable QString lastQuery;

    QCoro::Task<Result<PatientOwnerPage>> searchPatientOwner(int, int, QString) const override
    {
        co_return Result<PatientOwnerPage>::failure(nullptr);
    }
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCases(int page, int pageSize, QString query) const override
    {
        lastPage = page;
        lastPageSize = pageSize;
        lastQuery = query;
        co_return answer;
    }
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCasesForPatient(int, int, PatientId, QString) const override
    {
        co_return Result<MedicalCasePage>::failure(nullptr);
    }
    QCoro::Task<Result<TestGuidePage>> searchTestGuides(int, int, QString) const override
    {
        co_return Result<TestGuidePage>::failure(nullptr);
    }
};

TEST_F(MedicalCareRepositoryTest, PaginatedMedicalCaseUseCase)
{
    auto search = std::make_shared<ScriptedSearch>();
    PaginatedMedicalCaseUseCase useCase(repository, search);

    const auto page = awaitResult(useCase.get(3, 1));
    ASSERT_TRUE(page.isSuccess());
    EXPECT_EQ(page.data().size(), 3);

    const auto element = awaitResult(useCase.getPageForElement(caseId(seed::kCaseDairyHerd), 3));
    ASSERT_TRUE(element.isSuccess());
    EXPECT_EQ(element.data().page, 2);
    EXPECT_EQ(element.data().results, QList<MedicalCaseId>{caseId(seed::kCaseDairyHerd)});

    search->answer = Result<MedicalCasePage>::success({{caseId("c9")}, 4, 7});
    const auto found = awaitResult(useCase.search(7, 4, QStringLiteral("bello")));
    ASSERT_TRUE(found.isSuccess());
    EXPECT_EQ(found.data(), QList<MedicalCaseId>{caseId("c9")});
    EXPECT_EQ(search->lastPage, 4);
    EXPECT_EQ(search->lastPageSize, 7);
    EXPECT_EQ(search->lastQuery, QStringLiteral("bello"));

    // Failures pass through as the very same object.
    const FailurePtr failure = std::make_shared<const UnknownFailure>(500, QStringLiteral("boom"));
    search->answer = Result<MedicalCasePage>::failure(failure);
    EXPECT_EQ(awaitResult(useCase.search(7, 1, QString())).failure(), failure);
    const auto missing = awaitResult(useCase.getPageForElement(caseId("no-such-case"), 3));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(missing.failure()));
}

} // namespace
} // namespace movra
