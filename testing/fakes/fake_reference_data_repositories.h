#pragma once

// Reference lists (countries, box languages, time zones, ...), each read scriptable and recorded.

#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "testing/fakes/fake_call.h"

#include <memory>
#include <utility>

namespace movra::testing {

// A fake for any `ReadAllReferences<Entity>` list, e.g.
// `FakeReferenceList<BoxTimezone, BoxTimezoneRepository>`.
template<class Entity, class Base = ReadAllReferences<Entity>>
class FakeReferenceList : public Base
{
public:
    FakeCall<QList<Entity>> onReadAll{QStringLiteral("ReadAllReferences::readAll")};

    QCoro::Task<Result<QList<Entity>>> readAll() const override { return onReadAll(); }
};

// A list that answers `entities` to every read, e.g.
// `referenceListOf<EMailTypeRepository>(QList<EMailTypeReference>{...})`.
template<class Base, class Entity>
std::shared_ptr<FakeReferenceList<Entity, Base>> referenceListOf(QList<Entity> entities)
{
    auto list = std::make_shared<FakeReferenceList<Entity, Base>>();
    list->onReadAll.returns(std::move(entities));
    return list;
}

class FakeCountryRepository : public CountryRepository
{
public:
    FakeCall<QList<CountryEntity>, bool> onReadAll{QStringLiteral("CountryRepository::readAll")};

    QCoro::Task<Result<QList<CountryEntity>>> readAll(bool shouldOnlyReadBroloCountries) const override
    {
        return onReadAll(shouldOnlyReadBroloCountries);
    }
};

} // namespace movra::testing
