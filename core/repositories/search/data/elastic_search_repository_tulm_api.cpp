/*
 * Runs four full-text searches as coroutines and turns the hits of each into typed identifiers. A
 * search copies its arguments into a lambda, which fills the shared search message, makes one call
 * and builds the page from the response. A failed call leaves the lambda as an exception through
 * takeOrThrow, and runRepositoryCall turns it into a failed Result. The repository holds its data
 * source by reference and the lambdas capture this, so both must outlive a pending search.
 */
#include "core/repositories/search/data/elastic_search_repository_tulm_api.h"

#include "core/repositories/reference_data/data/repository_call.h"

namespace movra {

namespace {

::SearchRequest_ElasticsearchServiceDto searchRequest(int page, int pageSize, const QString& query)
{
    ::SearchRequest_ElasticsearchServiceDto request;
    // The text is sent as UTF-8, which toStdString produces. An empty query is not caught here and
    // goes out as an empty string.
    request.set_query(query.toStdString());
    request.set_page(page);
    request.set_page_size(pageSize);
    return request;
}

// The hits as identifiers, in order, repetitions kept.
template<class Id>
QList<Id> idsOf(const google::protobuf::RepeatedPtrField<std::string>& results)
{
    QList<Id> ids;
    // Sized by the hits received rather than by the page size, because a page can hold fewer
    // entries than were asked for.
    ids.reserve(results.size());
    for (const std::string& result : results)
        ids.push_back(Id(QString::fromStdString(result)));
    return ids;
}

} // namespace

QCoro::Task<Result<PatientOwnerPage>> ElasticSearchRepositoryTulmApi::searchPatientOwner(int page, int pageSize,
                                                                                         QString query) const
{
    // The query is captured by value because the body suspends at the call; a reference to the
    // caller's string could dangle by the time it resumes.
    return runRepositoryCall<PatientOwnerPage>(
        repositoryName(), [this, page, pageSize, query]() -> QCoro::Task<PatientOwnerPage> {
            ::SearchPatientOwnerRequest request;
            *request.mutable_search_request() = searchRequest(page, pageSize, query);
            // The response is kept in a named local so that the repeated field read below stays
            // valid while idsOf walks through it.
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::SearchPatientOwner, std::move(request)));
            // Page and page size are the arguments, not values from the response. For page 3, size
            // 20 and 7 hits the result holds 7 identifiers with page 3 and size 20.
            co_return PatientOwnerPage{idsOf<PatientOwnerId>(response.search_results()), page, pageSize};
        });
}

QCoro::Task<Result<MedicalCasePage>> ElasticSearchRepositoryTulmApi::searchMedicalCases(int page, int pageSize,
                                                                                        QString query) const
{
    return runRepositoryCall<MedicalCasePage>(
        repositoryName(), [this, page, pageSize, query]() -> QCoro::Task<MedicalCasePage> {
            ::SearchMedicalCasesRequest request;
            *request.mutable_search_request() = searchRequest(page, pageSize, query);
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::SearchMedicalCases, std::move(request)));
            co_return MedicalCasePage{idsOf<MedicalCaseId>(response.search_results()), page, pageSize};
        });
}

// Narrows the case search to one patient through its own request type and backend method; the
// result has the same page type as searchMedicalCases.
QCoro::Task<Result<MedicalCasePage>> ElasticSearchRepositoryTulmApi::searchMedicalCasesForPatient(int page,
                                                                                                  int pageSize,
                                                                                                  PatientId patientId,
                                                                                                  QString query) const
{
    return runRepositoryCall<MedicalCasePage>(
        repositoryName(), [this, page, pageSize, patientId, query]() -> QCoro::Task<MedicalCasePage> {
            ::SearchMedicalCasesForPatientRequest request;
            *request.mutable_search_request() = searchRequest(page, pageSize, query);
            // The patient identifier sits beside the nested search message, not inside it, so
            // searchRequest stays the same for all four searches. An empty identifier is sent as
            // it is.
            request.set_patient_id(patientId.value().toStdString());
            const auto response =
                takeOrThrow(co_await m_dataSource.call(&Api::SearchMedicalCasesForPatient, std::move(request)));
            co_return MedicalCasePage{idsOf<MedicalCaseId>(response.search_results()), page, pageSize};
        });
}

QCoro::Task<Result<TestGuidePage>> ElasticSearchRepositoryTulmApi::searchTestGuides(int page, int pageSize,
                                                                                    QString query) const
{
    return runRepositoryCall<TestGuidePage>(
        repositoryName(), [this, page, pageSize, query]() -> QCoro::Task<TestGuidePage> {
            ::SearchTestGuideRequest request;
            *request.mutable_search_request() = searchRequest(page, pageSize, query);
            // The request is moved because it is not used again; anything it should carry has to
            // be set before this line.
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::SearchTestGuide, std::move(request)));
            co_return TestGuidePage{idsOf<TestGuideId>(response.search_results()), page, pageSize};
        });
}

} // namespace movra
