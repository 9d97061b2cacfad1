#pragma once

#include "core/repositories/reference_data/domain/reference_entities.h"

#include <QList>

#include <algorithm>

namespace movra {

// The countries as the address choices list them: by translated name, each with its states by
// translated name (a country without a state list gets an empty one).
inline QList<CountryEntity> sortedCountries(const QList<CountryEntity>& countries)
{
    QList<CountryEntity> sorted;
    sorted.reserve(countries.size());
    for (const CountryEntity& country : countries) {
        QList<CountryStateReference> states = country.countryStateReferences.value_or(QList<CountryStateReference>{});
        std::stable_sort(
            states.begin(), states.end(),
            [](const CountryStateReference& a, const CountryStateReference& b) { return a.compareLexicalTo(b) < 0; });
        sorted << country.copyWith(std::nullopt, std::nullopt, std::nullopt, std::optional(std::optional(states)));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const CountryEntity& a, const CountryEntity& b) {
        return a.reference.compareLexicalTo(b.reference) < 0;
    });
    return sorted;
}

} // namespace movra
