/*
 * Stands in for the practice repository in tests. Each override moves its arguments into a
 * FakeCall member and returns that member's task, so what a call answers is decided by what the
 * test set on the member beforehand. Logo and avatar have separate members for update and delete,
 * and can therefore succeed or fail independently. Delays and answer counts for the whole
 * repository go through two methods that list the members by hand.
 */
#pragma once

// Practices, each call scriptable and recorded.

#include "core/repositories/tenant/domain/tenant_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeTenantRepository : public TenantRepository
{
public:
    FakeCall<TenantTenant> onReadCurrentTenant{QStringLiteral("TenantRepository::readCurrentTenant")};
    // The token is optional here, and an absent one is passed on as nullopt, so a test can tell it
    // from an empty token.
    FakeCall<TenantTenant, TenantId, std::optional<QString>> onReadTenant{
        QStringLiteral("TenantRepository::readTenant")};
    FakeCall<QList<Branch>, QString, QString> onReadAllBranchesForTenant{
        QStringLiteral("TenantRepository::readAllBranchesForTenant")};
    FakeCall<TenantId, TenantTenant> onUpdateCurrentTenant{QStringLiteral("TenantRepository::updateCurrentTenant")};
    // Both sides are optional: the call may be given no image, and a successful Result may still
    // carry no string.
    FakeCall<std::optional<QString>, std::optional<QByteArray>> onUpdateLogo{
        QStringLiteral("TenantRepository::updateLogo")};
    FakeCall<void> onDeleteLogo{QStringLiteral("TenantRepository::deleteLogo")};
    FakeCall<std::optional<QString>, std::optional<QByteArray>> onUpdateAvatar{
        QStringLiteral("TenantRepository::updateAvatar")};
    FakeCall<void> onDeleteAvatar{QStringLiteral("TenantRepository::deleteAvatar")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        // A member missing from this list would keep its own timing while the rest answer late.
        onReadCurrentTenant.after(delay);
        onReadTenant.after(delay);
        onReadAllBranchesForTenant.after(delay);
        onUpdateCurrentTenant.after(delay);
        onUpdateLogo.after(delay);
        onDeleteLogo.after(delay);
        onUpdateAvatar.after(delay);
        onDeleteAvatar.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        // Has to cover the same members as `answerAfter`, or a test waiting on the count could
        // finish with a delayed call still under way.
        return onReadCurrentTenant.answered() + onReadTenant.answered() + onReadAllBranchesForTenant.answered() +
               onUpdateCurrentTenant.answered() + onUpdateLogo.answered() + onDeleteLogo.answered() +
               onUpdateAvatar.answered() + onDeleteAvatar.answered();
    }

    QCoro::Task<Result<TenantTenant>> readCurrentTenant() override { return onReadCurrentTenant(); }
    QCoro::Task<Result<TenantTenant>> readTenant(TenantId tenantId, std::optional<QString> accessToken) override
    {
        return onReadTenant(std::move(tenantId), std::move(accessToken));
    }
    QCoro::Task<Result<QList<Branch>>> readAllBranchesForTenant(QString accessToken, QString tenantId) override
    {
        // The order is token, then tenant id, unlike `readTenant`; both are QString.
        return onReadAllBranchesForTenant(std::move(accessToken), std::move(tenantId));
    }
    QCoro::Task<Result<TenantId>> updateCurrentTenant(TenantTenant tenant) override
    {
        return onUpdateCurrentTenant(std::move(tenant));
    }
    QCoro::Task<Result<std::optional<QString>>> updateLogo(std::optional<QByteArray> image) override
    {
        return onUpdateLogo(std::move(image));
    }
    QCoro::Task<Result<void>> deleteLogo() override { return onDeleteLogo(); }
    QCoro::Task<Result<std::optional<QString>>> updateAvatar(std::optional<QByteArray> image) override
    {
        return onUpdateAvatar(std::move(image));
    }
    QCoro::Task<Result<void>> deleteAvatar() override { return onDeleteAvatar(); }
};

} // namespace movra::testing
