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
class DateTime {
public:
    enum class Zone { Utc, Local };

    constexpr DateTime() = default;

    static constexpr DateTime fromMicrosecondsSinceEpoch(qint64 microseconds, Zone zone = Zone::Utc) {
        return DateTime(microseconds, zone);
    }
    // Fields out of range carry over as the calendar does (month 13 is January of the next
    // year, day 0 the last day of the previous month).
    static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int microsecond = 0);
    static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                          int microsecond = 0);
    static DateTime fromQDateTime(const QDateTime &value);
    static DateTime currentUtc();

    constexpr qint64 microsecondsSinceEpoch() const { return m_microseconds; }
    constexpr bool isUtc() const { return m_zone == Zone::Utc; }
    constexpr Zone zone() const { return m_zone; }

    constexpr DateTime toUtc() const { return DateTime(m_microseconds, Zone::Utc); }
    constexpr DateTime toLocal() const { return DateTime(m_microseconds, Zone::Local); }

    // Calendar day and time of day in the value's own zone.
    QDate date() const;
    QTime time() const;
    int microsecond() const;

    // Millisecond precision: the microseconds below a millisecond are dropped (towards the past).
    QDateTime toQDateTime() const;
    // ISO 8601 with six fraction digits; "Z" for UTC.
    QString toString() const;

    constexpr bool operator==(const DateTime &) const = default;
    constexpr std::strong_ordering operator<=>(const DateTime &other) const {
        return m_microseconds <=> other.m_microseconds;
    }

private:
    constexpr DateTime(qint64 microseconds, Zone zone) : m_microseconds(microseconds), m_zone(zone) {}

    qint64 m_microseconds = 0;
    Zone m_zone = Zone::Utc;
};

} // namespace movra
