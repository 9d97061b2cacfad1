/*
 * Pins the exact strings produced for numbers, currency, weights, names, addresses and phone
 * numbers, and the values read back from typed weights. Writing and reading use different
 * conventions: formatWeightShort writes a decimal comma whatever the language, while parseWeight
 * takes the dot as decimal point and skips commas. A formatted weight is therefore not valid input
 * for the parser.
 */
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/formatter/number_formatter.h"
#include "kivo_localization/l10n.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace movra {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberFormatterTest, RoundedString)
{
    struct Case
    {
        double value;
        const char* expected;
    };
    // Large positive values become whole numbers without grouping, as 1234.5 gives 1235. Small
    // ones show a third decimal only if it is not zero after rounding: 9.125 keeps it, 9.1204
    // rounds to 9.120 and loses it. 999.999 is rounded to two places, and the carry brings in the
    // group separator. Negative values keep their decimals: -12 gives -12.00, but 12 gives 12.
    const Case cases[] = {
        {1000, "1000"},    {1234.5, "1235"},      {15000, "15000"},     {12, "12"},
        {5, "5.00"},       {12.5, "12.50"},       {9.125, "9.125"},     {9.1204, "9.12"},
        {9.9999, "10.00"}, {999.999, "1,000.00"}, {-5000, "-5,000.00"}, {0, "0.00"},
        {0.0005, "0.001"}, {-1.2346, "-1.235"},   {-12, "-12.00"},      {kNaN, "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormatterExtension::roundedString(c.value), QString::fromLatin1(c.expected)) << c.value;
    }
}

TEST(NumberFormatterTest, ThirdDecimalPlaceAndCurrency)
{
    // The digit is taken after rounding to three places, 1.23456 to 1.235, and without the sign:
    // -0.0019 becomes -0.002 and gives 2.
    EXPECT_EQ(NumberFormatterExtension::thirdDecimalPlace(1.23456), 5);
    EXPECT_EQ(NumberFormatterExtension::thirdDecimalPlace(1.2), 0);
    EXPECT_EQ(NumberFormatterExtension::thirdDecimalPlace(-0.0019), 2);
    EXPECT_EQ(NumberFormatterExtension::thirdDecimalPlace(kNaN), 0);

    const QString euro = QStringLiteral("€");
    EXPECT_EQ(NumberFormatterExtension::toCurrencyString(1234.5, euro), QStringLiteral("€1,234.50"));
    // The minus sign goes before the currency symbol.
    EXPECT_EQ(NumberFormatterExtension::toCurrencyString(-3, euro), QStringLiteral("-€3.00"));
    // 0.125 is exact in binary, so this is a true tie, and it is rounded away from zero.
    EXPECT_EQ(NumberFormatterExtension::toCurrencyString(0.125, euro), QStringLiteral("€0.13"));
    EXPECT_EQ(NumberFormatterExtension::toCurrencyString(1234567.891, euro), QStringLiteral("€1,234,567.89"));
}

TEST(WeightFormatterTest, KilogramsWithDecimalCommaGramsBelowOne)
{
    struct Case
    {
        const char* language;
        double kilograms;
        const char* expected;
    };
    // The unit is chosen before rounding: 0.9996 is below one, so it is written in grams and
    // rounds to 1000 g, not 1,00 kg. A value that rounds to zero loses its minus sign. NaN gets
    // the kilogram form.
    const Case cases[] = {
        {"en", 1, "1,00 kg"},   {"en", 1234.5, "1234,50 kg"}, {"en", 0.25, "250 g"},  {"en", 0.9996, "1000 g"},
        {"en", 0, "0 g"},       {"en", -0.25, "-250 g"},      {"en", -0.0001, "0 g"}, {"en", 1.125, "1,13 kg"},
        {"de", 2.5, "2,50 kg"}, {"nl", 0.5, "500 g"},         {"en", kNaN, "NaN kg"},
    };
    for (const Case& c : cases) {
        L10n::load(QString::fromLatin1(c.language));
        EXPECT_EQ(IntlFormatter::formatWeightShort(c.kilograms), QString::fromLatin1(c.expected)) << c.kilograms;
    }
    // Kept out of the table because fromLatin1 cannot express the infinity sign.
    EXPECT_EQ(IntlFormatter::formatWeightShort(-kInf), QString::fromUtf8("-\u221E g"));
}

TEST(WeightFormatterTest, ParseWeight)
{
    struct Case
    {
        const char16_t* text;
        std::optional<double> expected;
    };
    // Blanks are ignored even inside the number, and digits may be missing on one side of the
    // point but not on both. Units, a plus sign, exponents and "NaN" make the whole input invalid;
    // no leading part is accepted.
    const Case cases[] = {
        {u"", std::nullopt},
        {u"12.5", 12.5},
        {u"1,5", 15.0}, // "," groups digits
        {u"1,234.5", 1234.5},
        {u" 12 . 5 ", 12.5},
        {u"-3.25", -3.25},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"0.001", 0.001},
        {u"12.5 kg", std::nullopt},
        {u"12.5.1", std::nullopt},
        {u"1-2", std::nullopt},
        {u"--1", std::nullopt},
        {u"-", std::nullopt},
        {u".", std::nullopt},
        {u"+1", std::nullopt},
        {u"1e3", std::nullopt},
        {u"NaN", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(IntlFormatter::parseWeight(text), c.expected) << text.toStdString();
    }
    EXPECT_EQ(IntlFormatter::parseWeight(QStringView()), std::nullopt);
}

TEST(NameFormatterTest, NamesAddressesAndPhoneNumbers)
{
    EXPECT_EQ(IntlFormatter::fullName(u"Anna", u"Berg", u"Dr."), QStringLiteral("Dr. Anna Berg"));
    EXPECT_EQ(IntlFormatter::fullName(u"Anna", u"Berg", u""), QStringLiteral("Anna Berg"));
    // Two blanks remain because the separators around the empty first name are both kept.
    EXPECT_EQ(IntlFormatter::fullName(u"", u"Berg", u"Dr."), QStringLiteral("Dr.  Berg"));
    EXPECT_EQ(IntlFormatter::fullName(u"", u"", u""), QString());
    EXPECT_EQ(IntlFormatter::address(u"Berlin", u"Hauptstr. 1", u"10115"), QStringLiteral("Hauptstr. 1, 10115 Berlin"));
    EXPECT_EQ(IntlFormatter::address(u"", u"", u""), QStringLiteral(",  "));
    // Parts are not trimmed: the two blanks of the fixed pattern are followed by the one that
    // belongs to the city.
    EXPECT_EQ(IntlFormatter::address(u" B ", u"", u""), QStringLiteral(",   B "));
    EXPECT_EQ(IntlFormatter::phoneNumber(u"+49", u"301234"), QStringLiteral("+49 301234"));
    EXPECT_EQ(IntlFormatter::phoneNumber(u"", u"301234"), QStringLiteral(" 301234"));
}

} // namespace
} // namespace movra
