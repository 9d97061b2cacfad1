/*
 * Declares the repository that answers practice, branch and image requests through a shared data
 * source. The methods return tasks carrying a Result, so callers await them and then check for
 * failure. Apart from the data source pointer the object has no state.
 */
#pragma once

#include "core/repositories/tenant/domain/tenant_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <memory>

namespace movra {

// TenantRepository on the TenantService. No cache: every read goes to the backend.
class TenantRepositoryTulmApi final : public TenantRepository
{
public:
    // Static because the helper templates in the source file use the name for logging without
    // having an object.
    static QString repositoryName() { return QStringLiteral("TenantRepositoryTulmApi"); }

    explicit TenantRepositoryTulmApi(std::shared_ptr<const TenantDataSourceTulmApi> dataSource);

    QCoro::Task<Result<TenantTenant>> readCurrentTenant() override;
    // Default arguments follow the static type of the caller's pointer, so this one must stay
    // equal to the base class's.
    QCoro::Task<Result<TenantTenant>> readTenant(TenantId tenantId,
                                                 std::optional<QString> accessToken = std::nullopt) override;
    QCoro::Task<Result<QList<Branch>>> readAllBranchesForTenant(QString accessToken, QString tenantId) override;
    QCoro::Task<Result<TenantId>> updateCurrentTenant(TenantTenant tenant) override;
    QCoro::Task<Result<std::optional<QString>>> updateLogo(std::optional<QByteArray> image) override;
    QCoro::Task<Result<void>> deleteLogo() override;
    QCoro::Task<Result<std::optional<QString>>> updateAvatar(std::optional<QByteArray> image) override;
    QCoro::Task<Result<void>> deleteAvatar() override;

private:
    using Api = TenantService::StubInterface::async_interface;

    std::shared_ptr<const TenantDataSourceTulmApi> m_dataSource;
};

} // namespace movra
