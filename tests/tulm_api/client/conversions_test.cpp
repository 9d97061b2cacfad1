/*
 * Checks how application values turn into protobuf messages and back, and how a GrpcConfig forms
 * its target and decides whether its transport is acceptable. The tests are largely tables of
 * inputs and expected results, walked row by row. The time tests decode a wire value to a DateTime
 * and encode it again, so the two directions are held to the same rules, including the special
 * reading of an absent date. No server is needed, but one test changes the time zone of the whole
 * process and has to put it back.
 */
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"
#include "tulm_api/grpc/grpc_config.h"
#include "tulm_api/identifiers/unique_id.h"
#include "tulm_api/proto/patient.pb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <ctime>

namespace movra {
namespace {

// A Timestamp keeps its nanos between 0 and 999,999,999 even before 1970, so the seconds are
// rounded down and the nanos count forward from there. Cutting towards zero instead would be right
// for later instants and wrong for earlier ones.
TEST(ProtoConversions, InstantsToTimestampsAndBack)
{
    struct Row
    {
        const char* name;
        DateTime value;
        qint64 seconds;
        int nanos;
    };
    // 1,700,000,000,123,456 us is 1,700,000,000 s and 123,456 us, or 123,456,000 ns. Before the
    // epoch, -1.5 s becomes -2 s plus 500,000,000 ns, and -1 us becomes -1 s plus 999,999,000 ns.
    // A whole -1 s leaves no remainder and must not slip down to -2 s.
    const Row rows[] = {
        {"epoch", DateTime::utc(1970), 0, 0},
        {"microseconds kept", DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'456), 1'700'000'000, 123'456'000},
        {"1.5 s before the epoch", DateTime::fromMicrosecondsSinceEpoch(-1'500'000), -2, 500'000'000},
        {"1 us before the epoch", DateTime::fromMicrosecondsSinceEpoch(-1), -1, 999'999'000},
        {"whole second before the epoch", DateTime::fromMicrosecondsSinceEpoch(-1'000'000), -1, 0},
        {"far past", DateTime::utc(1, 1, 1), -62'135'596'800, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto timestamp = ProtoDateTime::toTimestamp(row.value);
        EXPECT_EQ(timestamp.seconds(), row.seconds);
        EXPECT_EQ(timestamp.nanos(), row.nanos);
        // Decoding yields UTC, so the original is brought to UTC before the comparison.
        EXPECT_EQ(ProtoTimestamp::toDateTime(timestamp), row.value.toUtc());
    }

    // A DateTime holds microseconds, so the last three digits of the nanos are cut off: 10 s and
    // 999,999,999 ns become 10,999,999 us. Rounding would give 11,000,000 us and move the instant
    // into the next second.
    google::protobuf::Timestamp almostNext;
    almostNext.set_seconds(10);
    almostNext.set_nanos(999'999'999);
    const DateTime decoded = ProtoTimestamp::toDateTime(almostNext);
    EXPECT_TRUE(decoded.isUtc());
    EXPECT_EQ(decoded.microsecondsSinceEpoch(), 10'999'999);

    // An absent timestamp reads as the epoch.
    EXPECT_EQ(ProtoTimestamp::toDateTime({}), DateTime::utc(1970));
}

// Month and day numbers outside their range are carried over instead of refused. The all-zero date
// that an unset message holds thereby becomes one fixed, recognisable day, which isUnsetDay tests
// for.
TEST(ProtoConversions, DatesAreCalendarDaysWithCarry)
{
    struct Row
    {
        int year, month, day;
        DateTime expected;
    };
    // Month 13 of 2023 is January 2024, and day 0 of March 2024 is the last of February, the 29th.
    // For 0-0-0, month 0 of year 0 is December of year -1, and day 0 of that December is 30
    // November.
    const Row rows[] = {
        {2024, 2, 29, DateTime::utc(2024, 2, 29)},
        {2023, 13, 1, DateTime::utc(2024, 1, 1)},
        {2024, 3, 0, DateTime::utc(2024, 2, 29)},
        {0, 0, 0, DateTime::utc(-1, 11, 30)}, // an absent date: callers test presence first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.year) + "-" + std::to_string(row.month) + "-" + std::to_string(row.day));
        ::Date date;
        date.set_year(row.year);
        date.set_month(row.month);
        date.set_day(row.day);
        EXPECT_EQ(ProtoDate::toDate(date), row.expected);
        ::DateValue value;
        *value.mutable_value() = date;
        EXPECT_EQ(ProtoDateValue::toDateTime(value), row.expected);
    }
    // A wrapper with nothing in it leads to the same day as an all-zero date, and the mark
    // survives a change to local time.
    EXPECT_EQ(ProtoDateValue::toDateTime(::DateValue{}), DateTime::utc(-1, 11, 30));
    EXPECT_TRUE(ProtoDateValue::toDateTime(::DateValue{}).isUnsetDay());
    EXPECT_TRUE(ProtoDateValue::toDateTime(::DateValue{}).toLocal().isUnsetDay());
    // The mark is the exact midnight: one second later on the same day is an ordinary value.
    EXPECT_FALSE(DateTime::utc(-1, 11, 30, 0, 0, 1).isUnsetDay());
    EXPECT_FALSE(DateTime::utc(2024, 2, 29).isUnsetDay());
}

// A calendar day goes to the wire as the day it came from, whatever its year; before this the
// day moved back a year on every save for years up to 0.
TEST(ProtoConversions, CalendarDaysOfEveryYearRoundTrip)
{
    struct Row
    {
        int year, month, day;
        const char* text; // the ISO 8601 text form of midnight UTC of that day
    };
    const Row rows[] = {
        {-1, 3, 1, "-0001-03-01T00:00:00.000000Z"},   {-1, 12, 31, "-0001-12-31T00:00:00.000000Z"},
        {0, 2, 29, "0000-02-29T00:00:00.000000Z"}, // year 0 is a leap year
        {0, 12, 31, "0000-12-31T00:00:00.000000Z"},   {1, 1, 1, "0001-01-01T00:00:00.000000Z"},
        {2024, 2, 29, "2024-02-29T00:00:00.000000Z"}, {2024, 12, 31, "2024-12-31T00:00:00.000000Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ::Date date;
        date.set_year(row.year);
        date.set_month(row.month);
        date.set_day(row.day);
        DateTime value = ProtoDate::toDate(date);
        EXPECT_EQ(value.toString().toStdString(), row.text);
        // Each pass feeds the written day back in as the next value, the way repeated saves of a
        // record do. A shift of one day or year per save would show up in the second and third
        // pass even if the first hid it.
        for (int save = 0; save < 3; ++save) {
            const ::Date written = ProtoDateTime::toDate(value);
            EXPECT_EQ(written.year(), row.year);
            EXPECT_EQ(written.month(), row.month);
            EXPECT_EQ(written.day(), row.day);
            value = ProtoDate::toDate(written);
        }
        // The QDate path names the same day: its Julian day, not its year (QDate has no year 0).
        EXPECT_EQ(DateTime::utcDay(value.date()), value);
        // The outer parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        EXPECT_EQ(value.civilDay(), (DateTime::CivilDay{row.year, row.month, row.day}));
    }

    // The backend's "no date" reads as 30 November of the year -1 and is written back as itself.
    const ::Date unset;
    // The way back has to restore 0-0-0 and not write the carried day -1-11-30; otherwise saving a
    // record without a date would give it one. It follows that midnight UTC of that day cannot be
    // stored as a real date.
    const ::Date written = ProtoDateTime::toDate(ProtoDate::toDate(unset));
    EXPECT_EQ(written.year(), 0);
    EXPECT_EQ(written.month(), 0);
    EXPECT_EQ(written.day(), 0);
    EXPECT_FALSE(ProtoDateTime::toDateValue(ProtoDateValue::toDateTime(::DateValue{})).value().year());
}

// Input from the wire that does not fit must end in std::out_of_range and not in an overflowed,
// plausible-looking instant. Both sides of each limit are tested.
TEST(ProtoConversions, NumbersBeyondTheRangeOfDateTimesAreFailures)
{
    // The largest int64 divided by 1,000,000 is 9,223,372,036,854; one less leaves a whole second
    // spare. Thus the largest valid second plus 999,999 us still fits into 64 bits of
    // microseconds.
    const qint64 maxSeconds = std::numeric_limits<qint64>::max() / 1'000'000 - 1;
    struct Row
    {
        const char* name;
        qint64 seconds;
        int nanos;
        bool valid;
    };
    const Row rows[] = {
        {"largest second", maxSeconds, 999'999'999, true},
        {"smallest second", -maxSeconds, 0, true},
        {"one second more", maxSeconds + 1, 0, false},
        {"one second less", -maxSeconds - 1, 0, false},
        {"largest int64", std::numeric_limits<qint64>::max(), 0, false},
        {"smallest int64", std::numeric_limits<qint64>::min(), 0, false},
        {"negative nanos", 0, -1, false},
        {"a whole second of nanos", 0, 1'000'000'000, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        google::protobuf::Timestamp timestamp;
        timestamp.set_seconds(row.seconds);
        timestamp.set_nanos(row.nanos);
        if (row.valid) {
            const DateTime value = ProtoTimestamp::toDateTime(timestamp);
            // Only the seconds are compared, because the nanos lose their last three digits in a
            // DateTime.
            EXPECT_EQ(ProtoDateTime::toTimestamp(value).seconds(), row.seconds);
        } else {
            EXPECT_THROW(ProtoTimestamp::toDateTime(timestamp), std::out_of_range);
        }
    }

    ::Date farFuture;
    // About 2.1 billion years is some 6.8e22 us, far above the 9.2e18 an int64 can count, so the
    // day cannot be expressed; the same holds for the smallest year below.
    farFuture.set_year(std::numeric_limits<int>::max());
    farFuture.set_month(1);
    farFuture.set_day(1);
    EXPECT_THROW(ProtoDate::toDate(farFuture), std::out_of_range);
    ::Date farPast = farFuture;
    farPast.set_year(std::numeric_limits<int>::min());
    EXPECT_THROW(ProtoDate::toDate(farPast), std::out_of_range);
}

// A local birthday keeps its local calendar day although the instant lies on the previous day in UTC.
TEST(ProtoConversions, LocalDateTimesKeepTheirOwnCalendarDay)
{
    // The text is copied at once because the pointer from getenv may no longer be valid after
    // setenv. Later the pointer serves only to tell whether the variable was set at all, which an
    // empty copy could not show.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();

    // In January Berlin is one hour ahead of UTC, so 00:30 on 1 January 2024 is 23:30 on 31
    // December 2023 in UTC. toDate must take the local day and toTimestamp the instant, and the
    // two therefore disagree about the date on purpose.
    const DateTime localMidnight = DateTime::local(2024, 1, 1, 0, 30);
    const ::Date date = ProtoDateTime::toDate(localMidnight);
    EXPECT_EQ(date.year(), 2024);
    EXPECT_EQ(date.month(), 1);
    EXPECT_EQ(date.day(), 1);
    const auto timestamp = ProtoDateTime::toTimestamp(localMidnight);
    EXPECT_EQ(ProtoTimestamp::toDateTime(timestamp), DateTime::utc(2023, 12, 31, 23, 30));
    // Read back, the day is midnight UTC of that calendar day: the time of day and the zone do not
    // survive a Date.
    EXPECT_EQ(ProtoDate::toDate(date), DateTime::utc(2024, 1, 1));
    const ::DateValue wrapped = ProtoDateTime::toDateValue(localMidnight);
    EXPECT_TRUE(wrapped.has_value());
    EXPECT_EQ(wrapped.value().day(), 1);

    // The zone belongs to the process, so tests that run later would inherit it. A variable that
    // was not set is removed again, not set to an empty text.
    if (previous)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// Assigning a wrapper makes the field present on the wire even when the text in it is empty,
// whereas a field never touched stays absent. A missing text and an empty one thus look the same
// to the reader: present, with an empty value.
TEST(ProtoConversions, WrappersArePresentEvenWithoutAValue)
{
    struct Row
    {
        const char* name;
        std::optional<QString> text;
        std::string wire;
    };
    // The last row goes beyond ASCII: the letter after the space is U+00C4, which UTF-8 writes as
    // the two bytes C3 84.
    const Row rows[] = {
        {"missing", std::nullopt, ""},
        {"empty", QString(), ""},
        {"text", QStringLiteral("Bello Ä"), "Bello \xc3\x84"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Animal_PatientServiceDto animal;
        *animal.mutable_notes() = ProtoStringValue::toStringValue(row.text);
        // Presence is checked on a parsed copy, since what counts is what a reader finds in the
        // bytes and not the state of the object that was filled.
        Animal_PatientServiceDto parsed;
        ASSERT_TRUE(parsed.ParseFromString(animal.SerializeAsString()));
        EXPECT_TRUE(parsed.has_notes()); // the reader sees the wrapper
        EXPECT_EQ(parsed.notes().value(), row.wire);
        EXPECT_FALSE(parsed.has_official_name());
    }

    EXPECT_EQ(IdStringValue::toStringValue(std::optional<UniqueId>(UniqueId(QStringLiteral("abc")))).value(), "abc");
    EXPECT_EQ(IdStringValue::toStringValue(std::optional<UniqueId>()).value(), "");
    // -0.25 is a power of two and exact in binary, so comparing with == is sound here.
    EXPECT_EQ(ProtoDoubleValue::toDoubleValue(-0.25).value(), -0.25);
}

TEST(GrpcConfigTest, CopyWithKeepsOmittedFieldsAndTargetsAreWellFormed)
{
    const GrpcConfig base{QStringLiteral("api.example.test"), 443, true, {}};
    EXPECT_EQ(base.grpcPort, 443);
    EXPECT_TRUE(base.grpcTransportSecure);
    // copyWith without arguments has to equal the original; a field forgotten in either the
    // copying or the comparison is likely to show here or in the line with all three replaced.
    EXPECT_EQ(base.copyWith(), base);
    const GrpcConfig local = base.copyWith(QStringLiteral("127.0.0.1"), 50051, false);
    EXPECT_EQ(local, (GrpcConfig{QStringLiteral("127.0.0.1"), 50051, false, {}}));
    // nullopt in first place keeps the host while a later argument is replaced.
    EXPECT_EQ(base.copyWith(std::nullopt, 8443).grpcHost, base.grpcHost);

    struct Row
    {
        QString host;
        const char* target;
    };
    // An IPv6 address contains colons itself, so it needs brackets before the port can follow. One
    // that already has them must not get a second pair.
    const Row rows[] = {
        {QStringLiteral("api.example.test"), "api.example.test:443"},
        {QStringLiteral("127.0.0.1"), "127.0.0.1:443"},
        {QStringLiteral("::1"), "[::1]:443"},
        {QStringLiteral("[::1]"), "[::1]:443"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(base.copyWith(row.host).target().toStdString(), row.target);
}

// Without TLS only this machine may be addressed. The rows mark the edges of that rule, and the
// last two show that with TLS the host does not matter.
TEST(GrpcConfigTest, PlainTextIsAcceptedOnlyForLoopback)
{
    struct Row
    {
        const char* host;
        bool secure;
        bool accepted;
    };
    const Row rows[] = {
        {"127.0.0.1", false, true},
        {"127.10.0.3", false, true},
        {"localhost", false, true},
        {"LOCALHOST", false, true},
        {"::1", false, true},
        {"[::1]", false, true},
        {"api.example.test", false, false},
        {"10.0.0.2", false, false},
        {"128.0.0.1", false, false},
        {"127.0.0.1.example.test", false, false},
        {"localhost.example.test", false, false},
        {"127.0.0", false, false},
        {"127.0.0.256", false, false},
        {"", false, false},
        {"api.example.test", true, true},
        {"10.0.0.2", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.host) + (row.secure ? " with TLS" : " without TLS"));
        const GrpcConfig config{QString::fromLatin1(row.host), 443, row.secure, {}};
        EXPECT_EQ(config.isTransportAcceptable(), row.accepted);
        // The refusal text and the yes-or-no answer have to agree: the text is empty exactly when
        // the transport is acceptable.
        EXPECT_EQ(config.transportRefusal().isEmpty(), row.accepted);
    }
    const QString refusal = GrpcConfig{QStringLiteral("api.example.test"), 80, false, {}}.transportRefusal();
    EXPECT_TRUE(refusal.contains(QStringLiteral("api.example.test:80")));
    EXPECT_TRUE(refusal.contains(QStringLiteral("without TLS")));
}

} // namespace
} // namespace movra
