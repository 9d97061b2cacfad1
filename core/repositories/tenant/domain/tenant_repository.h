#pragma once

#include "core/repositories/tenant/domain/tenant_entities.h"
#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace movra {

class TenantRepository
{
public:
    virtual ~TenantRepository() = default;

    // The practice of the session.
    virtual QCoro::Task<Result<TenantTenant>> readCurrentTenant() = 0;
    // A practice by identifier (with the access token during sign-in).
    virtual QCoro::Task<Result<TenantTenant>> readTenant(TenantId tenantId,
                                                         std::optional<QString> accessToken = std::nullopt) = 0;
    // The branches of a practice; an empty token or identifier is not sent.
    virtual QCoro::Task<Result<QList<Branch>>> readAllBranchesForTenant(QString accessToken, QString tenantId) = 0;
    virtual QCoro::Task<Result<TenantId>> updateCurrentTenant(TenantTenant tenant) = 0;
    // The new image's address, when the backend gives one.
    virtual QCoro::Task<Result<std::optional<QString>>> updateLogo(std::optional<QByteArray> image) = 0;
    virtual QCoro::Task<Result<void>> deleteLogo() = 0;
    virtual QCoro::Task<Result<std::optional<QString>>> updateAvatar(std::optional<QByteArray> image) = 0;
    virtual QCoro::Task<Result<void>> deleteAvatar() = 0;
};

} // namespace movra
