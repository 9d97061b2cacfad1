#include "core/repositories/search/domain/paginated_patient_owner_use_case.h"

namespace movra {

namespace {

Result<QList<PatientOwnerId>> idsOf(const Result<PatientOwnerPage>& page)
{
    if (page.isFailure())
        return Result<QList<PatientOwnerId>>::failure(page.failure());
    return Result<QList<PatientOwnerId>>::success(page.data().ids);
}

} // namespace

QCoro::Task<Result<QList<PatientOwnerId>>> PaginatedPatientOwnerUseCase::get(int limit, int page)
{
    // The repositories outlive the call; keep them alive all the same while it is pending.
    auto owners = m_owners;
    // Tasks are named: GCC 12 may destroy temporaries of a co_await expression twice.
    auto reading = owners->readAllIds(page, limit);
    co_return idsOf(co_await std::move(reading));
}

QCoro::Task<Result<QList<PatientOwnerId>>> PaginatedPatientOwnerUseCase::search(int limit, int page, QString query)
{
    auto search = m_search;
    auto searching = search->searchPatientOwner(page, limit, std::move(query));
    co_return idsOf(co_await std::move(searching));
}

QCoro::Task<Result<PaginatedData<PatientOwnerId>>> PaginatedPatientOwnerUseCase::getPageForElement(
    PatientOwnerId element, int limit)
{
    auto owners = m_owners;
    auto finding = owners->findPageForId(std::move(element), limit);
    const Result<PatientOwnerPage> found = co_await std::move(finding);
    if (found.isFailure())
        co_return Result<PaginatedData<PatientOwnerId>>::failure(found.failure());
    co_return Result<PaginatedData<PatientOwnerId>>::success(
        PaginatedData<PatientOwnerId>{found.data().page, found.data().ids});
}

} // namespace movra
