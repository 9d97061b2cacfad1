/*
 * Translates user messages of the service into domain objects and back. MovraUserMapper is the
 * entry for reading: it picks the class from the user type and lets the smaller mappers fill in
 * the parts, which in turn use UserEnumMapper for the enumerations. Reading is lenient, with
 * fallbacks for unknown numbers and default values for unset fields. Writing is strict: an
 * unspecified salutation or role throws. The mappers keep no state, so they can be called in any
 * order.
 */
#include "core/repositories/user/data/user_mappers.h"

#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"
#include "tulm_api/failures/unsupported_value_exception.h"

namespace movra {

namespace {

// Protobuf strings are UTF-8, which is also what fromStdString expects.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// Keeps a missing language apart from an empty one: the wrapper reads as an empty string in both
// cases, so only the presence flag tells them apart. With present false the result is nullopt;
// with present true and an empty value it is a reference with an empty id.
std::optional<SystemLanguageReference> languageOf(bool present, const google::protobuf::StringValue& wrapper)
{
    if (!present)
        return std::nullopt;
    return SystemLanguageReference(text(wrapper.value()));
}

} // namespace

// The type for a tenant's system user has no case of its own: it shares the default with unknown
// numbers, so a user type added on the wire appears as a system tenant user until it gets a case
// here.
MovraUserType UserEnumMapper::toEntity(::UserType value)
{
    switch (value) {
    case TULM_TENANT_USER: return MovraUserType::tenantUser;
    case PIMS_TENANT_USER: return MovraUserType::pimsTenantUser;
    case PARTNER_USER: return MovraUserType::partnerUser;
    case SYSTEM_PARTNER_USER: return MovraUserType::systemPartnerUser;
    default: return MovraUserType::systemTenantUser;
    }
}

// Never yields Salutation::unspecified, so a person read from the service can be sent back without
// toDto throwing. OTHERS reads as diverse through the default, and diverse is written as OTHERS
// again.
Salutation UserEnumMapper::toEntity(::Salutation value)
{
    switch (value) {
    case MR: return Salutation::male;
    case MRS: return Salutation::female;
    default: return Salutation::diverse;
    }
}

SystemColor UserEnumMapper::toEntity(::SystemColor value)
{
    switch (value) {
    case LIGHT: return SystemColor::light;
    case DARK: return SystemColor::dark;
    default: return SystemColor::system;
    }
}

// An unknown role becomes employee and never administrator, so a new number on the wire does not
// show up as an administrator.
MovraTenantUserType UserEnumMapper::toEntity(::TenantUserType value)
{
    switch (value) {
    case ADMINISTRATOR: return MovraTenantUserType::administrator;
    case VETERINARIAN: return MovraTenantUserType::veterinarian;
    default: return MovraTenantUserType::employee;
    }
}

PartnerUserType UserEnumMapper::toEntity(::PartnerUserType value)
{
    switch (value) {
    case MAINTENANCE_OPERATOR: return PartnerUserType::maintenanceOperator;
    case PARTNER_ADMINISTRATOR: return PartnerUserType::partnerAdministrator;
    default: return PartnerUserType::distributor;
    }
}

::Salutation UserEnumMapper::toDto(Salutation value)
{
    switch (value) {
    case Salutation::male: return MR;
    case Salutation::female: return MRS;
    case Salutation::diverse: return OTHERS;
    case Salutation::unspecified: break;
    }
    // Reached for unspecified, which has no wire value and marks a choice not yet made. Throwing
    // here keeps a half-filled form from being sent with some other salutation in its place.
    throw UnsupportedValueException(
        QStringLiteral("Element UNSPECIFIED not allowed for Salutation when mapping to API"));
}

::TenantUserType UserEnumMapper::toDto(MovraTenantUserType value)
{
    switch (value) {
    case MovraTenantUserType::administrator: return ADMINISTRATOR;
    case MovraTenantUserType::veterinarian: return VETERINARIAN;
    case MovraTenantUserType::employee: return EMPLOYEE;
    case MovraTenantUserType::unspecified: break;
    }
    // Reading never produces the unspecified role, so this concerns entities built in the
    // application, such as the one from InviteDataTenant::empty().
    throw UnsupportedValueException(
        QStringLiteral("Element UNSPECIFIED not allowed for MovraTenantUserType when mapping to API"));
}

::SystemColor UserEnumMapper::toDto(SystemColor value)
{
    switch (value) {
    case SystemColor::light: return LIGHT;
    case SystemColor::dark: return DARK;
    case SystemColor::system: break;
    }
    // Stands after the switch so that each path returns a value. A number outside the enumeration
    // is also sent as SYSTEM, where the two mappings above would throw.
    return SYSTEM;
}

HumanUserData HumanUserDataMapper::toEntity(const HumanUser_UserServiceDto& message)
{
    return HumanUserData{text(message.title().value()),
                         UserEnumMapper::toEntity(message.salutation_id()),
                         text(message.first_name()),
                         text(message.last_name()),
                         languageOf(message.has_system_language_id(), message.system_language_id()),
                         UserEnumMapper::toEntity(message.system_color_id())};
}

// The salutation is mapped before the other fields are filled, so an unspecified one throws at
// once and no partial message gets out.
HumanUser_UserServiceDto HumanUserDataMapper::toDto(const HumanUserData& entity)
{
    HumanUser_UserServiceDto message;
    message.set_salutation_id(UserEnumMapper::toDto(entity.salutation));
    message.set_first_name(entity.firstName.toStdString());
    message.set_last_name(entity.lastName.toStdString());
    message.set_system_color_id(UserEnumMapper::toDto(entity.systemColor));
    *message.mutable_title() = ProtoStringValue::toStringValue(entity.title);
    // The wrapper is set only when there is a language, because calling mutable_system_language_id
    // alone already marks the field as present. A nullopt therefore survives a round trip, while
    // the title is always sent, even when empty.
    if (entity.systemLanguageId)
        *message.mutable_system_language_id() = ProtoStringValue::toStringValue(entity.systemLanguageId->id().value());
    return message;
}

LegalData LegalDataMapper::toEntity(const LegalData_UserServiceDto& message)
{
    LegalData data;
    // Tested first because the getter of an unset timestamp returns a default instance, which
    // would look like a real point in time. Without one the domain field stays as LegalData
    // initialises it.
    if (message.has_terms_of_use_agreement_timestamp_utc())
        data.termsOfUseAgreementTimestampUtc =
            ProtoTimestamp::toDateTime(message.terms_of_use_agreement_timestamp_utc());
    if (message.has_privacy_policy_agreement_timestamp_utc())
        data.privacyPolicyAgreementTimestampUtc =
            ProtoTimestamp::toDateTime(message.privacy_policy_agreement_timestamp_utc());
    data.hasTermsOfUseAccepted = message.has_terms_of_use_accepted();
    data.hasPrivacyPolicyAccepted = message.has_privacy_policy_accepted();
    return data;
}

// Unset wrappers read as defaults: a missing tenant id becomes an empty TenantId and a missing
// invite flag becomes false. Qualifications and connected users keep their order and any
// duplicates.
TenantUserData TenantUserDataMapper::toEntity(const TenantUserData_UserServiceDto& message)
{
    TenantUserData data;
    data.tenantId = TenantId(text(message.tenant_id().value()));
    data.tenantUserType = UserEnumMapper::toEntity(message.tenant_user_type().value());
    for (const std::string& qualification : message.qualifications())
        data.qualifications.push_back(text(qualification));
    for (const std::string& id : message.connected_user_ids())
        data.connectedUserIds.push_back(UserId(text(id)));
    data.inviteFinished = message.invite_finished().value();
    data.inviteExpired = message.invite_expired().value();
    return data;
}

PartnerUserData PartnerUserDataMapper::toEntity(const PartnerUserData_UserServiceDto& message)
{
    return PartnerUserData{UserId(text(message.partner_id())),
                           UserEnumMapper::toEntity(message.partner_user_type_id())};
}

SystemTenantUserData SystemTenantUserDataMapper::toEntity(const SystemTenantUserData_UserServiceDto& message)
{
    return SystemTenantUserData{TenantId(text(message.tenant_id())),
                                languageOf(message.has_system_language_id(), message.system_language_id())};
}

SystemPartnerUserData SystemPartnerUserDataMapper::toEntity(const SystemPartnerUserData_UserServiceDto& message)
{
    return SystemPartnerUserData{PartnerId(text(message.partner_id())),
                                 languageOf(message.has_system_language_id(), message.system_language_id())};
}

// The three strings are moved into the user in whichever branch is taken. Each branch returns or
// leaves the switch, so no moved-from string is used again; a new branch has to keep to that.
MovraUserPtr MovraUserMapper::toEntity(const User_UserServiceDto& message)
{
    UniqueId azureB2cId(text(message.azure_b2c_id()));
    UserId userId(text(message.user_id()));
    QString email = text(message.email());
    switch (UserEnumMapper::toEntity(message.user_type_id())) {
    case MovraUserType::tenantUser: {
        const auto& tenant = message.tenant_user_data();
        // An empty tenant_user_data block does not make a tenant: the id or the role has to be set
        // as well. With neither, the user becomes a plain MovraUserHuman, which isOfKind does not
        // accept as a tenant.
        const bool hasTenant = message.has_tenant_user_data() &&
                               (tenant.has_tenant_id() || tenant.has_tenant_user_type());
        if (hasTenant)
            return std::make_shared<const MovraUserTenant>(std::move(azureB2cId), std::move(userId), std::move(email),
                                                           HumanUserDataMapper::toEntity(message.human_user_data()),
                                                           LegalDataMapper::toEntity(message.legal_data()),
                                                           TenantUserDataMapper::toEntity(tenant));
        return std::make_shared<const MovraUserHuman>(std::move(azureB2cId), std::move(userId), std::move(email),
                                                      HumanUserDataMapper::toEntity(message.human_user_data()),
                                                      LegalDataMapper::toEntity(message.legal_data()));
    }
    case MovraUserType::pimsTenantUser:
        // Here the tenant data is not tested for presence: such a user is always a
        // MovraUserTenant, with an empty tenant id if none was sent.
        return std::make_shared<const MovraUserTenant>(std::move(azureB2cId), std::move(userId), std::move(email),
                                                       HumanUserDataMapper::toEntity(message.human_user_data()),
                                                       LegalDataMapper::toEntity(message.legal_data()),
                                                       TenantUserDataMapper::toEntity(message.tenant_user_data()));
    case MovraUserType::partnerUser:
        return std::make_shared<const MovraUserPartner>(std::move(azureB2cId), std::move(userId), std::move(email),
                                                        HumanUserDataMapper::toEntity(message.human_user_data()),
                                                        LegalDataMapper::toEntity(message.legal_data()),
                                                        PartnerUserDataMapper::toEntity(message.partner_user_data()));
    case MovraUserType::systemPartnerUser:
        return std::make_shared<const MovraUserPartnerSystem>(
            std::move(azureB2cId), std::move(userId), std::move(email),
            SystemPartnerUserDataMapper::toEntity(message.system_partner_user_data()));
    case MovraUserType::systemTenantUser: break;
    }
    // Also reached for unknown user types, because UserEnumMapper maps them to systemTenantUser.
    // Such a user loses its personal data, since this class is built only from the ids, the email
    // and the system tenant data.
    return std::make_shared<const MovraUserTenantSystem>(
        std::move(azureB2cId), std::move(userId), std::move(email),
        SystemTenantUserDataMapper::toEntity(message.system_tenant_user_data()));
}

TenantState MovraTenantMapper::toEntity(const Tenant_UserServiceDto& message)
{
    return TenantState{TenantId(text(message.id()))};
}

// The entity has to have both salutation and role chosen, or one of the two toDto calls throws and
// no message is returned. The invite type is fixed, as InviteDataTenant describes tenant users
// only.
InviteData_UserServiceDto InviteDataMapper::toDto(const InviteDataTenant& entity)
{
    InviteData_UserServiceDto message;
    message.set_email(entity.email.toStdString());
    *message.mutable_human_user_data() = HumanUserDataMapper::toDto(entity.humanUserData);
    message.set_invite_user_type(TENANT_USER_INVITE);
    message.mutable_tenant_data()->set_user_type_id(UserEnumMapper::toDto(entity.tenantUserType));
    return message;
}

} // namespace movra
