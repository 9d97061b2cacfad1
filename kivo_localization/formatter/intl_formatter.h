#pragma once

#include "kivo_localization/formatter/date_time_format.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace movra {

// Formatting and reading of dates, ages, weights, names, addresses and phone numbers.
// Numbers are always written and read with the en_US conventions; the language enters
// only through the catalogue texts (date pattern, unit words, plural messages), so the
// operations that use those need a loaded catalogue.
class IntlFormatter
{
public:
    IntlFormatter() = delete;

    // The current local time; an empty clock means the system clock. Tests pass a fixed one.
    using Clock = std::function<QDateTime()>;

    // Reads a typed date with the given format (callers pass DateTimeFormats::dateFormat()).
    // A year of 0 to 99 moves into the current century; six or eight digits are read as day,
    // month and year in the format's order ("050324" and "05032024" are 5 March 2024 in a
    // day-first language, "030524" in English), a two-digit year in 2000 to 2099.
    static std::optional<QDate> parseDate(QStringView text, const DateTimeFormat& format, const Clock& clock = {});

    // Without a date: the zero form of the years (or of all four units with showFull).
    static QString formatAge(const std::optional<QDateTime>& date, bool showFull = false, const Clock& clock = {});

    // Weight in kilograms: "1,00 kg" from 1 kg on (decimal comma in every language),
    // "250 g" below.
    static QString formatWeightShort(double kilograms);

    // A typed weight: "." starts the decimals, "," and blanks are skipped (so "1,5" reads
    // 15: the weight fields only let digits and one "." through), a leading "-" negates;
    // anything else makes the text invalid. Empty or null gives no value.
    static std::optional<double> parseWeight(QStringView text);

    static QString fullName(QStringView firstName, QStringView lastName, QStringView title);
    static QString phoneNumber(QStringView countryCallingCode, QStringView number);
    static QString address(QStringView city, QStringView street, QStringView zipCode);

    // Age in whole days from the date to now, truncated toward zero (negative in the future).
    static qint64 ageInDays(const QDateTime& date, const Clock& clock = {});
    static QString fullDate(qint64 days, qint64 months, qint64 weeks, qint64 years);
};

} // namespace movra
