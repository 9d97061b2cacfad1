/*
 * Supplies copying, comparison, blank starting values and text output for the user classes.
 * Comparison runs in two steps: the base operator checks the concrete class and the common fields,
 * then the virtual equalOwnFields compares what the class adds. Text output goes through toString,
 * so streams print the same form.
 */
#include "core/repositories/user/domain/movra_user.h"

#include <ostream>
#include <typeinfo>

namespace movra {

// An argument of nullopt keeps the field. The language is optional itself and so is wrapped twice:
// a plain std::nullopt keeps it, while an empty std::optional<SystemLanguageReference> clears it.
HumanUserData HumanUserData::copyWith(std::optional<QString> title, std::optional<Salutation> salutation,
                                      std::optional<QString> firstName, std::optional<QString> lastName,
                                      std::optional<std::optional<SystemLanguageReference>> systemLanguageId,
                                      std::optional<SystemColor> systemColor) const
{
    HumanUserData copy = *this;
    if (title)
        copy.title = *title;
    if (salutation)
        copy.salutation = *salutation;
    if (firstName)
        copy.firstName = *firstName;
    if (lastName)
        copy.lastName = *lastName;
    if (systemLanguageId)
        copy.systemLanguageId = *systemLanguageId;
    if (systemColor)
        copy.systemColor = *systemColor;
    return copy;
}

QString MovraUser::toString() const
{
    return className() + QStringLiteral("(userId: ") + m_userId.value() + QStringLiteral(", email: ") + m_email +
           QStringLiteral(", userType: ") + movra::toString(m_userType) + QLatin1Char(')');
}

// The typeid test has to come before equalOwnFields, whose overrides use static_cast without
// checking. It also makes a human and a tenant with the same id unequal.
bool MovraUser::operator==(const MovraUser& other) const
{
    return typeid(*this) == typeid(other) && m_azureB2cId == other.m_azureB2cId && m_userId == other.m_userId &&
           m_email == other.m_email && m_userType == other.m_userType && equalOwnFields(other);
}

std::ostream& operator<<(std::ostream& out, const MovraUser& user)
{
    return out << user.toString().toStdString();
}

// A blank user with nil ids. Its salutation is unspecified, so one has to be chosen before the
// data can be mapped to the service.
MovraUserHuman MovraUserHuman::create()
{
    return MovraUserHuman(
        UniqueId(UniqueId::nilUuid()), UserId(UniqueId::nilUuid()), QString(),
        HumanUserData{QString(), Salutation::unspecified, QString(), QString(), std::nullopt, SystemColor::system},
        LegalData{});
}

bool MovraUserHuman::equalOwnFields(const MovraUser& other) const
{
    return m_humanUserData == static_cast<const MovraUserHuman&>(other).m_humanUserData;
}

// Compares the inherited part through the base class first; a new subclass that leaves out this
// call would ignore differences in the personal data.
bool MovraUserTenant::equalOwnFields(const MovraUser& other) const
{
    return MovraUserHuman::equalOwnFields(other) &&
           m_tenantUserData == static_cast<const MovraUserTenant&>(other).m_tenantUserData;
}

bool MovraUserPartner::equalOwnFields(const MovraUser& other) const
{
    return MovraUserHuman::equalOwnFields(other) &&
           m_partnerUserData == static_cast<const MovraUserPartner&>(other).m_partnerUserData;
}

bool MovraUserTenantSystem::equalOwnFields(const MovraUser& other) const
{
    return m_data == static_cast<const MovraUserTenantSystem&>(other).m_data;
}

bool MovraUserPartnerSystem::equalOwnFields(const MovraUser& other) const
{
    return m_data == static_cast<const MovraUserPartnerSystem&>(other).m_data;
}

InviteDataTenant InviteDataTenant::empty(std::optional<SystemLanguageReference> systemLanguageId)
{
    return InviteDataTenant{QString(),
                            HumanUserData{QString(), Salutation::unspecified, QString(), QString(),
                                          std::move(systemLanguageId), SystemColor::system},
                            MovraTenantUserType::unspecified};
}

// humanUserData is replaced as a whole; to change a single field of it, pass the result of
// HumanUserData::copyWith.
InviteDataTenant InviteDataTenant::copyWith(std::optional<QString> email, std::optional<HumanUserData> humanUserData,
                                            std::optional<MovraTenantUserType> tenantUserType) const
{
    InviteDataTenant copy = *this;
    if (email)
        copy.email = *email;
    if (humanUserData)
        copy.humanUserData = *humanUserData;
    if (tenantUserType)
        copy.tenantUserType = *tenantUserType;
    return copy;
}

// Leaves out the secret but shows the client id in full. A field added later has to be judged the
// same way before it is printed.
QString AntechUserAuthenticationAccess::toString() const
{
    return QStringLiteral("AntechUserAuthenticationAccess(clientId: ") + clientId +
           QStringLiteral(", clientSecret: <hidden>)");
}

// GoogleTest finds this function by its name and uses it to print values, so a failed comparison
// shows the masked text as well.
void PrintTo(const AntechUserAuthenticationAccess& access, std::ostream* out)
{
    *out << access.toString().toStdString();
}

} // namespace movra
