#pragma once

#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QString>

namespace movra {

// A country as the address form shows it.
struct LocalizedCountry
{
    QString id;
    QString translatedName;
    bool hasStates = false;

    // From a country of the reference data: its translated name, and whether it lists states.
    static LocalizedCountry from(const CountryEntity& country)
    {
        return LocalizedCountry{country.reference.id().value(), country.reference.name(),
                                country.countryStateReferences && !country.countryStateReferences->isEmpty()};
    }

    bool operator==(const LocalizedCountry&) const = default;
};

// A state of a country as the address form shows it.
struct LocalizedCountryState
{
    QString id;
    QString translatedName;

    static LocalizedCountryState from(const CountryStateReference& state)
    {
        return LocalizedCountryState{state.id().value(), state.name()};
    }

    bool operator==(const LocalizedCountryState&) const = default;
};

} // namespace movra
