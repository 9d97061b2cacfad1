#pragma once

#include "core/bloc/paginated_data_use_case.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

#include <memory>

namespace movra {

// The pages of the customer list: plain pages from the customer repository, searched pages from
// the search. Page numbers, sizes and failures pass through unchanged.
class PaginatedPatientOwnerUseCase : public PaginatedDataUseCase<PatientOwnerId>
{
public:
    PaginatedPatientOwnerUseCase(std::shared_ptr<const PatientOwnerRepository> patientOwnerRepository,
                                 std::shared_ptr<const ElasticSearchRepository> searchRepository)
        : m_owners(std::move(patientOwnerRepository))
        , m_search(std::move(searchRepository))
    {
    }

    QCoro::Task<Result<QList<PatientOwnerId>>> get(int limit, int page) override;
    QCoro::Task<Result<QList<PatientOwnerId>>> search(int limit, int page, QString query) override;
    QCoro::Task<Result<PaginatedData<PatientOwnerId>>> getPageForElement(PatientOwnerId element, int limit) override;

private:
    std::shared_ptr<const PatientOwnerRepository> m_owners;
    std::shared_ptr<const ElasticSearchRepository> m_search;
};

} // namespace movra
