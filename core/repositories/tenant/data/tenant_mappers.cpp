/*
 * Converts between the tenant service's messages and the practice entities, field by field and
 * without validation. Practices and addresses go both ways, branches are only read.
 * TenantTenantMapper hands the nested address to TenantAddressMapper and walks the mail and phone
 * lists itself, keeping their order. The functions are static and keep no state, so they can be
 * called in any order.
 */
#include "core/repositories/tenant/data/tenant_mappers.h"

#include "tulm_api/conversions/proto_date_time.h"

namespace movra {

namespace {
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

Address TenantAddressMapper::toEntity(const Address_TenantServiceDto& message)
{
    // The values are matched to Address by position, so their order must follow the member
    // declarations: id, street, zip code, country, city, state. Several members are plain strings,
    // and swapping two of them would still compile.
    return Address{AddressId(text(message.id())), text(message.street()),
                   text(message.zip_code()),      CountryReference(text(message.country_id())),
                   text(message.city()),          CountryStateReference(text(message.state_id()))};
}

Address_TenantServiceDto TenantAddressMapper::toDto(const Address& entity)
{
    Address_TenantServiceDto message;
    message.set_id(entity.id.value().toStdString());
    message.set_street(entity.street.toStdString());
    message.set_zip_code(entity.zipCode.toStdString());
    message.set_city(entity.city.toStdString());
    message.set_country_id(entity.country.id().value().toStdString());
    // The state is optional in the entity but a plain string in the message, so a missing state is
    // sent as an empty string.
    message.set_state_id(entity.countryState ? entity.countryState->id().value().toStdString() : std::string());
    return message;
}

TenantTenant TenantTenantMapper::toEntity(const Tenant_TenantServiceDto& message)
{
    TenantTenant tenant;
    tenant.id = TenantId(text(message.id()));
    tenant.name = text(message.name());
    tenant.nameAdditionOne = text(message.name_addition1());
    tenant.nameAdditionTwo = text(message.name_addition2());
    // When the message has no address, protobuf returns its default instance, so the mapper gets
    // empty strings rather than a null.
    tenant.address = TenantAddressMapper::toEntity(message.address());
    for (const auto& mail : message.mail_addresses()) {
        const QString id = text(mail.id());
        // The entry's one backend identifier fills the first two members of EMail; toDto reads it
        // back from mail.id.
        tenant.emailAddresses.push_back(
            EMail{id, id, EMailTypeReference(text(mail.type_id())), text(mail.mail_address())});
    }
    for (const auto& phone : message.phone_numbers()) {
        const QString id = text(phone.id());
        // Here the identifier goes into the first and the last member. Prefix and number stay
        // separate: "+49" and "1234" are not joined, and toDto sends them back as two fields.
        tenant.phoneNumbers.push_back(PhoneNumber{id, PhoneNumberTypeReference(text(phone.type_id())),
                                                  text(phone.prefix()), text(phone.phone_number()), id});
    }
    tenant.generalTermsAcceptedTimestampUtc =
        ProtoTimestamp::toDateTime(message.general_terms_accepted_timestamp_utc());
    // The picture addresses are wrapper messages. An unset wrapper reads as the default instance
    // with an empty value, which gives the empty link that TenantTenant uses for no picture.
    tenant.avatarLink = text(message.avatar_url().value());
    tenant.logoLink = text(message.logo_url().value());
    return tenant;
}

// Builds the update message from the whole entity, so a caller changing one field must supply the
// others with their current values too. The acceptance time is converted to UTC first, since a
// protobuf Timestamp counts from the UTC epoch.
Tenant_TenantServiceDto TenantTenantMapper::toDto(const TenantTenant& entity)
{
    Tenant_TenantServiceDto message;
    message.set_id(entity.id.value().toStdString());
    message.set_name(entity.name.toStdString());
    message.set_name_addition1(entity.nameAdditionOne.toStdString());
    message.set_name_addition2(entity.nameAdditionTwo.toStdString());
    *message.mutable_address() = TenantAddressMapper::toDto(entity.address);
    for (const EMail& mail : entity.emailAddresses) {
        auto* item = message.add_mail_addresses();
        item->set_id(mail.id.toStdString());
        item->set_type_id(mail.typeReference.id().value().toStdString());
        item->set_mail_address(mail.address.toStdString());
    }
    for (const PhoneNumber& phone : entity.phoneNumbers) {
        auto* item = message.add_phone_numbers();
        item->set_id(phone.id.toStdString());
        item->set_prefix(phone.countryCallingCode.toStdString());
        item->set_phone_number(phone.number.toStdString());
        item->set_type_id(phone.type.id().value().toStdString());
    }
    *message.mutable_general_terms_accepted_timestamp_utc() =
        ProtoDateTime::toTimestamp(entity.generalTermsAcceptedTimestampUtc.toUtc());
    return message;
}

Branch BranchMapper::toEntity(const Branch_TenantServiceDto& message)
{
    return Branch{BranchId(text(message.id())), text(message.name()), message.is_activated()};
}

} // namespace movra
