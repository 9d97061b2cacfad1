/*
 * Converts reference data messages into entities, one toEntity per list, and filters the
 * countries. Nested lists such as breeds, genders or country states are reduced to references, so
 * an entity names its related entries by identifier and does not contain them. The conversions
 * keep no state and do not check their input.
 */
#include "core/repositories/reference_data/data/reference_data_repositories_tulm_api.h"

namespace movra {

namespace {

ReferenceDataId idOf(const std::string& text)
{
    return ReferenceDataId(QString::fromStdString(text));
}

// Works for any list whose items have an id(). `Reference` has to be named by the caller, as it
// can't be deduced, while `Items` is. The order of the message is kept, and an empty list gives an
// empty list.
template<class Reference, class Items>
QList<Reference> referencesOf(const Items& items)
{
    QList<Reference> references;
    references.reserve(items.size());
    for (const auto& item : items)
        references.push_back(Reference(idOf(item.id())));
    return references;
}

} // namespace

AnimalCoatOfHairReference AnimalCoatOfHairRepositoryTulmApi::toEntity(
    const ::AnimalCoat_ReferenceDataServiceDto& message) const
{
    return AnimalCoatOfHairReference(idOf(message.id()));
}

AnimalSpecies AnimalSpeciesRepositoryTulmApi::toEntity(const ::AnimalSpecies_ReferenceDataServiceDto& message) const
{
    return AnimalSpecies{AnimalSpeciesReference(idOf(message.id())),
                         referencesOf<AnimalBreedReference>(message.breeds()),
                         referencesOf<AnimalGenderReference>(message.genders()), message.is_food_producing_visible()};
}

BoxLanguageEntity BoxLanguageRepositoryTulmApi::toEntity(const ::BoxLanguage_ReferenceDataServiceDto& message) const
{
    return BoxLanguageEntity{CountryReference(idOf(message.id())), QString::fromStdString(message.identifier())};
}

BoxTimezone BoxTimezoneRepositoryTulmApi::toEntity(const ::Timezone_ReferenceDataServiceDto& message) const
{
    // The identifier and the translation text are both QStrings, so swapping them would compile;
    // keep the order of the entity's members. The same holds for the two texts of SystemLanguage.
    return BoxTimezone{BoxTimezoneReference(idOf(message.id())), QString::fromStdString(message.identifier()),
                       QString::fromStdString(message.translation_string())};
}

EMailTypeReference EMailTypeRepositoryTulmApi::toEntity(const ::MailType_ReferenceDataServiceDto& message) const
{
    return EMailTypeReference(idOf(message.id()));
}

IdentificationFeatureType IdentificationFeatureTypeRepositoryTulmApi::toEntity(
    const ::IdentificationType_ReferenceDataServiceDto& message) const
{
    // The message has one flag and the entity two, the second being the opposite of the first:
    // true gives true and false, false gives false and true. A type is thus marked for exactly one
    // of the two uses.
    return IdentificationFeatureType{IdentificationFeatureTypeReference(idOf(message.id())),
                                     message.available_for_live_stock(), !message.available_for_live_stock()};
}

PhoneNumberTypeReference PhoneNumberTypeRepositoryTulmApi::toEntity(
    const ::PhoneType_ReferenceDataServiceDto& message) const
{
    return PhoneNumberTypeReference(idOf(message.id()));
}

SystemLanguage SystemLanguageRepositoryTulmApi::toEntity(const ::SystemLanguage_ReferenceDataServiceDto& message) const
{
    return SystemLanguage{SystemLanguageReference(idOf(message.id())), QString::fromStdString(message.identifier()),
                          QString::fromStdString(message.translation_service_language_code())};
}

CountryEntity CountryRepositoryTulmApi::toEntity(const ::CountryList_ReferenceDataServiceDto& message) const
{
    return CountryEntity{CountryReference(idOf(message.id())), QString::fromStdString(message.iso3()),
                         QString::fromStdString(message.country_calling_code()),
                         referencesOf<CountryStateReference>(message.states()), message.is_brolo_country()};
}

QCoro::Task<Result<QList<CountryEntity>>> CountryRepositoryTulmApi::readAll(bool shouldOnlyReadBroloCountries) const
{
    // The complete list is asked for whatever the argument is; the restriction is applied to the
    // result afterwards.
    Result<QList<CountryEntity>> all = co_await readAllEntities();
    // A failure goes back unchanged, and this check has to come before data() is read below.
    if (all.isFailure() || !shouldOnlyReadBroloCountries)
        co_return all;
    // A new list, so the full one is left as it is. With three countries of which one has the
    // flag, one is returned; if none has it, the result is a success with an empty list.
    QList<CountryEntity> served;
    for (const CountryEntity& country : all.data())
        if (country.isBroloCountry)
            served.push_back(country);
    co_return Result<QList<CountryEntity>>::success(std::move(served));
}

} // namespace movra
