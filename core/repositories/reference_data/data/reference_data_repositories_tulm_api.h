/*
 * Declares the repositories that serve reference lists, each joining a domain interface to the
 * shared template that does the reading. For eight of them a macro writes the class: readAll
 * forwards to readAllEntities of the template, and toEntity is left to the .cpp file as the one
 * part that differs. The country repository is written out because its readAll takes an argument.
 * The macro is undefined after its last use, so it does not leak into files that include this one.
 */
#pragma once

#include "core/repositories/reference_data/data/reference_data_repository_tulm_api.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

namespace movra {

// The nine reference lists over their data sources. Each keeps its own list cache for 24 hours;
// `clock` is the system clock in the application and a manual one in tests.

#define MOVRA_REFERENCE_REPOSITORY(Name, Interface, Message, Entity, DataSource)                                       \
    class Name final : public Interface, public ReferenceDataRepositoryTulmApi<Message, Entity>                        \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(const DataSource& dataSource,                                                                    \
                      std::shared_ptr<const MicrosecondClock> clock = std::make_shared<SystemMicrosecondClock>())      \
            : ReferenceDataRepositoryTulmApi(dataSource, QStringLiteral(#Name), std::move(clock))                      \
        {                                                                                                              \
        }                                                                                                              \
        QCoro::Task<Result<QList<Entity>>> readAll() const override { return readAllEntities(); }                      \
        Entity toEntity(const Message& message) const override;                                                        \
    }

// The arguments are class name, interface, message, entity and data source. The class name is also
// turned into the text handed to the template, so renaming a class changes that text too. The
// macro ends without a semicolon, so each use supplies it.
MOVRA_REFERENCE_REPOSITORY(AnimalCoatOfHairRepositoryTulmApi, AnimalCoatOfHairRepository,
                           ::AnimalCoat_ReferenceDataServiceDto, AnimalCoatOfHairReference,
                           AnimalCoatOfHairDataSourceTulmApi);
// A full entity with nested lists, where the list above yields bare references; the macro treats
// both alike, because the entity type is just a parameter.
MOVRA_REFERENCE_REPOSITORY(AnimalSpeciesRepositoryTulmApi, AnimalSpeciesRepository,
                           ::AnimalSpecies_ReferenceDataServiceDto, AnimalSpecies, AnimalSpeciesDataSourceTulmApi);
MOVRA_REFERENCE_REPOSITORY(BoxLanguageRepositoryTulmApi, BoxLanguageRepository, ::BoxLanguage_ReferenceDataServiceDto,
                           BoxLanguageEntity, BoxLanguageDataSourceTulmApi);
MOVRA_REFERENCE_REPOSITORY(BoxTimezoneRepositoryTulmApi, BoxTimezoneRepository, ::Timezone_ReferenceDataServiceDto,
                           BoxTimezone, BoxTimezoneDataSourceTulmApi);
MOVRA_REFERENCE_REPOSITORY(EMailTypeRepositoryTulmApi, EMailTypeRepository, ::MailType_ReferenceDataServiceDto,
                           EMailTypeReference, EMailTypeDataSourceTulmApi);
MOVRA_REFERENCE_REPOSITORY(IdentificationFeatureTypeRepositoryTulmApi, IdentificationFeatureTypeRepository,
                           ::IdentificationType_ReferenceDataServiceDto, IdentificationFeatureType,
                           IdentificationFeatureTypeDataSourceTulmApi);
MOVRA_REFERENCE_REPOSITORY(PhoneNumberTypeRepositoryTulmApi, PhoneNumberTypeRepository,
                           ::PhoneType_ReferenceDataServiceDto, PhoneNumberTypeReference,
                           PhoneNumberTypeDataSourceTulmApi);
MOVRA_REFERENCE_REPOSITORY(SystemLanguageRepositoryTulmApi, SystemLanguageRepository,
                           ::SystemLanguage_ReferenceDataServiceDto, SystemLanguage, SystemLanguageDataSourceTulmApi);

#undef MOVRA_REFERENCE_REPOSITORY

// Has the same two bases as the macro's classes, so changes to the macro's constructor or members
// usually have to be made here as well.
class CountryRepositoryTulmApi final
    : public CountryRepository,
      public ReferenceDataRepositoryTulmApi<::CountryList_ReferenceDataServiceDto, CountryEntity>
{
public:
    // The default clock is created anew for each construction that omits it, so repositories do
    // not share one unless the caller passes it in.
    explicit CountryRepositoryTulmApi(
        const CountryDataSourceTulmApi& dataSource,
        std::shared_ptr<const MicrosecondClock> clock = std::make_shared<SystemMicrosecondClock>())
        : ReferenceDataRepositoryTulmApi(dataSource, QStringLiteral("CountryRepositoryTulmApi"), std::move(clock))
    {
    }

    // Default arguments follow the static type of the object: this one applies to calls on the
    // class itself, while a call through CountryRepository uses what the interface declares. Keep
    // the two in step.
    QCoro::Task<Result<QList<CountryEntity>>> readAll(bool shouldOnlyReadBroloCountries = false) const override;
    // Converts a single country without looking at its flag; the restriction to flagged countries
    // belongs to readAll.
    CountryEntity toEntity(const ::CountryList_ReferenceDataServiceDto& message) const override;
};

} // namespace movra
