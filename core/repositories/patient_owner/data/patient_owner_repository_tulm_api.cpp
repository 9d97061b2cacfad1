/*
 * Runs customer requests against the backend as coroutines. The methods share one shape:
 * runRepositoryCall gets a lambda that builds the request, awaits the data source, unwraps the
 * answer with takeOrThrow and converts it. Errors travel as exceptions inside the lambda and come
 * out as a failed Result. The lambdas capture `this`, so the repository has to outlive its running
 * tasks.
 */
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"

#include "core/repositories/reference_data/data/repository_call.h"

#include <stdexcept>

namespace movra {

namespace {

QList<PatientOwnerId> idsOf(const google::protobuf::RepeatedPtrField<std::string>& ids)
{
    QList<PatientOwnerId> result;
    result.reserve(ids.size());
    for (const std::string& id : ids)
        result.push_back(PatientOwnerId(QString::fromStdString(id)));
    return result;
}

// Called inside the lambdas, ahead of the dereference in toDto, so that a null customer becomes a
// failed Result like other errors instead of a crash.
void requireOwner(const PatientOwnerPtr& owner)
{
    if (!owner)
        throw std::invalid_argument("no customer given");
}

} // namespace

// The data source is held by reference and has to outlive this object; the cache is shared.
PatientOwnerRepositoryTulmApi::PatientOwnerRepositoryTulmApi(
    const PatientOwnerDataSourceTulmApi& dataSource, std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> cache)
    : m_dataSource(dataSource)
    , m_cache(std::move(cache))
{
}

QCoro::Task<Result<PatientOwnerPtr>> PatientOwnerRepositoryTulmApi::read(PatientOwnerId id) const
{
    return runRepositoryCall<PatientOwnerPtr>(repositoryName(), [this, id]() -> QCoro::Task<PatientOwnerPtr> {
        // A hit ends the call here without a request.
        if (PatientOwnerPtr cached = m_cache->getItem(id.value()))
            co_return cached;
        // Taken before the co_await, so that it marks the moment of asking. Read after the answer,
        // it would no longer show the cache that the answer may have been overtaken by a change in
        // between.
        const quint64 asked = m_cache->generation();
        ::ReadPatientOwnerRequest request;
        request.set_patient_owner_id(id.value().toStdString());
        const auto response = takeOrThrow(co_await m_dataSource.call(&Api::ReadPatientOwner, std::move(request)));
        PatientOwnerPtr owner = PatientOwnerMapper::toEntity(response);
        // Reached just on success, since takeOrThrow leaves the coroutine on a failed call. The
        // key is the identifier asked for, the same one getItem uses above.
        m_cache->setItemAskedIn(asked, owner, id.value());
        co_return owner;
    });
}

QCoro::Task<Result<PatientOwnerId>> PatientOwnerRepositoryTulmApi::create(PatientOwnerPtr owner) const
{
    return runRepositoryCall<PatientOwnerId>(repositoryName(), [this, owner]() -> QCoro::Task<PatientOwnerId> {
        requireOwner(owner);
        ::CreatePatientOwnerRequest request;
        *request.mutable_patient_owner() = PatientOwnerMapper::toDto(*owner);
        // The request is moved into the call and must not be used afterwards.
        const auto response = takeOrThrow(co_await m_dataSource.call(&Api::CreatePatientOwner, std::move(request)));
        // The identifier comes from the answer, because a new customer has none of its own yet.
        co_return PatientOwnerId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<PatientOwnerId>> PatientOwnerRepositoryTulmApi::update(PatientOwnerPtr owner) const
{
    return runRepositoryCall<PatientOwnerId>(repositoryName(), [this, owner]() -> QCoro::Task<PatientOwnerId> {
        requireOwner(owner);
        ::UpdatePatientOwnerRequest request;
        *request.mutable_patient_owner() = PatientOwnerMapper::toDto(*owner);
        const auto response = takeOrThrow(co_await m_dataSource.call(&Api::UpdatePatientOwner, std::move(request)));
        co_return PatientOwnerId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<PatientOwnerPage>> PatientOwnerRepositoryTulmApi::readAllIds(int page, int pageSize) const
{
    return runRepositoryCall<PatientOwnerPage>(
        repositoryName(), [this, page, pageSize]() -> QCoro::Task<PatientOwnerPage> {
            ::ReadPatientOwnersRequest request;
            request.set_page(page);
            request.set_page_size(pageSize);
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::ReadPatientOwners, std::move(request)));
            // The page number and size are the caller's, not the backend's: asking for page 3 with
            // size 50 gives page 3 and size 50 even when fewer identifiers come back.
            co_return PatientOwnerPage{idsOf(response.patient_owner_ids()), page, pageSize};
        });
}

QCoro::Task<Result<PatientOwnerPage>> PatientOwnerRepositoryTulmApi::findPageForId(PatientOwnerId id,
                                                                                   int pageSize) const
{
    return runRepositoryCall<PatientOwnerPage>(
        repositoryName(), [this, id, pageSize]() -> QCoro::Task<PatientOwnerPage> {
            ::FindPatientOwnerRequest request;
            request.set_patient_owner_id(id.value().toStdString());
            request.set_page_size(pageSize);
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::FindPatientOwner, std::move(request)));
            // Here the page number is the result of the search and is taken from the answer; just
            // the size is the caller's.
            co_return PatientOwnerPage{idsOf(response.patient_owner_ids()), response.page(), pageSize};
        });
}

} // namespace movra
