#pragma once

#include "core/repositories/patient/domain/patient.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace movra {

// One weight row of the animal form, as typed: the value in kilograms and the day of weighing
// as texts, so that a half-typed entry survives rebuilds.
struct AnimalWeightField
{
    UniqueId id = UniqueId(UniqueId::nilUuid()); // nil for a row that was never saved
    std::optional<QString> value;
    std::optional<QString> date; // in the catalogue's date pattern
    bool isEstimated = false;

    // A stored weighing as a row: the weight with three decimals, the day in the date pattern
    // ("" when it has none).
    static AnimalWeightField fromAnimalWeight(const AnimalWeight& weight);
    // No value, no date, not estimated.
    static AnimalWeightField empty();
    // The empty row dated `today`.
    static AnimalWeightField emptyOn(QDate today);

    // Whether a value was typed.
    bool hasData() const { return value && !value->isEmpty(); }

    AnimalWeightField withValue(std::optional<QString> next) const;
    AnimalWeightField withDate(std::optional<QString> next) const;
    AnimalWeightField withEstimated(bool next) const;

    bool operator==(const AnimalWeightField&) const = default;
};

// Weights as the weight inputs show them: three decimals with the decimal sign of the current
// locale ("12.500", "12,500"), the sign that the inputs' filter and check admit.
QString formatWeightValue(double kilograms);
// A typed weight with the current locale's decimal sign (a "." is read as well); nothing for an
// empty or unreadable text.
std::optional<double> readWeightValue(const QString& text);

} // namespace movra
