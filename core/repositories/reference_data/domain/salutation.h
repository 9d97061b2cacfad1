#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// Form of address of a person (customers and users). `unspecified` has no wire counterpart.
enum class Salutation { unspecified, male, female, diverse };

namespace salutation {

// The number of the wire value (MR 0, MRS 1, OTHERS 2); -1 for unspecified.
constexpr int apiValue(Salutation value)
{
    switch (value) {
    case Salutation::male: return 0;
    case Salutation::female: return 1;
    case Salutation::diverse: return 2;
    case Salutation::unspecified: break;
    }
    return -1;
}

// The salutation whose apiValue is `number`; unspecified for a missing or unknown number.
constexpr Salutation fromApiValue(std::optional<int> number)
{
    for (Salutation value : {Salutation::male, Salutation::female, Salutation::diverse})
        if (number && apiValue(value) == *number)
            return value;
    return Salutation::unspecified;
}

// What the forms offer.
inline QList<Salutation> selectableEntries()
{
    return {Salutation::male, Salutation::female, Salutation::diverse};
}

// "Salutation.male" …
inline QString toString(Salutation value)
{
    switch (value) {
    case Salutation::male: return QStringLiteral("Salutation.male");
    case Salutation::female: return QStringLiteral("Salutation.female");
    case Salutation::diverse: return QStringLiteral("Salutation.diverse");
    case Salutation::unspecified: break;
    }
    return QStringLiteral("Salutation.unspecified");
}

} // namespace salutation

} // namespace movra
