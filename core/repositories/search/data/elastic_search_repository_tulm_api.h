#pragma once

#include "core/repositories/search/domain/elastic_search_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

namespace movra {

// The searches over the ElasticsearchService. No cache, no retry, no page arithmetic: the
// query, page and page size go out exactly as given and the page that comes back repeats them.
class ElasticSearchRepositoryTulmApi final : public ElasticSearchRepository
{
public:
    explicit ElasticSearchRepositoryTulmApi(const ElasticSearchDataSourceTulmApi& dataSource) : m_dataSource(dataSource)
    {
    }

    QCoro::Task<Result<PatientOwnerPage>> searchPatientOwner(int page, int pageSize, QString query) const override;
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCases(int page, int pageSize, QString query) const override;
    QCoro::Task<Result<MedicalCasePage>> searchMedicalCasesForPatient(int page, int pageSize, PatientId patientId,
                                                                      QString query) const override;
    QCoro::Task<Result<TestGuidePage>> searchTestGuides(int page, int pageSize, QString query) const override;

    static QString repositoryName() { return QStringLiteral("ElasticSearchRepositoryTulmApi"); }

private:
    using Api = ElasticSearchDataSourceTulmApi::Api;
    const ElasticSearchDataSourceTulmApi& m_dataSource;
};

} // namespace movra
