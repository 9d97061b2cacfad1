/*
 * Converts between microseconds since 1970-01-01 UTC and calendar fields, in UTC or local time.
 * Building from fields goes through fromFields, which turns them into a day number and the
 * microseconds within that day; reading takes them apart again with floor division. UTC days are
 * computed here without Qt, while local values get their offset from QDateTime. Where a QDate is
 * involved, days cross over as Julian day numbers, because its years skip 0.
 */
#include "tulm_api/conversions/date_time.h"

#include <QTimeZone>

#include <limits>
#include <stdexcept>
#include <string>

namespace movra {

namespace {

constexpr qint64 kMicrosPerMilli = 1000;

// C++ division rounds towards zero, which would put instants before 1970 in the wrong unit: -1 /
// 1000 is 0, but floorDiv(-1, 1000) is -1. An exact quotient such as -1000 / 1000 is left alone.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive b the result lies in 0 to b - 1, so floorMod(-1, 12) is 11.
qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian day with astronomical years (year 0 exists, as
// in ISO 8601), after carrying months and days over as the calendar does.
qint64 carriedDaysSinceEpoch(qint64 year, qint64 month, qint64 day)
{
    // The year must be adjusted first, while month still has its original value. Month 13 adds one
    // year and becomes 1; month 0 takes one year off and becomes 12.
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    // Days from civil (H. Hinnant): the year starts in March so the leap day comes last.
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    // Days before the month, counted from 1 March: March gives 2 / 5 = 0, April 155 / 5 = 31,
    // January 1532 / 5 = 306.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 1 March of year 0 to the epoch. The day is added last and
    // unchecked, so day 0 falls on the last day of the previous month.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

// The inverse of carriedDaysSinceEpoch for days in range (civil from days, H. Hinnant).
DateTime::CivilDay civilFromDays(qint64 daysSinceEpoch)
{
    const qint64 z = daysSinceEpoch + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    // The corrections take out leap days so that the last day of a leap year stays in its year:
    // day 1460 gives (1460 - 1) / 365 = 3, where a plain division would give 4.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 =
    // 1, April.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const qint64 day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const qint64 month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return DateTime::CivilDay{int(year), int(month), int(day)};
}

constexpr qint64 kMicrosPerDay = qint64(86400) * 1000000;
constexpr qint64 kJulianDayOfEpoch = 2440588;

DateTime fromFields(bool utc, int year, int month, int day, int hour, int minute, int second, int microsecond)
{
    const qint64 days = carriedDaysSinceEpoch(year, month, day);
    // About 292,000 years either side of 1970 fit in microseconds; a day beyond is no instant.
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / kMicrosPerDay - 1;
    // kLimit is one day short of what fits, so a time of day below 24 hours can be added without
    // overflow.
    if (days < -kLimit || days > kLimit)
        throw std::out_of_range("the day " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                                std::to_string(day) + " lies outside the range of date-times");
    // Widening the hour first keeps the whole product in 64 bits; one hour in microseconds already
    // exceeds an int.
    const qint64 wallMicros = ((qint64(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond;
    if (utc)
        return DateTime::fromMicrosecondsSinceEpoch(days * kMicrosPerDay + wallMicros, DateTime::Zone::Utc);
    // Local wall time: let Qt apply the zone's offset to local midnight of that day.
    const QDate date = QDate::fromJulianDay(days + kJulianDayOfEpoch);
    const qint64 midnightMs = QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return DateTime::fromMicrosecondsSinceEpoch(midnightMs * kMicrosPerMilli + wallMicros, DateTime::Zone::Local);
}

} // namespace

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int microsecond)
{
    return fromFields(true, year, month, day, hour, minute, second, microsecond);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int microsecond)
{
    return fromFields(false, year, month, day, hour, minute, second, microsecond);
}

// A non-zero offset or a named zone keeps its instant but is marked Local, so its fields are later
// read in the system's zone.
DateTime DateTime::fromQDateTime(const QDateTime& value)
{
    const bool utc = value.timeSpec() == Qt::UTC ||
                     (value.timeSpec() == Qt::OffsetFromUTC && value.offsetFromUtc() == 0);
    return DateTime(value.toMSecsSinceEpoch() * kMicrosPerMilli, utc ? Zone::Utc : Zone::Local);
}

bool DateTime::isUnsetDay() const
{
    // Computed once, on the first call. Only the microseconds are compared, so the zone mark plays
    // no part.
    static const qint64 unset = utc(0, 0, 0).microsecondsSinceEpoch();
    return m_microseconds == unset;
}

DateTime DateTime::utcDay(QDate date)
{
    if (!date.isValid())
        return DateTime();
    return DateTime((date.toJulianDay() - kJulianDayOfEpoch) * kMicrosPerDay, Zone::Utc);
}

DateTime DateTime::currentUtc()
{
    return fromQDateTime(QDateTime::currentDateTimeUtc());
}

QDateTime DateTime::toQDateTime() const
{
    // Rounding down sends -1 microsecond to -1 millisecond rather than to 0, which would be a
    // later instant.
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_microseconds, kMicrosPerMilli), isUtc() ? Qt::UTC : Qt::LocalTime);
}

DateTime::CivilDay DateTime::civilDay() const
{
    if (isUtc())
        return civilFromDays(floorDiv(m_microseconds, kMicrosPerDay));
    return civilFromDays(date().toJulianDay() - kJulianDayOfEpoch);
}

QDate DateTime::date() const
{
    if (isUtc())
        return QDate::fromJulianDay(floorDiv(m_microseconds, kMicrosPerDay) + kJulianDayOfEpoch);
    return toQDateTime().date();
}

QTime DateTime::time() const
{
    return toQDateTime().time();
}

int DateTime::microsecond() const
{
    // The whole fraction of the second, milliseconds included: 1.25 s gives 250000.
    return int(floorMod(m_microseconds, 1000000));
}

QString DateTime::toString() const
{
    const CivilDay day = civilDay();
    const QTime clock = time();
    const QLatin1Char zero('0');
    // The sign is written apart from the padded absolute value, so year -1 becomes "-0001". The
    // fraction comes from microsecond(), since QTime holds only milliseconds.
    QString text = (day.year < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                                                                          .arg(qAbs(day.year), 4, 10, zero)
                                                                          .arg(day.month, 2, 10, zero)
                                                                          .arg(day.day, 2, 10, zero)
                                                                          .arg(clock.hour(), 2, 10, zero)
                                                                          .arg(clock.minute(), 2, 10, zero)
                                                                          .arg(clock.second(), 2, 10, zero)
                                                                          .arg(microsecond(), 6, 10, zero);
    if (isUtc())
        text += QLatin1Char('Z');
    return text;
}

} // namespace movra
