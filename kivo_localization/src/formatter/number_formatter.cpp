/*
 * Writes numbers with "." before the decimals and "," between groups of three, whatever the
 * current language. formatFixed does the rounding and digit placement; the other functions choose
 * the number of decimals and the grouping and then build on its text.
 */
#include "kivo_localization/formatter/number_formatter.h"

#include <cmath>
#include <cstdint>

namespace movra {

namespace {

// Expects bare digits without a sign. For "1234567" the leading group has one digit, so commas go
// before indexes 1 and 4, giving "1,234,567".
QString grouped(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0) {
            out += u',';
        }
        out += digits[i];
    }
    return out;
}

} // namespace

QString NumberFormatterExtension::formatFixed(double value, int decimals, bool grouping)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    const bool negative = value < 0;
    const QString sign = negative ? QStringLiteral("-") : QString();
    if (std::isinf(value)) {
        return sign + QChar(0x221E);
    }
    // Rounding works on the absolute value, so both signs behave alike: 1.25 with one decimal
    // scales to 12.5, rounds to 13 and is written "1.3".
    const double magnitude = std::fabs(value);
    // Round half away from zero at the last decimal, on the scaled value.
    const double scaled = std::round(magnitude * std::pow(10.0, decimals));
    QString digits;
    // Scaling can overflow to infinity for huge values. The unscaled value is then written with
    // its decimals and the point removed, which gives the same digit layout as the other branches.
    if (!std::isfinite(scaled)) {
        digits = QString::number(magnitude, 'f', decimals).remove(u'.');
    } else if (scaled < 9.0e18) {
        digits = QString::number(static_cast<std::uint64_t>(scaled));
    } else {
        digits = QString::number(scaled, 'f', 0);
    }
    // Guarantees at least one digit before the point: 0.05 with two decimals gives "5", padded to
    // "005" and split into "0" and "05".
    while (digits.size() < decimals + 1) {
        digits.prepend(u'0');
    }
    QString integer = digits.left(digits.size() - decimals);
    if (grouping) {
        integer = grouped(integer);
    }
    if (decimals <= 0) {
        return sign + integer;
    }
    return sign + integer + u'.' + digits.right(decimals);
}

// Looks at the rounded text and not at the raw value: 1.2346 is written "1.235" and gives 5. Text
// without a point, as for NaN or infinity, gives 0.
int NumberFormatterExtension::thirdDecimalPlace(double value)
{
    const QString written = formatFixed(value, 3, true);
    const qsizetype point = written.indexOf(u'.');
    if (point < 0 || point + 3 >= written.size()) {
        return 0;
    }
    return written[point + 3].digitValue();
}

QString NumberFormatterExtension::roundedString(double value)
{
    if (value >= 1000) {
        return formatFixed(value, 0, false);
    }
    if (value >= 10 && std::fmod(value, 1.0) == 0) {
        return formatFixed(value, 0, false);
    }
    // Below 10 a third decimal is shown only when it is not zero: 1.234 stays "1.234", while 1.2
    // becomes "1.20".
    const int decimals = value < 10 && thirdDecimalPlace(value) != 0 ? 3 : 2;
    return formatFixed(value, decimals, true);
}

QString NumberFormatterExtension::toCurrencyString(double amount, QStringView symbol)
{
    // The amount is negated first so that the minus stands before the symbol: -5 with "$" gives
    // "-$5.00".
    if (amount < 0) {
        return u'-' + symbol.toString() + formatFixed(-amount, 2, true);
    }
    return symbol.toString() + formatFixed(amount, 2, true);
}

} // namespace movra
