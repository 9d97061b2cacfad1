/*
 * Turns page requests into calls of the search repository and hands back only the ids of the page
 * found. A null repository and a failed search both come back as a failed Result.
 */
#include "core/components/features/test_guide/paginated_test_guide_use_case.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

QCoro::Task<Result<QList<TestGuideId>>> PaginatedTestGuideUseCase::get(int limit, int page)
{
    co_return co_await search(limit, page, QString());
}

QCoro::Task<Result<QList<TestGuideId>>> PaginatedTestGuideUseCase::search(int limit, int page, QString query)
{
    if (!m_search) {
        co_return Result<QList<TestGuideId>>::failure(makeFailure<UnknownFailure>(
            UnknownFailure::kCode, QStringLiteral("Unknown failure: no search repository")));
    }
    // The coroutine's own shared pointer keeps the repository alive across the await, even when
    // this object goes away meanwhile.
    const auto search = m_search;
    // The page goes first here, the reverse of this method's own order; both are ints, so a swap
    // would compile.
    const Result<TestGuidePage> result = co_await search->searchTestGuides(page, limit, std::move(query));
    if (result.isFailure()) {
        co_return Result<QList<TestGuideId>>::failure(result.failure());
    }
    co_return Result<QList<TestGuideId>>::success(result.data().ids);
}

QCoro::Task<Result<PaginatedData<TestGuideId>>> PaginatedTestGuideUseCase::getPageForElement(TestGuideId, int)
{
    co_return Result<PaginatedData<TestGuideId>>::failure(makeFailure<UnknownFailure>(
        UnknownFailure::kCode, QStringLiteral("Unknown failure: getPageForElement is not implemented")));
}

} // namespace movra
