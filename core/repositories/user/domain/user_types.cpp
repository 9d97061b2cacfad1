/*
 * Turns the user enums into text in two forms. The toString overloads, picked by the enum's type,
 * return fixed strings such as "SystemColor.dark" that do not depend on the language. The
 * functions in the nested namespaces ask L10n::current() for the words shown to people. No
 * function here keeps state, and except for InviteUserType each maps its value through a switch
 * over the enumerators.
 */
#include "core/repositories/user/domain/user_types.h"

#include "kivo_localization/l10n.h"

namespace movra {

QString toString(MovraUserType value)
{
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator without a case. The other switches here follow the same pattern.
    switch (value) {
    case MovraUserType::systemTenantUser: return QStringLiteral("MovraUserType.systemTenantUser");
    case MovraUserType::systemPartnerUser: return QStringLiteral("MovraUserType.systemPartnerUser");
    case MovraUserType::partnerUser: return QStringLiteral("MovraUserType.partnerUser");
    case MovraUserType::tenantUser: return QStringLiteral("MovraUserType.tenantUser");
    case MovraUserType::pimsTenantUser: return QStringLiteral("MovraUserType.pimsTenantUser");
    }
    // Reached only by a value outside the enumerators, such as static_cast<MovraUserType>(99). The
    // caller then gets a null string; running off the end of the function would be undefined.
    return QString();
}

QString toString(MovraTenantUserType value)
{
    switch (value) {
    // unspecified gets a text here, while tenant_user_type::translationKey returns an empty string
    // for it.
    case MovraTenantUserType::unspecified: return QStringLiteral("MovraTenantUserType.unspecified");
    case MovraTenantUserType::administrator: return QStringLiteral("MovraTenantUserType.administrator");
    case MovraTenantUserType::veterinarian: return QStringLiteral("MovraTenantUserType.veterinarian");
    case MovraTenantUserType::employee: return QStringLiteral("MovraTenantUserType.employee");
    }
    return QString();
}

QString toString(SystemColor value)
{
    switch (value) {
    case SystemColor::light: return QStringLiteral("SystemColor.light");
    case SystemColor::dark: return QStringLiteral("SystemColor.dark");
    case SystemColor::system: return QStringLiteral("SystemColor.system");
    }
    return QString();
}

QString toString(PartnerUserType value)
{
    switch (value) {
    case PartnerUserType::partnerAdministrator: return QStringLiteral("PartnerUserType.partnerAdministrator");
    case PartnerUserType::distributor: return QStringLiteral("PartnerUserType.distributor");
    case PartnerUserType::maintenanceOperator: return QStringLiteral("PartnerUserType.maintenanceOperator");
    }
    return QString();
}

// The value is ignored because tenant is the only enumerator; a second one would be printed as
// tenant until this becomes a switch.
QString toString(InviteUserType)
{
    return QStringLiteral("InviteUserType.tenant");
}

namespace tenant_user_type {
QString translationKey(MovraTenantUserType value)
{
    switch (value) {
    case MovraTenantUserType::unspecified: return QString();
    case MovraTenantUserType::administrator: return L10n::current().common_role_administrator();
    case MovraTenantUserType::veterinarian: return L10n::current().common_role_veterinarian();
    // The catalogue keeps the "Team member" text under this key only.
    case MovraTenantUserType::employee: return L10n::current().external_pms_add_veterinarian_button();
    }
    return QString();
}
} // namespace tenant_user_type

namespace salutation {
QString translationKey(Salutation value)
{
    switch (value) {
    case Salutation::unspecified: return QString();
    case Salutation::male: return L10n::current().common_salutation_mister();
    case Salutation::female: return L10n::current().common_salutation_mistress();
    case Salutation::diverse: return L10n::current().common_salutation_diverse();
    }
    return QString();
}
} // namespace salutation

namespace system_color {
// No enumerator gives an empty text here, unlike the role and the salutation: system is a choice
// with words of its own.
QString name(SystemColor value)
{
    switch (value) {
    case SystemColor::light: return L10n::current().settings_page_color_scheme_light();
    case SystemColor::dark: return L10n::current().settings_page_color_scheme_dark();
    case SystemColor::system: return L10n::current().settings_page_color_scheme_system();
    }
    return QString();
}
} // namespace system_color

namespace partner_user_type {
QString translationKey(PartnerUserType value)
{
    switch (value) {
    case PartnerUserType::partnerAdministrator: return L10n::current().common_partner_type_administrator();
    case PartnerUserType::distributor: return L10n::current().common_partner_type_distributor();
    case PartnerUserType::maintenanceOperator: return L10n::current().common_partner_type_maintenance_operator();
    }
    return QString();
}
} // namespace partner_user_type

} // namespace movra
