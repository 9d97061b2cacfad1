#include "tulm_api/conversions/proto_date_time.h"

namespace movra {

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;

} // namespace

google::protobuf::Timestamp ProtoDateTime::toTimestamp(const DateTime &value) {
    const qint64 micros = value.toUtc().microsecondsSinceEpoch();
    qint64 seconds = micros / kMicrosPerSecond;
    qint64 rest = micros % kMicrosPerSecond;
    if (rest < 0) {
        rest += kMicrosPerSecond;
        --seconds;
    }
    google::protobuf::Timestamp timestamp;
    timestamp.set_seconds(seconds);
    timestamp.set_nanos(int(rest * 1000));
    return timestamp;
}

::Date ProtoDateTime::toDate(const DateTime &value) {
    const QDate day = value.date();
    ::Date date;
    date.set_year(day.year());
    date.set_month(day.month());
    date.set_day(day.day());
    return date;
}

::DateValue ProtoDateTime::toDateValue(const DateTime &value) {
    ::DateValue wrapped;
    *wrapped.mutable_value() = toDate(value);
    return wrapped;
}

DateTime ProtoTimestamp::toDateTime(const google::protobuf::Timestamp &value) {
    return DateTime::fromMicrosecondsSinceEpoch(value.seconds() * kMicrosPerSecond + value.nanos() / 1000,
                                               DateTime::Zone::Utc);
}

DateTime ProtoDate::toDate(const ::Date &value) {
    return DateTime::utc(value.year(), value.month(), value.day());
}

DateTime ProtoDateValue::toDateTime(const ::DateValue &value) {
    return ProtoDate::toDate(value.value());
}

} // namespace movra
