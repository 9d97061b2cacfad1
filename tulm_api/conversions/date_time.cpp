#include "tulm_api/conversions/date_time.h"

#include <QTimeZone>

namespace movra {

namespace {

constexpr qint64 kMicrosPerMilli = 1000;

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b) {
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian day with astronomical years (year 0 exists, as
// in ISO 8601), after carrying months and days over as the calendar does.
qint64 carriedDaysSinceEpoch(qint64 year, qint64 month, qint64 day) {
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    // Days from civil (H. Hinnant): the year starts in March so the leap day comes last.
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

DateTime fromFields(bool utc, int year, int month, int day, int hour, int minute, int second, int microsecond) {
    const qint64 days = carriedDaysSinceEpoch(year, month, day);
    const qint64 wallMicros = ((qint64(hour) * 60 + minute) * 60 + second) * 1000000 + microsecond;
    if (utc)
        return DateTime::fromMicrosecondsSinceEpoch(days * 86400 * 1000000 + wallMicros, DateTime::Zone::Utc);
    // Local wall time: let Qt apply the zone's offset to local midnight of that day.
    const QDate date = QDate::fromJulianDay(days + 2440588);
    const qint64 midnightMs = QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return DateTime::fromMicrosecondsSinceEpoch(midnightMs * kMicrosPerMilli + wallMicros, DateTime::Zone::Local);
}

} // namespace

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    return fromFields(true, year, month, day, hour, minute, second, microsecond);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    return fromFields(false, year, month, day, hour, minute, second, microsecond);
}

DateTime DateTime::fromQDateTime(const QDateTime &value) {
    const bool utc = value.timeSpec() == Qt::UTC ||
                     (value.timeSpec() == Qt::OffsetFromUTC && value.offsetFromUtc() == 0);
    return DateTime(value.toMSecsSinceEpoch() * kMicrosPerMilli, utc ? Zone::Utc : Zone::Local);
}

DateTime DateTime::currentUtc() {
    return fromQDateTime(QDateTime::currentDateTimeUtc());
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_microseconds, kMicrosPerMilli),
                                          isUtc() ? Qt::UTC : Qt::LocalTime);
}

QDate DateTime::date() const {
    return toQDateTime().date();
}

QTime DateTime::time() const {
    return toQDateTime().time();
}

int DateTime::microsecond() const {
    return int(floorMod(m_microseconds, 1000000));
}

QString DateTime::toString() const {
    const QDateTime dt = toQDateTime();
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
                   QStringLiteral("%1").arg(microsecond(), 6, 10, QLatin1Char('0'));
    if (isUtc())
        text += QLatin1Char('Z');
    return text;
}

} // namespace movra
