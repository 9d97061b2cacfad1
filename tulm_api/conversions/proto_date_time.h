#pragma once

#include "tulm_api/conversions/date_time.h"
#include "tulm_api/proto/tulm_date.pb.h"

#include <google/protobuf/timestamp.pb.h>

namespace movra {

// Date-time to the wire.
struct ProtoDateTime {
    // The instant in UTC: seconds rounded towards the past, nanos always a non-negative multiple of 1,000.
    static google::protobuf::Timestamp toTimestamp(const DateTime &value);
    // The calendar day in the value's own zone (a local value gives its local day, no conversion to UTC).
    static ::Date toDate(const DateTime &value);
    static ::DateValue toDateValue(const DateTime &value);
};

// Wire to date-time.
struct ProtoTimestamp {
    // Marked UTC; nanos below a microsecond are dropped.
    static DateTime toDateTime(const google::protobuf::Timestamp &value);
    static google::protobuf::Timestamp fromDateTime(const DateTime &value) { return ProtoDateTime::toTimestamp(value); }
};

struct ProtoDate {
    // Midnight UTC of the day; out-of-range months and days carry over (an all-zero date gives
    // 30 November of the year -1), so callers test the presence of an optional date first.
    static DateTime toDate(const ::Date &value);
};

struct ProtoDateValue {
    static DateTime toDateTime(const ::DateValue &value);
};

} // namespace movra
