#pragma once

#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "tulm_api/grpc/grpc_config.h"

#include <memory>

namespace movra {

class UserDataSourceTulmApi;
class TenantDataSourceTulmApi;

// The sign-in's backend reads, made before a session exists: each call
// carries the fresh access token itself, over data sources of its own that
// have no session interceptors.
class BackendSignInReader final : public CurrentUserReader, public TenantBranchReader
{
public:
    explicit BackendSignInReader(const GrpcConfig& config);
    ~BackendSignInReader() override;

    QCoro::Task<Result<SignedInUser>> readCurrentUser(QString accessToken) override;
    QCoro::Task<Result<QList<TenantId>>> readAllTenantsForCurrentUser(QString accessToken) override;
    QCoro::Task<Result<auth::Tenant>> readTenant(TenantId tenantId, QString accessToken) override;
    QCoro::Task<Result<QList<auth::Branch>>> readAllBranchesForTenant(QString accessToken, QString tenantId) override;

private:
    std::shared_ptr<UserDataSourceTulmApi> m_users;
    std::shared_ptr<TenantDataSourceTulmApi> m_tenants;
};

} // namespace movra
