#pragma once

#include "tulm_api/conversions/date_time.h"
#include "tulm_api/proto/tulm_date.pb.h"

#include <google/protobuf/timestamp.pb.h>

namespace movra {

// Date-time to the wire.
struct ProtoDateTime
{
    // The instant in UTC: seconds rounded towards the past, nanos always a non-negative multiple of 1,000.
    static google::protobuf::Timestamp toTimestamp(const DateTime& value);
    // The calendar day in the value's own zone (a local value gives its local day, no conversion to UTC),
    // with astronomical years. The instant that an all-zero date reads as gives the all-zero date.
    static ::Date toDate(const DateTime& value);
    static ::DateValue toDateValue(const DateTime& value);
};

// Wire to date-time.
struct ProtoTimestamp
{
    // Marked UTC; nanos below a microsecond are dropped. Seconds beyond the range of microseconds
    // or nanos outside 0 to 999,999,999 throw std::out_of_range (the mappers' callers turn that
    // into a failure).
    static DateTime toDateTime(const google::protobuf::Timestamp& value);
    static google::protobuf::Timestamp fromDateTime(const DateTime& value) { return ProtoDateTime::toTimestamp(value); }
};

struct ProtoDate
{
    // Midnight UTC of the day (astronomical years: 0 is the year before 1); out-of-range months and
    // days carry over (an all-zero date gives 30 November of the year -1), so callers test the
    // presence of an optional date first. A year beyond the range of date-times throws
    // std::out_of_range.
    static DateTime toDate(const ::Date& value);
};

struct ProtoDateValue
{
    static DateTime toDateTime(const ::DateValue& value);
};

} // namespace movra
