#include "kivo_localization/formatter/intl_formatter.h"

#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"
#include "kivo_localization/src/l10n_join.h"

#include <QChar>

#include <cmath>

namespace movra {

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;

QDateTime now(const IntlFormatter::Clock& clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

// Two or four characters as a whole number; anything that is not one counts as 0.
int numberOrZero(QStringView part)
{
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::optional<QDate> toDate(int year, int month, int day)
{
    if (!isValidDate(year, month, day)) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt; // the year 0, which QDate does not have
    }
    return date;
}

// Six or eight characters without separators, read in the order of the format's day, month
// and year: two characters each for day and month, the rest for the year; a two-digit year
// lies in 2000 to 2099.
std::optional<QDate> readDigitsOnly(QStringView text, const DateTimeFormat& format)
{
    const QString order = format.fieldOrder();
    if (order.size() != 3 || !order.contains(u'd') || !order.contains(u'M') || !order.contains(u'y')) {
        return std::nullopt;
    }
    int day = 0;
    int month = 0;
    int year = 0;
    qsizetype pos = 0;
    for (const QChar field : order) {
        const qsizetype width = field == u'y' ? text.size() - 4 : 2;
        const int value = numberOrZero(text.mid(pos, width));
        pos += width;
        if (field == u'd') {
            day = value;
        } else if (field == u'M') {
            month = value;
        } else {
            year = value;
        }
    }
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1) {
        return std::nullopt;
    }
    return toDate(text.size() == 6 ? 2000 + year : year, month, day);
}

bool isBlank(QChar c) noexcept
{
    return c == u' ' || c == QChar(0x00A0);
}

} // namespace

std::optional<QDate> IntlFormatter::parseDate(QStringView text, const DateTimeFormat& format, const Clock& clock)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<DateTimeFields> fields = format.parseFields(text)) {
        if (fields->year >= 100) {
            return toDate(fields->year, fields->month, fields->day);
        }
        // A short year belongs to the current century; there is no window into the last one.
        const int century = now(clock).date().year() / 100 * 100;
        return toDate(century + fields->year, fields->month, fields->day);
    }
    // Digits only (ddMMyy, ddMMyyyy in German; MMddyy in English), in the language's order.
    if (text.size() == 6 || text.size() == 8) {
        return readDigitsOnly(text, format);
    }
    return std::nullopt;
}

qint64 IntlFormatter::ageInDays(const QDateTime& date, const Clock& clock)
{
    return date.msecsTo(now(clock)) / kMsecsPerDay;
}

QString IntlFormatter::fullDate(qint64 days, qint64 months, qint64 weeks, qint64 years)
{
    const L10nInternal& l10n = L10n::current();
    return l10n.common_years(years) + u' ' + l10n.common_months(months) + u' ' + l10n.common_weeks(weeks) + u' ' +
           l10n.common_days(days);
}

QString IntlFormatter::formatAge(const std::optional<QDateTime>& date, bool showFull, const Clock& clock)
{
    const L10nInternal& l10n = L10n::current();
    if (!date || !date->isValid()) {
        return showFull ? fullDate(0, 0, 0, 0) : l10n.common_years(0);
    }
    const qint64 d = ageInDays(*date, clock);
    if (showFull) {
        const qint64 years = d / 365;
        qint64 rest = d % 365;
        if (rest < 0) {
            rest += 365;
        }
        return fullDate(rest % 30 % 7, rest / 30, rest % 30 / 7, years);
    }
    if (d < 7) {
        return l10n.common_days(d);
    }
    if (d < 30) {
        return l10n.common_weeks(d / 7);
    }
    if (d < 365) {
        return l10n.common_months(d / 30);
    }
    return l10n.common_years(d / 365);
}

QString IntlFormatter::formatWeightShort(double kilograms)
{
    const L10nInternal& l10n = L10n::current();
    if (kilograms >= 1.0 || std::isnan(kilograms)) {
        QString kg = NumberFormatterExtension::formatFixed(kilograms, 2, false);
        kg.replace(u'.', u',');
        return kg + u' ' + l10n.common_unit_kg();
    }
    double grams = std::round(kilograms * 1000.0);
    if (grams == 0.0) {
        grams = 0.0; // no "-0 g" for a tiny negative weight
    }
    return NumberFormatterExtension::formatFixed(grams, 0, false) + u' ' + l10n.common_unit_g();
}

std::optional<double> IntlFormatter::parseWeight(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString number;
    bool negative = false;
    bool started = false; // a digit, the decimal point or the sign has been read
    bool decimals = false;
    bool digits = false;
    for (QChar c : text) {
        if (c == u',' || isBlank(c)) {
            continue; // grouping separators and blanks are skipped wherever they stand
        }
        if (c == u'-' && !started) {
            negative = true;
            started = true;
            continue;
        }
        if (c == u'.' && !decimals) {
            decimals = true;
            started = true;
            number += u'.';
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            digits = true;
            started = true;
            number += c;
            continue;
        }
        return std::nullopt; // text that is not part of the number
    }
    if (!digits) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

QString IntlFormatter::fullName(QStringView firstName, QStringView lastName, QStringView title)
{
    return l10n_detail::join({title, u" ", firstName, u" ", lastName}).trimmed();
}

QString IntlFormatter::phoneNumber(QStringView countryCallingCode, QStringView number)
{
    return l10n_detail::join({countryCallingCode, u" ", number});
}

QString IntlFormatter::address(QStringView city, QStringView street, QStringView zipCode)
{
    return l10n_detail::join({street, u", ", zipCode, u" ", city});
}

} // namespace movra
