/*
 * Checks how dates are read and written in each language and how ages are put into words.
 * L10n::load selects the language, and DateTimeFormats and DateTimeExtension follow the current
 * catalogue, so a test loads it before it fetches a format. The parsing tests instead build their
 * formats straight from a pattern. Parsing and ages of a given date receive a fixed clock, which
 * keeps the century and the day count independent of the day the tests run.
 */
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/l10n.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

namespace movra {
namespace {

// The test executable runs in Central European time (see test_environment.cpp).
const QDateTime kNow(QDate(2025, 6, 15), QTime(12, 0));

// The lambda holds its own copy of the time, so the clock stays valid after this function returns
// and gives the same instant at every call.
IntlFormatter::Clock clockAt(const QDateTime& now)
{
    return [now] { return now; };
}

// An expected nullopt means that the text must be refused, not read as some nearby date.
struct ParseCase
{
    const char* text;
    std::optional<QDate> expected;
};

// Without a clock of its own a test reads the dates as of 15 June 2025, so two-digit years fall
// into the 2000s.
void expectParses(const DateTimeFormat& format, std::initializer_list<ParseCase> cases,
                  const IntlFormatter::Clock& clock = clockAt(kNow))
{
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" with " + format.pattern().toStdString());
        EXPECT_EQ(IntlFormatter::parseDate(QString::fromLatin1(c.text), format, clock), c.expected);
    }
}

// Two ways of reading meet here. With separators, a year below 100 gets the clock's century: 24
// becomes 2024 and 99 becomes 2099, while 0100 stays the year 100. Without separators, exactly six
// or eight digits are accepted, so the seven of "0102202" are refused. Days that do not exist,
// such as 29.02.2023, are refused and not moved to the next month.
TEST(ParseDateTest, GermanPatternWithCenturyRuleAndDigitOnlyForms)
{
    const DateTimeFormat german(u"dd.MM.yyyy");
    expectParses(german, {
                             {"01.02.2024", QDate(2024, 2, 1)},
                             {"1.2.2024", QDate(2024, 2, 1)},
                             {"1.2.24", QDate(2024, 2, 1)},
                             {"1.2.99", QDate(2099, 2, 1)}, // no window into the last century
                             {"1.2.00", QDate(2000, 2, 1)},
                             {"01.02.0100", QDate(100, 2, 1)},
                             {"29.02.24", QDate(2024, 2, 29)},
                             {"010224", QDate(2024, 2, 1)},
                             {"01022024", QDate(2024, 2, 1)},
                             {"01020024", QDate(24, 2, 1)}, // no century rule for eight digits
                             {"311224", QDate(2024, 12, 31)},
                             {"31.02.2024", std::nullopt},
                             {"29.02.25", std::nullopt},
                             {"29.02.2023", std::nullopt},
                             {"010200", std::nullopt}, // year 0 in the six-digit form
                             {"01020000", std::nullopt},
                             {"320124", std::nullopt},
                             {"011324", std::nullopt},
                             {"aa0224", std::nullopt},
                             {" 1.2.2024", std::nullopt},
                             {"1.2.2024 ", std::nullopt},
                             {"1.2.2024x", std::nullopt},
                             {"1/2/2024", std::nullopt},
                             {"1.13.2024", std::nullopt},
                             {"0.1.2024", std::nullopt},
                             {"1..2024", std::nullopt},
                             {"-1.2.2024", std::nullopt},
                             {"1.2.99999999999", std::nullopt},
                             {"0102202", std::nullopt},
                             {"", std::nullopt},
                         });
}

// The clock stands in 2101, so "1.2.24" becomes 2100 + 24 = 2124. The six-digit form does not
// follow the clock: "010224" still means 2024.
TEST(ParseDateTest, CenturyComesFromTheClock)
{
    expectParses(DateTimeFormat(u"dd.MM.yyyy"), {{"1.2.24", QDate(2124, 2, 1)}, {"010224", QDate(2024, 2, 1)}},
                 clockAt(QDateTime(QDate(2101, 1, 1), QTime(0, 0))));
}

// The digit-only form takes its field order from the pattern. "020124" is month 02, day 01, year
// 24, and "130124" fails because there is no month 13, although a day-first pattern would accept
// it.
TEST(ParseDateTest, EnglishSkeletonReadsMonthFirstAlsoInDigitOnlyForms)
{
    // The skeleton names the fields without their order; the format resolves it to the concrete
    // pattern checked on the next line.
    const DateTimeFormat english(u"yMd");
    EXPECT_EQ(english.pattern(), QStringLiteral("M/d/y"));
    expectParses(english, {
                              {"2/1/2024", QDate(2024, 2, 1)},
                              {"02/01/2024", QDate(2024, 2, 1)},
                              {"2/1/24", QDate(2024, 2, 1)},
                              {"2/29/2023", std::nullopt},
                              {"13/1/2024", std::nullopt},
                              {"01.02.2024", std::nullopt},
                              {"020124", QDate(2024, 2, 1)},
                              {"02012024", QDate(2024, 2, 1)},
                              {"130124", std::nullopt},
                          });
}

