#pragma once

#include "core/repositories/box/domain/box_entities.h"
#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/lab_device/domain/lab_device.h"
#include "core/repositories/medical_care/domain/medical_case.h"
#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/tenant/domain/tenant_entities.h"
#include "core/repositories/user/domain/movra_user.h"
#include "tulm_api/grpc/grpc_config.h"

#include <memory>

namespace movra {

class AuthenticationCubit;
class ProviderScope;

// The in-memory caches of the run, one per entity kind; start-up makes them.
struct AppCaches
{
    std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> patientOwners;
    std::shared_ptr<CacheDataSourceInMemory<Patient>> patients;
    std::shared_ptr<CacheDataSourceInMemory<Box>> boxes;
    std::shared_ptr<CacheDataSourceInMemory<MedicalCase>> medicalCases;
    std::shared_ptr<CacheDataSourceInMemory<LabDevice>> labDevices;
    std::shared_ptr<CacheDataSourceInMemory<MovraUser>> users;
    std::shared_ptr<CacheDataSourceInMemory<TenantTenant>> tenant;

    static AppCaches create();
    // Empties every entity cache (the session that read them has ended).
    void clear() const;
};

// The wiring of the backend: the signed-in user's interceptors, one data source (with its own
// channel) per service, and every repository, provided by its interface type. Data sources
// and repositories live for the whole run.
class RepositoriesProvider
{
public:
    RepositoriesProvider(GrpcConfig grpcConfig, AppCaches caches, AuthenticationCubit& session);
    ~RepositoriesProvider();
    RepositoriesProvider(const RepositoriesProvider&) = delete;
    RepositoriesProvider& operator=(const RepositoriesProvider&) = delete;

    // Provides every repository on `scope`.
    void provideTo(ProviderScope& scope) const;
    // Empties the entity caches: what one session read is never served to the next.
    void clearEntityCaches() const;

private:
    struct Wiring;
    std::unique_ptr<Wiring> m_wiring;
};

} // namespace movra
