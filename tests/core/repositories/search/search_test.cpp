/*
 * Drives the patient owner paging use case and the search repository against a seeded backend,
 * with both data sources naming the same practice through their interceptors. The use case sits on
 * two repositories, one for reading owners and one for searching, and the tests check what comes
 * back as well as the request messages the backend recorded. Replies come from the seeded store
 * except where a test scripts them for a path, and such a script is replaced by an empty list once
 * it has served. Coroutines are run to their end with QCoro::waitFor, so the order of the
 * statements is the order of the calls.
 */
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "core/repositories/search/data/elastic_search_repository_tulm_api.h"
#include "core/repositories/search/domain/paginated_patient_owner_use_case.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"
#include "tulm_api/failures/grpc_failure.h"

#include "tulm_api/proto/medical_care.pb.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

namespace seed = fake::seed;

// Calls made for one practice, as the signed-in application makes them.
TulmApiInterceptors practice(const char* tenantId)
{
    // The first provider owns its QString copy of the id, so it does not depend on the caller's
    // pointer when a call is made later. The second yields no value, so only the tenant is
    // supplied.
    return {std::make_shared<TulmApiTenantBranchInterceptor>(
        [tenant = QString::fromLatin1(tenantId)] { return std::optional<QString>(tenant); },
        [] { return std::optional<QString>(); })};
}

// Keeps the order given, because the results are compared as lists and the same ids in another
// order would fail.
QList<PatientOwnerId> ownerIds(std::initializer_list<const char*> ids)
{
    QList<PatientOwnerId> result;
    for (const char* id : ids)
        result.push_back(PatientOwnerId(QString::fromLatin1(id)));
    return result;
}

// Members are initialised in the order they are declared, so the sources must stand before the
// repositories that take them, and the use case last.
class PaginatedPatientOwnerUseCaseTest : public testing::SeededBackendTest
{
protected:
    const PatientOwnerDataSourceTulmApi ownerSource{config(), practice(seed::kPracticeStadtpark)};
    const ElasticSearchDataSourceTulmApi searchSource{config(), practice(seed::kPracticeStadtpark)};
    // GoogleTest builds a new fixture object for each test, so this owner cache is not carried
    // from one test to the next. It runs on the fixture's clock.
    std::shared_ptr<PatientOwnerRepositoryTulmApi> owners = std::make_shared<PatientOwnerRepositoryTulmApi>(
        ownerSource, std::make_shared<CacheDataSourceInMemory<PatientOwner>>(clock));
    std::shared_ptr<ElasticSearchRepositoryTulmApi> search =
        std::make_shared<ElasticSearchRepositoryTulmApi>(searchSource);
    // Holds the same search repository that the tests also call directly, so both routes go
    // through one data source.
    PaginatedPatientOwnerUseCase useCase{owners, search};
};

TEST_F(PaginatedPatientOwnerUseCaseTest, PagesEndWithAShortThenAnEmptyPage)
{
    // The page sizes below are worked out from eight owners: with 5 to a page they are 5, then 8 -
    // 5 = 3, then 0. A changed seed count stops the build here instead of leaving those figures
    // stale.
    static_assert(seed::kStadtparkOwnerCount == 8);
    const auto first = QCoro::waitFor(useCase.get(5, 1));
    const auto second = QCoro::waitFor(useCase.get(5, 2));
    const auto third = QCoro::waitFor(useCase.get(5, 3));
    ASSERT_TRUE(first.isSuccess() && second.isSuccess() && third.isSuccess());
    EXPECT_EQ(first.data().size(), 5);
    EXPECT_EQ(first.data().front(), PatientOwnerId(QString::fromLatin1(seed::kOwnerAnnaSchmidt)));
    EXPECT_EQ(second.data().size(), 3);
    // Together with the first entry of page one this pins the order of the listing, which the page
    // lookup further down relies on.
    EXPECT_EQ(second.data().back(), PatientOwnerId(QString::fromLatin1(seed::kOwnerTierheim)));
    // A page past the end is a success with no entries, so a caller can stop on an empty page
    // without treating it as an error.
    EXPECT_TRUE(third.data().isEmpty());
    for (const QList<PatientOwnerId>& page : {first.data(), second.data()})
        for (const PatientOwnerId& id : page)
            EXPECT_NE(id, PatientOwnerId(QString::fromLatin1(seed::kOwnerReitstall))) << "another practice";

    // back() is the latest of the three reads, so page 3 is expected. Pages count from 1 and reach
    // the wire unshifted.
    const auto sent =
        backend->calls("/PatientOwnerService/ReadPatientOwners").back().requestAs<ReadPatientOwnersRequest>();
    EXPECT_EQ(sent.page(), 3);
    EXPECT_EQ(sent.page_size(), 5);

    // This owner is the eighth and last: page 1 covers places 1 to 5 and page 2 places 6 to 8, so
    // the lookup must answer page 2 along with that page's ids.
    const auto located =
        QCoro::waitFor(useCase.getPageForElement(PatientOwnerId(QString::fromLatin1(seed::kOwnerTierheim)), 5));
    ASSERT_TRUE(located.isSuccess());
    EXPECT_EQ(located.data().page, 2);
    EXPECT_EQ(located.data().results, second.data());
}

