#pragma once

#include "core/repositories/reference_data/domain/movra_reference.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace movra {

// The catalogue entries that carry more than their reference. Immutable values, equal over all
// their fields.

struct CountryEntity
{
    CountryReference reference;
    QString iso3;
    QString countryCallingCode; // as the backend delivers it, "+49"
    // The mapper always fills it; callers treat an absent list as empty.
    std::optional<QList<CountryStateReference>> countryStateReferences;
    // Served by the practice-management product; the box settings offer only these countries.
    bool isBroloCountry = false;

    CountryEntity copyWith(
        std::optional<CountryReference> reference = std::nullopt, std::optional<QString> iso3 = std::nullopt,
        std::optional<QString> countryCallingCode = std::nullopt,
        std::optional<std::optional<QList<CountryStateReference>>> countryStateReferences = std::nullopt,
        std::optional<bool> isBroloCountry = std::nullopt) const
    {
        CountryEntity copy = *this;
        if (reference)
            copy.reference = *reference;
        if (iso3)
            copy.iso3 = *iso3;
        if (countryCallingCode)
            copy.countryCallingCode = *countryCallingCode;
        if (countryStateReferences)
            copy.countryStateReferences = *countryStateReferences;
        if (isBroloCountry)
            copy.isBroloCountry = *isBroloCountry;
        return copy;
    }

    bool operator==(const CountryEntity&) const = default;
};

struct AnimalSpecies
{
    AnimalSpeciesReference reference;
    QList<AnimalBreedReference> breedReferences;
    QList<AnimalGenderReference> genderReferences;
    // The forms offer the food-producing choice for animals of this species.
    bool isFoodProducingVisible = false;

    AnimalSpecies copyWith(std::optional<AnimalSpeciesReference> reference = std::nullopt,
                           std::optional<QList<AnimalBreedReference>> breedReferences = std::nullopt,
                           std::optional<QList<AnimalGenderReference>> genderReferences = std::nullopt,
                           std::optional<bool> isFoodProducingVisible = std::nullopt) const
    {
        AnimalSpecies copy = *this;
        if (reference)
            copy.reference = *reference;
        if (breedReferences)
            copy.breedReferences = *breedReferences;
        if (genderReferences)
            copy.genderReferences = *genderReferences;
        if (isFoodProducingVisible)
            copy.isFoodProducingVisible = *isFoodProducingVisible;
        return copy;
    }

    bool operator==(const AnimalSpecies&) const = default;
};

struct SystemLanguage
{
    SystemLanguageReference reference;
    QString identifier;
    QString languageCode; // at the over-the-air translation service

    // The language alone, without country or script.
    QLocale locale() const { return QLocale(languageCode); }

    bool operator==(const SystemLanguage&) const = default;
};

struct BoxLanguageEntity
{
    CountryReference reference;
    QString identifier; // empty when built from a box configuration

    bool operator==(const BoxLanguageEntity&) const = default;
};

struct BoxTimezone
{
    BoxTimezoneReference reference;
    QString identifier;
    QString translationString;

    bool operator==(const BoxTimezone&) const = default;
};

struct IdentificationFeatureType
{
    IdentificationFeatureTypeReference reference;
    bool availableForLiveStock = false;
    // Always the negation of availableForLiveStock.
    bool availableForAnimal = true;

    bool operator==(const IdentificationFeatureType&) const = default;
};

} // namespace movra
