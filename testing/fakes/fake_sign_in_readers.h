/*
 * Supplies sign-in tests with the two readers that the login and branch steps depend on. Each
 * override forwards its arguments to a FakeCall member and returns that member's task. The two
 * functions at the end build readers with their answers already set, returned as shared pointers
 * so that a test can change the script after handing them over.
 */
#pragma once

// What sign-in reads about the person and their practices, each call scriptable and recorded.

#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "testing/fakes/fake_call.h"

#include <memory>
#include <utility>

namespace movra::testing {

class FakeCurrentUserReader : public CurrentUserReader
{
public:
    FakeCall<SignedInUser, QString> onReadCurrentUser{QStringLiteral("CurrentUserReader::readCurrentUser")};

    QCoro::Task<Result<SignedInUser>> readCurrentUser(QString accessToken) override
    {
        return onReadCurrentUser(std::move(accessToken));
    }
};

class FakeTenantBranchReader : public TenantBranchReader
{
public:
    FakeCall<QList<TenantId>, QString> onReadAllTenantsForCurrentUser{
        QStringLiteral("TenantBranchReader::readAllTenantsForCurrentUser")};
    FakeCall<auth::Tenant, TenantId, QString> onReadTenant{QStringLiteral("TenantBranchReader::readTenant")};
    // Access token first, then the tenant as a plain QString, the reverse of `readTenant`. Both
    // are QString, so the compiler won't catch a swap.
    FakeCall<QList<auth::Branch>, QString, QString> onReadAllBranchesForTenant{
        QStringLiteral("TenantBranchReader::readAllBranchesForTenant")};

    QCoro::Task<Result<QList<TenantId>>> readAllTenantsForCurrentUser(QString accessToken) override
    {
        return onReadAllTenantsForCurrentUser(std::move(accessToken));
    }
    QCoro::Task<Result<auth::Tenant>> readTenant(TenantId tenantId, QString accessToken) override
    {
        return onReadTenant(std::move(tenantId), std::move(accessToken));
    }
    QCoro::Task<Result<QList<auth::Branch>>> readAllBranchesForTenant(QString accessToken, QString tenantId) override
    {
        return onReadAllBranchesForTenant(std::move(accessToken), std::move(tenantId));
    }
};

// Ada Vet, read with any token.
inline std::shared_ptr<FakeCurrentUserReader> signedInAda(const QString& userId, const QString& email)
{
    auto users = std::make_shared<FakeCurrentUserReader>();
    // Only the id and email vary by test; the name is fixed, so checks can rely on "Ada" and
    // "Vet".
    users->onReadCurrentUser.returns(SignedInUser{UserId(userId), email, QStringLiteral("Ada"), QStringLiteral("Vet")});
    return users;
}

// One practice, "Solo" (tenant-9), with one branch, "Only" (branch-9): it is chosen without asking.
inline std::shared_ptr<FakeTenantBranchReader> onePracticeWithOneBranch()
{
    auto practice = std::make_shared<FakeTenantBranchReader>();
    practice->onReadAllTenantsForCurrentUser.returns({TenantId(QStringLiteral("tenant-9"))});
    // Computed rather than fixed, so that the tenant handed back carries the id asked for:
    // "tenant-9" gives tenant-9 named "Solo", and another id would come back as itself under the
    // same name.
    practice->onReadTenant.answersWith([](const TenantId& tenantId, const QString&) {
        return Result<auth::Tenant>::success(auth::Tenant{tenantId, QStringLiteral("Solo")});
    });
    // A fixed list, whichever tenant id is passed: the single branch is what leaves nothing to
    // choose.
    practice->onReadAllBranchesForTenant.returns(
        {auth::Branch{BranchId(QStringLiteral("branch-9")), QStringLiteral("Only")}});
    return practice;
}

} // namespace movra::testing
