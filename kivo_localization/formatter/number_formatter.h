#pragma once

#include <QString>
#include <QStringView>

namespace movra {

// Numbers written with the en_US conventions: "," between groups of three digits, "." before
// the decimals, "-" before a negative value; rounding is half away from zero.
class NumberFormatterExtension
{
public:
    NumberFormatterExtension() = delete;

    // Lab values, range bounds and conversion factors: whole numbers from 1000 on and for
    // integral values from 10 on, else two decimals, or three below 10 when the third is not 0.
    static QString roundedString(double value);
    // The third decimal of the value written with three decimals (0 to 9).
    static int thirdDecimalPlace(double value);
    // "€1,234.50", "-€3.00".
    static QString toCurrencyString(double amount, QStringView symbol);

    // The value with exactly `decimals` decimals, optionally grouped.
    static QString formatFixed(double value, int decimals, bool grouping);
};

} // namespace movra
