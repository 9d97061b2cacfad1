#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <compare>

namespace movra {

// An instant with microsecond precision, marked as UTC or local time.
// QDateTime keeps milliseconds only, and the backend's timestamps carry microseconds, so the
// application keeps its own value and converts to QDateTime only for display.
class DateTime
{
public:
    enum class Zone { Utc, Local };

    // A day of the proleptic Gregorian calendar with astronomical year numbers: the year before
    // 1 is 0, the one before that -1 (as in ISO 8601). QDate has no year 0, so calendar days
    // travel as these fields or as a QDate's Julian day, never as a QDate's year.
    struct CivilDay
    {
        int year = 1970;
        int month = 1;
        int day = 1;
        constexpr bool operator==(const CivilDay&) const = default;
    };

    constexpr DateTime() = default;

    static constexpr DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, Zone zone = Zone::Utc)
    {
        return DateTime(microseconds, zone);
    }
    // Fields out of range carry over as the calendar does (month 13 is January of the next
    // year, day 0 the last day of the previous month). A day that lies beyond the range of
    // microseconds since 1970 (some 292,000 years) throws std::out_of_range.
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int microsecond = 0);
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int microsecond = 0);
    static DateTime fromQDateTime(const QDateTime& value);
    // Midnight UTC of the day (an invalid date gives the epoch).
    static DateTime utcDay(QDate date);
    static DateTime currentUtc();

    constexpr qint64 microsecondsSinceEpoch() const { return m_microseconds; }
    constexpr bool isUtc() const { return m_zone == Zone::Utc; }
    constexpr Zone zone() const { return m_zone; }

    constexpr DateTime toUtc() const { return DateTime(m_microseconds, Zone::Utc); }
    constexpr DateTime toLocal() const { return DateTime(m_microseconds, Zone::Local); }

    // Whether this is the instant the backend's all-zero date (its "no date") reads as: midnight
    // UTC of 30 November of the year -1, which no real record carries.
    bool isUnsetDay() const;

    // Calendar day and time of day in the value's own zone.
    CivilDay civilDay() const;
    QDate date() const;
    QTime time() const;
    int microsecond() const;

    // Millisecond precision: the microseconds below a millisecond are dropped (towards the past).
    QDateTime toQDateTime() const;
    // ISO 8601 with six fraction digits; "Z" for UTC. Years before 1 are written as ISO 8601
    // does ("0000" is the year before 1, "-0001" the one before that).
    QString toString() const;

    constexpr bool operator==(const DateTime&) const = default;
    constexpr std::strong_ordering operator<=>(const DateTime& other) const
    {
        return m_microseconds <=> other.m_microseconds;
    }

private:
    constexpr DateTime(qint64 microseconds, Zone zone) : m_microseconds(microseconds), m_zone(zone) {}

    qint64 m_microseconds = 0;
    Zone m_zone = Zone::Utc;
};

} // namespace movra