// The inputs are in UTC and the output is local: 08:07 plus one hour gives 09:07 in winter, and
// 22:30 on 1 July plus two hours gives 00:30 on 2 July. Formatting the UTC date directly would
// show the wrong day for the summer value.
TEST(DateTimeFormatTest, WritesLocalTimeWithTheLanguagesPattern)
{
    // 5 March 2024, 09:07 in Central European (winter) time.
    const QDateTime winter(QDate(2024, 3, 5), QTime(8, 7), QTimeZone::utc());
    // 2 July 2024, 00:30 in summer time: the UTC date is still the 1st.
    const QDateTime summer(QDate(2024, 7, 1), QTime(22, 30), QTimeZone::utc());
    struct Case
    {
        const char* language;
        const char* winterDateTime;
        const char* summerDate;
    };
    const Case cases[] = {
        {"de", "05.03.2024 09:07", "02.07.2024"}, {"en", "3/5/2024 09:07", "7/2/2024"},
        {"es", "5/3/2024 09:07", "2/7/2024"},     {"fr", "05/03/2024 09:07", "02/07/2024"},
        {"nl", "5-3-2024 09:07", "2-7-2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        L10n::load(QString::fromLatin1(c.language));
        EXPECT_EQ(DateTimeExtension::formattedDateTime(winter), QString::fromLatin1(c.winterDateTime));
        EXPECT_EQ(DateTimeExtension::formattedDate(summer), QString::fromLatin1(c.summerDate));
        EXPECT_EQ(DateTimeExtension::formattedTime(summer), QStringLiteral("00:30"));
    }
    // An invalid date and time gives an empty text, not a placeholder.
    EXPECT_EQ(DateTimeExtension::formattedDate(QDateTime()), QString());
    // Dutch was the last language loaded in the loop and is still current, hence the dashes.
    EXPECT_EQ(DateTimeExtension::formattedDate(QDate(2024, 12, 31)), QStringLiteral("31-12-2024"));
}

// 3/5/2024 is 3 May to a French, Spanish or Dutch reader: every language writes and reads its
// own order, and the field's hint shows that order.
TEST(DateTimeFormatTest, EachLanguageWritesAndReadsItsOwnOrder)
{
    // 5 March is used because both numbers are valid months: reading them in the wrong order would
    // give 3 May without any error, and the comparison would catch it.
    const struct
    {
        const char* language;
        const char* written;    // 5 March 2024
        const char* alsoRead;   // another spelling of the same day
        const char* digitsOnly; // the same day typed without separators
        const char* hint;       // the date field's message for today, 2 July 2025
    } cases[] = {
        {"de", "05.03.2024", "5.3.24", "050324", "Bitte im Format \"02.07.2025\" eintragen."},
        {"en", "3/5/2024", "03/05/24", "030524", "Please enter in the format \"7/2/2025\"."},
        {"es", "5/3/2024", "05/03/24", "050324", "Introduzca la informaci\u00f3n en el formato \u00ab2/7/2025\u00bb."},
        {"fr", "05/03/2024", "5/3/24", "05032024", "Veuillez saisir au format \"02/07/2025\"."},
        {"nl", "5-3-2024", "05-03-24", "05032024", "Vul in het formaat \"2-7-2025\" in."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        L10n::load(QString::fromLatin1(c.language));
        // Fetched after the load, since the format belongs to the language that is current at that
        // moment.
        const DateTimeFormat format = DateTimeFormats::dateFormat();
        EXPECT_EQ(DateTimeExtension::formattedDate(QDate(2024, 3, 5)), QString::fromUtf8(c.written));
        // All three spellings go through the same format: four-digit year, two-digit year
        // completed from the clock's century, and digits alone.
        for (const char* typed : {c.written, c.alsoRead, c.digitsOnly}) {
            EXPECT_EQ(IntlFormatter::parseDate(QString::fromUtf8(typed), format, clockAt(kNow)), QDate(2024, 3, 5))
                << typed;
        }
        // Read back what is written, for a day whose day and month cannot be swapped.
        EXPECT_EQ(IntlFormatter::parseDate(format.format(QDate(2024, 12, 31)), format, clockAt(kNow)),
                  QDate(2024, 12, 31));
        // The hint is built from the format's own output, so the example shown to the user has the
        // order that parsing expects.
        EXPECT_EQ(L10n::current().common_date_field_error_message(format.format(QDate(2025, 7, 2))),
                  QString::fromUtf8(c.hint));
    }
}

// A two-letter field such as dd writes two digits but also reads one, so "5.3.2024 9:07" is
// accepted. Strict parsing refuses hour 24, minute 60, a missing time and a doubled space.
TEST(DateTimeFormatTest, DateTimeFormatReadsWhatItWrites)
{
    L10n::load(u"de");
    const DateTimeFormat format = DateTimeFormats::dateTimeFormat();
    EXPECT_EQ(format.pattern(), QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_EQ(format.parseStrict(u"05.03.2024 09:07"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    EXPECT_EQ(format.parseStrict(u"5.3.2024 9:07"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    for (const char16_t* bad : {u"05.03.2024 24:00", u"05.03.2024 09:60", u"05.03.2024", u"05.03.2024  09:07"}) {
        EXPECT_EQ(format.parseStrict(bad), std::nullopt) << QString::fromUtf16(bad).toStdString();
    }
    // Quoted literals and adjacent numeric fields.
    const DateTimeFormat compact(u"yyyyMMdd'T'HHmm");
    // With no separators between them, the numeric fields must be cut by their width: 2024, 03,
    // 05, then the quoted T as plain text, then 09 and 07.
    EXPECT_EQ(compact.format(QDateTime(QDate(2024, 3, 5), QTime(9, 7))), QStringLiteral("20240305T0907"));
    EXPECT_EQ(compact.parseStrict(u"20240305T0907"), QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    // Two-letter years are written as the last two digits, so 2009 becomes "09".
    EXPECT_EQ(DateTimeFormat(u"dd.MM.yy").format(QDate(2009, 1, 2)), QStringLiteral("02.01.09"));
}

// Takes fractions of a day and, for negative values, gives a time after kNow. It subtracts elapsed
// milliseconds, so a day is 24 hours here even across a clock change.
QDateTime daysAgo(double days)
{
    return kNow.addMSecs(qint64(-days * 86'400'000));
}

// The unit changes at 7, 30 and 365 days, and the count is cut to a whole number: 29 / 7 gives 4
// weeks, 364 / 30 gives 12 months, and 6.9 gives 6 days. A time in the future is cut towards zero,
// so -1.5 becomes -1, which takes the plural form.
TEST(FormatAgeTest, ShortAgePicksTheLargestFittingUnit)
{
    L10n::load(u"en");
    struct Case
    {
        double days;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0 days"},   {1, "1 day"},       {6.9, "6 days"}, {7, "1 week"},    {29, "4 weeks"},
        {30, "1 month"}, {364, "12 months"}, {365, "1 year"}, {730, "2 years"}, {-1.5, "-1 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(IntlFormatter::formatAge(daysAgo(c.days), false, clockAt(kNow)), QString::fromLatin1(c.expected));
    }
    // Without a date there is nothing to measure, so no clock is passed; the result is zero in the
    // largest unit, unlike the "0 days" of a date that is today.
    EXPECT_EQ(IntlFormatter::formatAge(std::nullopt), QStringLiteral("0 years"));
}

// Each part is taken from what the larger ones leave: 400 - 365 = 35 days, 35 - 30 = 5 days, which
// is 0 weeks and 5 days. Parts that are zero are still written.
TEST(FormatAgeTest, FullAgeAlwaysHasAllFourParts)
{
    L10n::load(u"en");
    EXPECT_EQ(IntlFormatter::formatAge(daysAgo(400), true, clockAt(kNow)),
              QStringLiteral("1 year 1 month 0 weeks 5 days"));
    EXPECT_EQ(IntlFormatter::formatAge(daysAgo(0), true, clockAt(kNow)),
              QStringLiteral("0 years 0 months 0 weeks 0 days"));
    EXPECT_EQ(IntlFormatter::formatAge(std::nullopt, true), QStringLiteral("0 years 0 months 0 weeks 0 days"));
    L10n::load(u"fr");
    // The sum spells out the expected parts: one year of 365 days, two months of 30, two weeks and
    // one day. The French counts of 1 carry a no-break space, those of 2 a plain one.
    EXPECT_EQ(IntlFormatter::formatAge(daysAgo(365 + 60 + 14 + 1), true, clockAt(kNow)),
              QString::fromUtf8("1\u00A0Année 2 Mois 2 Semaine 1\u00A0Jour"));
}

} // namespace
} // namespace movra
