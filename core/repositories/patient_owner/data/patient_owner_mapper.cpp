/*
 * Translates customers between the PatientOwnerService messages and the entities, in both
 * directions and without keeping any state. Reading collects the common values in one
 * PatientOwnerFields and then wraps it in the person or the company class, depending on the type
 * number. Writing goes through the accessors of the base class and adds the company names where
 * the object is a company. The two directions are separate lists of fields, so a new field has to
 * be added to both by hand, or a customer that is read and written back loses it.
 */
#include "core/repositories/patient_owner/data/patient_owner_mapper.h"

#include "tulm_api/conversions/proto_values.h"

namespace movra {

namespace {

// Protobuf strings hold UTF-8, which is what fromStdString decodes and toStdString below produces,
// so umlauts survive both ways.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ss(const QString& text)
{
    return text.toStdString();
}

} // namespace

Salutation PatientOwnerMapper::salutationFromDto(int number)
{
    // The result is one of three values and not `unspecified`. A customer written with an
    // unspecified salutation therefore reads back as male, because MR and the default share a
    // branch.
    switch (protoEnumOrFirst<::Salutation>(number)) {
    case ::MRS: return movra::Salutation::female;
    case ::OTHERS: return movra::Salutation::diverse;
    case ::MR:
    default: return movra::Salutation::male;
    }
}

PatientOwnerPtr PatientOwnerMapper::toEntity(const ::ReadPatientOwnerResponse& response)
{
    const ::PatientOwner_PatientOwnerServiceDto& dto = response.patient_owner();
    PatientOwnerFields fields;
    fields.id = PatientOwnerId(qs(dto.id()));
    fields.salutation = salutationFromDto(dto.salutation());
    fields.title = ProtoStringValue::toQString(dto.title());
    fields.firstName = qs(dto.first_name());
    fields.lastName = qs(dto.last_name());
    fields.street = qs(dto.street());
    fields.zipCode = qs(dto.zip_code());
    fields.city = qs(dto.city());
    fields.country = CountryReference(qs(dto.country_id()));
    fields.countryState = CountryStateReference(qs(dto.state_id()));
    fields.phoneNumbers.reserve(dto.phone_numbers_size());
    // The backend's id fills both `id` and `localId`, so a loaded entry already has a key for edit
    // lists: phone "7" gets id "7" and localId "7". The initialisers go by position, and `localId`
    // is the last member of PhoneNumber but the second of EMail.
    for (const auto& phone : dto.phone_numbers())
        fields.phoneNumbers.push_back(PhoneNumber{qs(phone.id()), PhoneNumberTypeReference(qs(phone.type_id())),
                                                  qs(phone.prefix()), qs(phone.phone_number()), qs(phone.id())});
    fields.emailAddresses.reserve(dto.mail_addresses_size());
    for (const auto& mail : dto.mail_addresses())
        fields.emailAddresses.push_back(
            EMail{qs(mail.id()), qs(mail.id()), EMailTypeReference(qs(mail.type_id())), qs(mail.mail_address())});
    fields.animalIds.reserve(response.patients_size());
    for (const auto& patient : response.patients())
        fields.animalIds.push_back(TypedAnimalId(qs(patient.patient_id()), patient.type() == ::LIVE_STOCK));

    // The class is chosen last because both kinds share the fields above. The move empties
    // `fields`, so nothing may read it after this point.
    if (protoEnumOrFirst<::PatientOwnerType>(dto.patient_owner_type()) == ::COMPANY)
        return std::make_shared<const PatientOwnerCompany>(std::move(fields),
                                                           ProtoStringValue::toQString(dto.company_name()),
                                                           ProtoStringValue::toQString(dto.company_name_addition1()),
                                                           ProtoStringValue::toQString(dto.company_name_addition2()));
    return std::make_shared<const PatientOwnerPerson>(std::move(fields));
}

::PatientOwner_PatientOwnerServiceDto PatientOwnerMapper::toDto(const PatientOwner& owner)
{
    ::PatientOwner_PatientOwnerServiceDto dto;
    // There is no default branch, so a compiler that checks switches can report a salutation added
    // later.
    switch (owner.salutation()) {
    case movra::Salutation::male: dto.set_salutation(::MR); break;
    case movra::Salutation::female: dto.set_salutation(::MRS); break;
    case movra::Salutation::diverse: dto.set_salutation(::OTHERS); break;
    case movra::Salutation::unspecified: break; // left unset: the backend reads MR
    }
    dto.set_patient_owner_type(owner.isPerson() ? ::INDIVIDUAL : ::COMPANY);
    // Empty for a customer that has not been created yet.
    dto.set_id(ss(owner.id().value()));
    dto.set_first_name(ss(owner.firstName()));
    dto.set_last_name(ss(owner.lastName()));
    dto.set_street(ss(owner.street()));
    dto.set_zip_code(ss(owner.zipCode()));
    dto.set_city(ss(owner.city()));
    *dto.mutable_title() = ProtoStringValue::toStringValue(owner.title());
    dto.set_country_id(ss(owner.country().id().value()));
    if (owner.countryState())
        dto.set_state_id(ss(owner.countryState()->id().value()));
    for (const PhoneNumber& phone : owner.phoneNumbers()) {
        // The number alone decides. An entry from PhoneNumber::empty already carries a calling
        // code, so "+49" with no number is still a blank form row and is skipped.
        if (phone.number.isEmpty())
            continue;
        auto* entry = dto.add_phone_numbers();
        // An entry added in a form has an empty id here; its `localId` stays on the client.
        entry->set_id(ss(phone.id));
        entry->set_prefix(ss(phone.countryCallingCode));
        entry->set_phone_number(ss(phone.number));
        entry->set_type_id(ss(phone.type.id().value()));
    }
    for (const EMail& mail : owner.emailAddresses()) {
        if (mail.address.isEmpty())
            continue;
        auto* entry = dto.add_mail_addresses();
        entry->set_id(ss(mail.id));
        entry->set_mail_address(ss(mail.address));
        entry->set_type_id(ss(mail.typeReference.id().value()));
    }
    // The company names are not in the base class, hence the cast. For a person it gives null and
    // the three name fields stay unset.
    if (const auto* company = dynamic_cast<const PatientOwnerCompany*>(&owner)) {
        *dto.mutable_company_name() = ProtoStringValue::toStringValue(company->companyName());
        *dto.mutable_company_name_addition1() = ProtoStringValue::toStringValue(company->companyNameAddition1());
        *dto.mutable_company_name_addition2() = ProtoStringValue::toStringValue(company->companyNameAddition2());
    }
    return dto;
}

} // namespace movra
