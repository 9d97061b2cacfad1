#pragma once

#include "core/authentication/sign_in/tenant_branch.h"
#include "core/bloc/state_holder.h"
#include "tulm_api/result/result.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace movra {

// The backend reads of the tenant and branch choice, each with the fresh
// access token of the sign-in (there is no session yet).
class TenantBranchReader
{
public:
    virtual ~TenantBranchReader() = default;
    virtual QCoro::Task<Result<QList<TenantId>>> readAllTenantsForCurrentUser(QString accessToken) = 0;
    virtual QCoro::Task<Result<auth::Tenant>> readTenant(TenantId tenantId, QString accessToken) = 0;
    virtual QCoro::Task<Result<QList<auth::Branch>>> readAllBranchesForTenant(QString accessToken,
                                                                              QString tenantId) = 0;
};

class TenantBranchUseCase
{
public:
    explicit TenantBranchUseCase(std::shared_ptr<TenantBranchReader> reader);

    // The user's tenants, then each full tenant, then each tenant's branches,
    // one read after the other; the first failing read is the result.
    QCoro::Task<Result<auth::TenantBranches>> loadTenantsWithBranches(QString accessToken);

private:
    std::shared_ptr<TenantBranchReader> m_reader;
};

struct InitialBranchState
{
    bool operator==(const InitialBranchState&) const = default;
};
struct LoadingBranchState
{
    bool operator==(const LoadingBranchState&) const = default;
};
struct TenantsLoadedState
{
    auth::TenantBranches tenants;
    bool operator==(const TenantsLoadedState&) const = default;
};
struct TenantBranchSelectedState
{
    auth::Tenant tenant;
    auth::Branch branch;
    bool operator==(const TenantBranchSelectedState&) const = default;
};
struct FailureBranchState
{
    FailurePtr failure;
    bool operator==(const FailureBranchState& other) const { return sameFailure(failure, other.failure); }
};

using BranchState = std::variant<InitialBranchState, LoadingBranchState, TenantsLoadedState, TenantBranchSelectedState,
                                 FailureBranchState>;

// Loads the user's tenants and branches after the browser sign-in; chooses
// by itself when there is exactly one tenant with exactly one branch.
class BranchCubit : public Cubit<BranchState>
{
public:
    explicit BranchCubit(std::shared_ptr<TenantBranchReader> reader, QObject* parent = nullptr);

    QCoro::Task<> loadTenants(QString accessToken);
    void selectTenantBranch(auth::Branch branch, auth::Tenant tenant);

private:
    TenantBranchUseCase m_useCase;
};

// The choice shown while several tenants or branches are offered.
class BranchSelectionModel
{
public:
    explicit BranchSelectionModel(auth::TenantBranches tenants);

    QList<auth::Tenant> tenants() const;
    const std::optional<auth::Tenant>& chosenTenant() const { return m_tenant; }
    const QList<auth::Branch>& branches() const { return m_branches; }
    const std::optional<auth::Branch>& chosenBranch() const { return m_branch; }

    void chooseTenant(std::optional<auth::Tenant> tenant);
    void chooseBranch(std::optional<auth::Branch> branch);

    // The tenant list opens only when there is a choice to make.
    bool canChooseTenant() const { return m_all.size() > 1; }
    // Likewise the branch list: a tenant is chosen and has other than exactly one branch.
    bool canChooseBranch() const { return m_tenant.has_value() && m_branches.size() != 1; }
    bool canLogIn() const { return m_tenant.has_value() && m_branch.has_value(); }

private:
    auth::TenantBranches m_all;
    std::optional<auth::Tenant> m_tenant;
    QList<auth::Branch> m_branches;
    std::optional<auth::Branch> m_branch;
};

} // namespace movra
