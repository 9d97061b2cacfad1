#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/patient/data/patient_mappers.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <memory>

namespace movra {

// Patients over the PatientService: animals and livestock through their own methods, chosen by
// the identifier's flag on reads and by the entity's class on writes. `read` answers from the
// shared patient cache (keyed by the identifier's text) while its entry is younger than a day.
class PatientRepositoryTulmApi final : public PatientRepository
{
public:
    PatientRepositoryTulmApi(const PatientDataSourceTulmApi& dataSource,
                             std::shared_ptr<CacheDataSourceInMemory<Patient>> cache);

    QCoro::Task<Result<PatientPtr>> read(TypedAnimalId id) const override;
    QCoro::Task<Result<PatientId>> create(PatientPtr patient) const override;
    QCoro::Task<Result<PatientId>> update(PatientPtr patient) const override;
    QCoro::Task<Result<void>> remove(PatientId id) const override;

    static QString repositoryName() { return QStringLiteral("PatientRepositoryTulmApi"); }

private:
    using Api = PatientDataSourceTulmApi::Api;
    const PatientDataSourceTulmApi& m_dataSource;
    std::shared_ptr<CacheDataSourceInMemory<Patient>> m_cache;
};

} // namespace movra
