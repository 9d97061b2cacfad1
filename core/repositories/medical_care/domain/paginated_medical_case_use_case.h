#pragma once

#include "core/bloc/paginated_data_use_case.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

#include <memory>

namespace movra {

// The pages of the medical-case list: plain pages from the medical-care repository, searched
// pages from the search repository. Failures are passed on unchanged (the repositories log).
class PaginatedMedicalCaseUseCase final : public PaginatedDataUseCase<MedicalCaseId>
{
public:
    PaginatedMedicalCaseUseCase(std::shared_ptr<MedicalCareRepository> medicalCareRepository,
                                std::shared_ptr<ElasticSearchRepository> searchRepository)
        : m_medicalCareRepository(std::move(medicalCareRepository))
        , m_searchRepository(std::move(searchRepository))
    {
    }

    QCoro::Task<Result<QList<MedicalCaseId>>> get(int limit, int page) override;
    QCoro::Task<Result<QList<MedicalCaseId>>> search(int limit, int page, QString query) override;
    QCoro::Task<Result<PaginatedData<MedicalCaseId>>> getPageForElement(MedicalCaseId element, int limit) override;

private:
    std::shared_ptr<MedicalCareRepository> m_medicalCareRepository;
    std::shared_ptr<ElasticSearchRepository> m_searchRepository;
};

} // namespace movra