TEST_F(PaginatedPatientOwnerUseCaseTest, SearchesFindByNameCityOrPatientAndMayFindNothing)
{
    // One query and the exact list it must give; an empty list means a successful search without
    // matches.
    struct Case
    {
        const char* query;
        QList<PatientOwnerId> expected;
    };
    const Case cases[] = {
        {"schmidt", ownerIds({seed::kOwnerAnnaSchmidt})},
        {"Bello", ownerIds({seed::kOwnerAnnaSchmidt})},      // by the name of a patient
        {"tierheim köln", ownerIds({seed::kOwnerTierheim})}, // every word must occur
        {"Sonnenhof", {}},                                   // a customer of another practice
        {"no such customer", {}},
    };
    for (const Case& testCase : cases) {
        // The cases share the same assertion lines, so the trace is what tells which query failed.
        SCOPED_TRACE(testCase.query);
        // Decoded as UTF-8 because one query contains an ö, which takes two bytes; reading it as
        // Latin-1 would give two wrong characters and no match.
        const auto found = QCoro::waitFor(useCase.search(10, 1, QString::fromUtf8(testCase.query)));
        // A failed ASSERT leaves the whole test, not just this round of the loop, and it keeps
        // data() from being read on a failure.
        ASSERT_TRUE(found.isSuccess());
        EXPECT_EQ(found.data(), testCase.expected);
    }

    // The empty text is sent as it is and finds every customer, page by page.
    const auto all = QCoro::waitFor(search->searchPatientOwner(2, 5, QString()));
    ASSERT_TRUE(all.isSuccess());
    // The repository takes the page before the size, the reverse of the use case: (2, 5) here is
    // page 2 with 5 to a page, while get(5, 2) asks for the same slice. It holds the last 3 of the
    // 8 owners.
    EXPECT_EQ(all.data().page, 2);
    EXPECT_EQ(all.data().pageSize, 5);
    EXPECT_EQ(all.data().ids.size(), 3);
    const auto request =
        backend->calls("/ElasticsearchService/SearchPatientOwner").back().requestAs<SearchPatientOwnerRequest>();
    EXPECT_EQ(request.search_request().query(), "");
    EXPECT_EQ(request.search_request().page(), 2);
}

