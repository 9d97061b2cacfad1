/*
 * Serves the pages of the case list by forwarding to one of two repositories and reshaping what
 * they answer into the types the list expects.
 */
#include "core/repositories/medical_care/domain/paginated_medical_case_use_case.h"

namespace movra {

// The parameters arrive as limit, page but the repository takes page first; both are int, so a
// mix-up would still compile.
QCoro::Task<Result<QList<MedicalCaseId>>> PaginatedMedicalCaseUseCase::get(int limit, int page)
{
    return m_medicalCareRepository->readAllMedicalCaseIds(page, limit);
}

QCoro::Task<Result<QList<MedicalCaseId>>> PaginatedMedicalCaseUseCase::search(int limit, int page, QString query)
{
    const Result<MedicalCasePage> found =
        co_await m_searchRepository->searchMedicalCases(page, limit, std::move(query));
    // The failure is rewrapped because the two results carry different data types.
    if (found.isFailure()) {
        co_return Result<QList<MedicalCaseId>>::failure(found.failure());
    }
    co_return Result<QList<MedicalCaseId>>::success(found.data().ids);
}

QCoro::Task<Result<PaginatedData<MedicalCaseId>>> PaginatedMedicalCaseUseCase::getPageForElement(MedicalCaseId element,
                                                                                                 int limit)
{
    const Result<MedicalCasePage> found =
        co_await m_medicalCareRepository->findMedicalCasePageForId(std::move(element), limit);
    if (found.isFailure()) {
        co_return Result<PaginatedData<MedicalCaseId>>::failure(found.failure());
    }
    // The page number is passed along because the caller knows only the element, not where it
    // lies.
    co_return Result<PaginatedData<MedicalCaseId>>::success(
        PaginatedData<MedicalCaseId>{found.data().page, found.data().ids});
}

} // namespace movra
