#pragma once

#include "core/repositories/reference_data/domain/salutation.h"

#include <QList>
#include <QString>

namespace movra {

// The kind of a user account.
enum class MovraUserType { systemTenantUser, systemPartnerUser, partnerUser, tenantUser, pimsTenantUser };

// The role of a person in a practice. `unspecified` has no wire counterpart.
enum class MovraTenantUserType { unspecified, administrator, veterinarian, employee };

// A user's colour scheme; `system` follows the platform.
enum class SystemColor { light, dark, system };

// The role of a partner company's user.
enum class PartnerUserType { partnerAdministrator, distributor, maintenanceOperator };

// The kind of an invitation; people are only invited into practices.
enum class InviteUserType { tenant };

// Text forms ("MovraTenantUserType.veterinarian") and display texts. The display texts are read
// from the current catalogue at each call, so they follow a change of language.
QString toString(MovraUserType value);
QString toString(MovraTenantUserType value);
QString toString(SystemColor value);
QString toString(PartnerUserType value);
QString toString(InviteUserType value);

namespace tenant_user_type {
// The role's display text; empty for unspecified.
QString translationKey(MovraTenantUserType value);
// The roles a form offers; one that may grant administrator adds it itself.
inline QList<MovraTenantUserType> selectableEntries()
{
    return {MovraTenantUserType::veterinarian, MovraTenantUserType::employee};
}
} // namespace tenant_user_type

namespace salutation {
// The salutation's display text; empty for unspecified.
QString translationKey(Salutation value);
} // namespace salutation

namespace system_color {
QString name(SystemColor value);
} // namespace system_color

namespace partner_user_type {
QString translationKey(PartnerUserType value);
} // namespace partner_user_type

} // namespace movra
