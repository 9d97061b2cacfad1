#pragma once

#include "core/repositories/tenant/domain/tenant_entities.h"
#include "tulm_api/proto/user_tenant.pb.h"

namespace movra {

struct TenantAddressMapper
{
    static Address toEntity(const Address_TenantServiceDto& message);
    static Address_TenantServiceDto toDto(const Address& entity);
};

struct TenantTenantMapper
{
    static TenantTenant toEntity(const Tenant_TenantServiceDto& message);
    // Images, agreement flags and the imaging switch are never sent from here.
    static Tenant_TenantServiceDto toDto(const TenantTenant& entity);
};

struct BranchMapper
{
    static Branch toEntity(const Branch_TenantServiceDto& message);
};

} // namespace movra
