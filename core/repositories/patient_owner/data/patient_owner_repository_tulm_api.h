#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/patient_owner/data/patient_owner_mapper.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <memory>

namespace movra {

// Customers over the PatientOwnerService. `read` answers from the shared customer cache while
// its entry is younger than a day; nothing else touches the cache (changes leave it through the
// change stream). Every failure is logged under this class's name and returned.
class PatientOwnerRepositoryTulmApi final : public PatientOwnerRepository
{
public:
    PatientOwnerRepositoryTulmApi(const PatientOwnerDataSourceTulmApi& dataSource,
                                  std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> cache);

    QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId id) const override;
    QCoro::Task<Result<PatientOwnerId>> create(PatientOwnerPtr owner) const override;
    QCoro::Task<Result<PatientOwnerId>> update(PatientOwnerPtr owner) const override;
    QCoro::Task<Result<PatientOwnerPage>> readAllIds(int page, int pageSize) const override;
    QCoro::Task<Result<PatientOwnerPage>> findPageForId(PatientOwnerId id, int pageSize) const override;

    PatientOwnerPtr toEntity(const ::ReadPatientOwnerResponse& response) const
    {
        return PatientOwnerMapper::toEntity(response);
    }
    ::PatientOwner_PatientOwnerServiceDto toDto(const PatientOwner& owner) const
    {
        return PatientOwnerMapper::toDto(owner);
    }

    static QString repositoryName() { return QStringLiteral("PatientOwnerRepositoryTulmApi"); }

private:
    using Api = PatientOwnerDataSourceTulmApi::Api;
    const PatientOwnerDataSourceTulmApi& m_dataSource;
    std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> m_cache;
};

} // namespace movra
