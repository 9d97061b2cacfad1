#pragma once

#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QList>
#include <QString>

#include <optional>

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

// The states of `country` as the address form lists them.
inline QList<LocalizedCountryState> localizedStates(const CountryEntity& country)
{
    QList<LocalizedCountryState> states;
    for (const CountryStateReference& state : country.countryStateReferences.value_or(QList<CountryStateReference>{})) {
        states << LocalizedCountryState::from(state);
    }
    return states;
}

// The country among `countries` that the form's choice names. No choice, or one that names
// none of them, gives `current` again.
inline CountryEntity chosenCountry(const std::optional<LocalizedCountry>& chosen, const QList<CountryEntity>& countries,
                                   const CountryEntity& current)
{
    if (chosen) {
        for (const CountryEntity& country : countries) {
            if (country.reference.id().value() == chosen->id) {
                return country;
            }
        }
    }
    return current;
}

// The state of `country` that the form's choice names; none without a choice or when it names
// none of them.
inline std::optional<CountryStateReference> chosenCountryState(const std::optional<LocalizedCountryState>& chosen,
                                                               const CountryEntity& country)
{
    if (chosen) {
        for (const CountryStateReference& reference :
             country.countryStateReferences.value_or(QList<CountryStateReference>{})) {
            if (reference.id().value() == chosen->id) {
                return reference;
            }
        }
    }
    return std::nullopt;
}

} // namespace movra