TEST_F(PaginatedPatientOwnerUseCaseTest, FailuresPassThroughUnchangedAndTheNextSearchIsIndependent)
{
    // The replies are served in order, one to a call. The second has no bytes at all, which is a
    // valid protobuf message with its fields at their defaults, so it stands for a successful
    // search with no results.
    backend->script("/ElasticsearchService/SearchPatientOwner",
                    {fake::FakeReply::failure(grpc::StatusCode::UNAVAILABLE, "index rebuilding", "error_SearchDown"),
                     fake::FakeReply::raw({})});
    const auto failed = QCoro::waitFor(useCase.search(10, 1, QStringLiteral("anna")));
    ASSERT_TRUE(failed.isFailure());
    // The code is the one the backend attached to the error, not the status text "index
    // rebuilding".
    EXPECT_EQ(failed.failure()->errorCode(), QStringLiteral("error_SearchDown"));
    // The failure passes through repository and use case but is logged once, under the
    // repository's name.
    EXPECT_EQ(errorsLoggedBy(ElasticSearchRepositoryTulmApi::repositoryName()), 1u);

    const auto next = QCoro::waitFor(useCase.search(10, 1, QStringLiteral("anna")));
    // Both scripted replies are used up by now; the script is emptied before the assertions that
    // could end the test early.
    backend->script("/ElasticsearchService/SearchPatientOwner", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(next.isSuccess());
    EXPECT_TRUE(next.data().isEmpty()) << "no results: an empty page";

    // An owner that cannot be located is a failure of its own kind, not an empty page or page 0.
    // The cast checks the class, which callers can tell apart from other gRPC failures.
    const auto notFound = QCoro::waitFor(useCase.getPageForElement(PatientOwnerId(QStringLiteral("gone")), 5));
    ASSERT_TRUE(notFound.isFailure());
    EXPECT_NE(dynamic_cast<const GrpcEntityNotFoundFailure*>(notFound.failure().get()), nullptr);
    // A size and page of zero are not raised to 1 on the way; the call is refused, and the
    // failure's code is the plain gRPC status number.
    EXPECT_EQ(QCoro::waitFor(useCase.get(0, 0)).failure()->code(), int(grpc::StatusCode::INVALID_ARGUMENT));
}

TEST_F(PaginatedPatientOwnerUseCaseTest, OtherSearchesKeepOrderAndRepetitionsAndSendTheirArguments)
{
    // Out of order and with c2 twice, so that sorting or removing duplicates anywhere on the way
    // would change the result.
    SearchMedicalCasesResponse cases;
    cases.add_search_results("c2");
    cases.add_search_results("c1");
    cases.add_search_results("c2");
    backend->script("/ElasticsearchService/SearchMedicalCases", fake::FakeReply::of(cases));
    // The reply sets only ids, so the 4 and 3 in the expected page have to come from these
    // arguments.
    const auto medicalCases = QCoro::waitFor(search->searchMedicalCases(4, 3, QStringLiteral("Husten")));
    backend->script("/ElasticsearchService/SearchMedicalCases", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(medicalCases.isSuccess());
    EXPECT_EQ(medicalCases.data(),
              (MedicalCasePage{{MedicalCaseId(QStringLiteral("c2")), MedicalCaseId(QStringLiteral("c1")),
                                MedicalCaseId(QStringLiteral("c2"))},
                               4,
                               3}));

    // Medical cases of one patient, over the store.
    MedicalCase_MedicalCareServiceDto bello;
    bello.mutable_id()->set_value("case-bello");
    bello.set_patient_id(seed::kAnimalBello);
    // Cases are found only by the practice of their customer.
    bello.set_patient_owner_id(seed::kOwnerAnnaSchmidt);
    bello.set_reason("Lahmheit hinten links");
    (*store)->put(seed::kMedicalCaseTable, "case-bello", bello);
    // A copy with the same customer and reason but another id and patient. The search text fits
    // both cases, so a search that ignored the patient would return two ids.
    MedicalCase_MedicalCareServiceDto mimi = bello;
    mimi.mutable_id()->set_value("case-mimi");
    mimi.set_patient_id(seed::kAnimalMimi);
    (*store)->put(seed::kMedicalCaseTable, "case-mimi", mimi);
    // The text is in lower case while the stored reason begins with a capital, so the match must
    // not depend on case.
    const auto forBello = QCoro::waitFor(search->searchMedicalCasesForPatient(
        1, 10, PatientId(QString::fromLatin1(seed::kAnimalBello)), QStringLiteral("lahmheit")));
    ASSERT_TRUE(forBello.isSuccess());
    EXPECT_EQ(forBello.data().ids, QList<MedicalCaseId>{MedicalCaseId(QStringLiteral("case-bello"))});
    // Checks the request as well as the result: the patient must travel as its own field.
    EXPECT_EQ(backend->calls("/ElasticsearchService/SearchMedicalCasesForPatient")
                  .back()
                  .requestAs<SearchMedicalCasesForPatientRequest>()
                  .patient_id(),
              seed::kAnimalBello);

    const auto guides = QCoro::waitFor(search->searchTestGuides(1, 10, QStringLiteral("thyroxin")));
    ASSERT_TRUE(guides.isSuccess());
    EXPECT_EQ(guides.data(), (TestGuidePage{{TestGuideId(QString::fromLatin1(seed::kTestGuideThyroid))}, 1, 10}));
    // Asking for a second page that has nothing on it gives a success with an empty list of ids.
    const auto noGuides = QCoro::waitFor(search->searchTestGuides(2, 10, QString()));
    ASSERT_TRUE(noGuides.isSuccess());
    EXPECT_TRUE(noGuides.data().ids.isEmpty());
}

} // namespace
} // namespace movra
