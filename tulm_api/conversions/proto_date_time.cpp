/*
 * Translates DateTime to and from protobuf timestamps and the backend's date messages. A timestamp
 * keeps the instant to the microsecond; a date keeps only the calendar day and reads back as
 * midnight UTC. ProtoDateTime::toDate calls ProtoDate::toDate to recognise the day an all-zero
 * message reads as, so the two must stay in step.
 */
#include "tulm_api/conversions/proto_date_time.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace movra {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;

} // namespace

google::protobuf::Timestamp ProtoDateTime::toTimestamp(const DateTime& value)
{
    const qint64 micros = value.toUtc().microsecondsSinceEpoch();
    qint64 seconds = micros / kMicrosPerSecond;
    qint64 rest = micros % kMicrosPerSecond;
    // The remainder takes the sign of the dividend, but nanos must not be negative: -1 microsecond
    // becomes -1 second and 999,999,000 nanos.
    if (rest < 0) {
        rest += kMicrosPerSecond;
        --seconds;
    }
    google::protobuf::Timestamp timestamp;
    timestamp.set_seconds(seconds);
    timestamp.set_nanos(int(rest * 1000));
    return timestamp;
}

::Date ProtoDateTime::toDate(const DateTime& value)
{
    ::Date date;
    // The day an all-zero date reads as goes back as the all-zero date: the backend's "no date"
    // survives a read and a save.
    if (value.toUtc() == ProtoDate::toDate(date))
        return date;
    const DateTime::CivilDay day = value.civilDay();
    date.set_year(day.year);
    date.set_month(day.month);
    date.set_day(day.day);
    return date;
}

::DateValue ProtoDateTime::toDateValue(const DateTime& value)
{
    ::DateValue wrapped;
    *wrapped.mutable_value() = toDate(value);
    return wrapped;
}

DateTime ProtoTimestamp::toDateTime(const google::protobuf::Timestamp& value)
{
    constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / kMicrosPerSecond - 1;
    // Checked before multiplying, because signed overflow is undefined. The limit is one second
    // short of what fits, which leaves room for the fraction.
    if (value.seconds() < -kMaxSeconds || value.seconds() > kMaxSeconds)
        throw std::out_of_range("a timestamp of " + std::to_string(value.seconds()) +
                                " seconds lies outside the range of date-times");
    if (value.nanos() < 0 || value.nanos() > 999'999'999)
        throw std::out_of_range("a timestamp with " + std::to_string(value.nanos()) + " nanoseconds");
    return DateTime::fromMicrosecondsSinceEpoch(value.seconds() * kMicrosPerSecond + value.nanos() / 1000,
                                                DateTime::Zone::Utc);
}

DateTime ProtoDate::toDate(const ::Date& value)
{
    return DateTime::utc(value.year(), value.month(), value.day());
}

DateTime ProtoDateValue::toDateTime(const ::DateValue& value)
{
    return ProtoDate::toDate(value.value());
}

} // namespace movra
