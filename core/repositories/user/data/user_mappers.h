#pragma once

#include "core/repositories/user/domain/movra_user.h"
#include "tulm_api/proto/user_tenant.pb.h"

namespace movra {

// Wire enumerations to the domain: an unknown number reads as the listed fallback.
struct UserEnumMapper
{
    static MovraUserType toEntity(::UserType value);
    static Salutation toEntity(::Salutation value);
    static SystemColor toEntity(::SystemColor value);
    static MovraTenantUserType toEntity(::TenantUserType value);
    static PartnerUserType toEntity(::PartnerUserType value);

    // Domain to wire; unspecified salutations and roles throw UnsupportedValueException.
    static ::Salutation toDto(Salutation value);
    static ::TenantUserType toDto(MovraTenantUserType value);
    static ::SystemColor toDto(SystemColor value);
};

struct HumanUserDataMapper
{
    static HumanUserData toEntity(const HumanUser_UserServiceDto& message);
    // Throws UnsupportedValueException for an unspecified salutation.
    static HumanUser_UserServiceDto toDto(const HumanUserData& entity);
};

struct LegalDataMapper
{
    static LegalData toEntity(const LegalData_UserServiceDto& message);
};

struct TenantUserDataMapper
{
    static TenantUserData toEntity(const TenantUserData_UserServiceDto& message);
};

struct PartnerUserDataMapper
{
    static PartnerUserData toEntity(const PartnerUserData_UserServiceDto& message);
};

struct SystemTenantUserDataMapper
{
    static SystemTenantUserData toEntity(const SystemTenantUserData_UserServiceDto& message);
};

struct SystemPartnerUserDataMapper
{
    static SystemPartnerUserData toEntity(const SystemPartnerUserData_UserServiceDto& message);
};

struct MovraUserMapper
{
    // The concrete class follows the user type; never fails on a message.
    static MovraUserPtr toEntity(const User_UserServiceDto& message);
};

struct MovraTenantMapper
{
    static TenantState toEntity(const Tenant_UserServiceDto& message);
};

struct InviteDataMapper
{
    // The person's data first, then the role: an unspecified salutation is reported before an
    // unspecified role.
    static InviteData_UserServiceDto toDto(const InviteDataTenant& entity);
};

} // namespace movra
