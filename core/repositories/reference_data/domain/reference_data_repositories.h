#pragma once

#include "core/repositories/reference_data/domain/reference_entities.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

// The reference lists, each read whole. Entries come in the backend's order; callers sort them
// by MovraReference::compareLexicalTo.
template<class Entity>
class ReadAllReferences
{
public:
    virtual ~ReadAllReferences() = default;
    virtual QCoro::Task<Result<QList<Entity>>> readAll() const = 0;
};

class AnimalCoatOfHairRepository : public ReadAllReferences<AnimalCoatOfHairReference>
{
};
class AnimalSpeciesRepository : public ReadAllReferences<AnimalSpecies>
{
};
class BoxLanguageRepository : public ReadAllReferences<BoxLanguageEntity>
{
};
class BoxTimezoneRepository : public ReadAllReferences<BoxTimezone>
{
};
class EMailTypeRepository : public ReadAllReferences<EMailTypeReference>
{
};
class IdentificationFeatureTypeRepository : public ReadAllReferences<IdentificationFeatureType>
{
};
class PhoneNumberTypeRepository : public ReadAllReferences<PhoneNumberTypeReference>
{
};
class SystemLanguageRepository : public ReadAllReferences<SystemLanguage>
{
};

class CountryRepository
{
public:
    virtual ~CountryRepository() = default;
    // Every country, or only those served by the practice-management product.
    virtual QCoro::Task<Result<QList<CountryEntity>>> readAll(bool shouldOnlyReadBroloCountries = false) const = 0;
};

} // namespace movra
