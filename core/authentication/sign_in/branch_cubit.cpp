/*
 * Loads the tenants and branches a signed-in user may work in and settles on one pair. The use
 * case gathers the data through the reader, and the cubit turns its result into a failure, an
 * immediate selection or a list to choose from. The selection model holds the half-made choice
 * separately: it emits no state, and a finished choice enters the cubit through
 * selectTenantBranch.
 */
#include "core/authentication/sign_in/branch_cubit.h"

#include "core/common/logging/log.h"

namespace movra {

TenantBranchUseCase::TenantBranchUseCase(std::shared_ptr<TenantBranchReader> reader) : m_reader(std::move(reader)) {}

QCoro::Task<Result<auth::TenantBranches>> TenantBranchUseCase::loadTenantsWithBranches(QString accessToken)
{
    using R = Result<auth::TenantBranches>;
    const std::shared_ptr<TenantBranchReader> reader = m_reader;

    const Result<QList<TenantId>> ids = co_await reader->readAllTenantsForCurrentUser(accessToken);
    if (ids.isFailure()) {
        co_return R::failure(ids.failure());
    }
    QList<auth::Tenant> tenants;
    // Branch reads start only after every tenant was read, so a failing tenant costs none of them.
    // Two tenants take 1 + 2 + 2 = 5 reads in sequence.
    for (const TenantId& id : ids.data()) {
        const Result<auth::Tenant> tenant = co_await reader->readTenant(id, accessToken);
        if (tenant.isFailure()) {
            co_return R::failure(tenant.failure());
        }
        tenants.append(tenant.data());
    }
    auth::TenantBranches result;
    for (const auth::Tenant& tenant : tenants) {
        const Result<QList<auth::Branch>> branches =
            co_await reader->readAllBranchesForTenant(accessToken, tenant.id.value());
        if (branches.isFailure()) {
            co_return R::failure(branches.failure());
        }
        result.append({tenant, branches.data()});
    }
    co_return R::success(result);
}

BranchCubit::BranchCubit(std::shared_ptr<TenantBranchReader> reader, QObject* parent)
    : Cubit<BranchState>(InitialBranchState{}, parent)
    , m_useCase(std::move(reader))
{
}

QCoro::Task<> BranchCubit::loadTenants(QString accessToken)
{
    co_await load(
        LoadingBranchState{}, [&] { return m_useCase.loadTenantsWithBranches(accessToken); },
        [](const Result<auth::TenantBranches>& result) -> BranchState {
            if (result.isFailure()) {
                return FailureBranchState{result.failure()};
            }
            // One practice with one location needs no choice.
            const auth::TenantBranches& tenants = result.data();
            // The size test on the left guards first(). No tenants, or one tenant with no
            // branches, also ends in the loaded state below.
            if (tenants.size() == 1 && tenants.first().second.size() == 1) {
                return TenantBranchSelectedState{tenants.first().first, tenants.first().second.first()};
            }
            return TenantsLoadedState{tenants};
        });
}

void BranchCubit::selectTenantBranch(auth::Branch branch, auth::Tenant tenant)
{
    emitState(TenantBranchSelectedState{std::move(tenant), std::move(branch)});
}

BranchSelectionModel::BranchSelectionModel(auth::TenantBranches tenants) : m_all(std::move(tenants))
{
    // A sole tenant is chosen at once; if it has one branch, chooseTenant picks that too and
    // canLogIn holds from the start.
    if (m_all.size() == 1) {
        chooseTenant(m_all.first().first);
    }
}

QList<auth::Tenant> BranchSelectionModel::tenants() const
{
    QList<auth::Tenant> result;
    for (const auto& entry : m_all) {
        result.append(entry.first);
    }
    return result;
}

void BranchSelectionModel::chooseTenant(std::optional<auth::Tenant> tenant)
{
    m_tenant = std::move(tenant);
    m_branches.clear();
    if (m_tenant) {
        for (const auto& entry : m_all) {
            if (entry.first == *m_tenant) {
                m_branches = entry.second;
                break;
            }
        }
    }
    // Recomputed on every tenant change, so a branch of the previous tenant cannot linger: one
    // branch is preselected, while none or three leave the choice empty.
    m_branch = m_branches.size() == 1 ? std::optional<auth::Branch>(m_branches.first()) : std::nullopt;
}

void BranchSelectionModel::chooseBranch(std::optional<auth::Branch> branch)
{
    // An empty value clears the choice, which makes canLogIn false again.
    m_branch = std::move(branch);
}

} // namespace movra
