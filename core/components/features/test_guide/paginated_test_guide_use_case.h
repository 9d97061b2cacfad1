#pragma once

#include "core/bloc/paginated_data_use_case.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

#include <memory>

namespace movra {

// The pages of the test guide: every page comes from the search, the whole catalogue with
// the empty text. Finding the page of one entry is not offered.
class PaginatedTestGuideUseCase final : public PaginatedDataUseCase<TestGuideId>
{
public:
    explicit PaginatedTestGuideUseCase(std::shared_ptr<const ElasticSearchRepository> search)
        : m_search(std::move(search))
    {
    }

    QCoro::Task<Result<QList<TestGuideId>>> get(int limit, int page) override;
    QCoro::Task<Result<QList<TestGuideId>>> search(int limit, int page, QString query) override;
    // Always a failure: the test guide is never opened at an element.
    QCoro::Task<Result<PaginatedData<TestGuideId>>> getPageForElement(TestGuideId element, int limit) override;

private:
    std::shared_ptr<const ElasticSearchRepository> m_search;
};

} // namespace movra
