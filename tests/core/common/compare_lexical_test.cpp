#include "core/common/helpers/compare_lexical.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace movra {
namespace {

TEST(CompareLexical, ordersByRankTableIgnoringCase)
{
    const struct
    {
        const char16_t* lhs;
        const char16_t* rhs;
        int expected;
    } cases[] = {
        {u"Zebra", u"apfel", 1},   {u"apfel", u"\u00c4pfel", -1}, // a before ä, also against capital Ä
        {u"ab", u"\u00e4a", -1},                                  // accent is a first-order difference
        {u"ab", u"abc", -1},       {u"abc", u"ab", 1},
        {u"ABC", u"abc", 0},       {u"", u"", 0},
        {u"", u"a", -1},           {u"Stra\u00dfe", u"Strasse", 1}, // ß has no rank: 99 beats s
        {u"a1", u"a2", 0},                                          // unranked characters tie
        {u"a b", u"a-b", 0},       {u"\u00e7a", u"da", -1},         // ç between c and d
        {u"\u00e7a", u"ca", 1},    {u"\u0153uvre", u"\u00f3", -1},  // œ (32) before ó (33)
        {u"\u0152", u"\u00f6", 1},                                  // capital Œ lower-cases to œ, after ö
        {u"\u0178", u"y", 1},                                       // capital Ÿ lower-cases to ÿ
        {u"z", u"\u00e5", -1},                                      // å has no rank
    };
    for (const auto& c : cases) {
        const QString lhs = QString::fromUtf16(c.lhs);
        const QString rhs = QString::fromUtf16(c.rhs);
        SCOPED_TRACE(lhs.toStdString() + " vs " + rhs.toStdString());
        EXPECT_EQ(compareLexical(lhs, rhs), c.expected);
        EXPECT_EQ(compareLexical(rhs, lhs), -c.expected);
    }
}

TEST(CompareLexical, rankTableHasFortyNineEntriesInOrder)
{
    const QString ordered = QString::fromUtf16(u"a\u00e4\u00e0\u00e2\u00e6\u00e1bc\u00e7de\u00e8\u00e9\u00ea\u00ebfghi"
                                               u"\u00ee\u00ef\u00edjklmn\u00f1o\u00f6\u00f4\u0153\u00f3pqrstu\u00fc"
                                               u"\u00f9\u00fb\u00favwxy\u00ffz");
    ASSERT_EQ(ordered.size(), 49);
    for (int i = 0; i < ordered.size(); ++i) {
        EXPECT_EQ(lexicalRank(ordered[i].unicode()), i + 1) << i;
    }
    EXPECT_EQ(lexicalRank(u'\u00df'), 99);
    EXPECT_EQ(lexicalRank(u'0'), 99);
    EXPECT_EQ(lexicalRank(u'A'), 99); // the table is for lower-case units
}

TEST(CompareLexical, sortsNamesWithAccentsAfterTheirBaseLetter)
{
    QStringList names = {QStringLiteral("\u00c9lise"), QStringLiteral("emil"),       QStringLiteral("Frida"),
                         QStringLiteral("Eva"),        QStringLiteral("\u00e4rger"), QStringLiteral("Anton")};
    std::sort(names.begin(), names.end(), [](const QString& l, const QString& r) { return compareLexical(l, r) < 0; });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Anton"), QStringLiteral("\u00e4rger"), QStringLiteral("emil"),
                                  QStringLiteral("Eva"), QStringLiteral("\u00c9lise"), QStringLiteral("Frida")}));
}

TEST(CompareLexical, nonLatinTextsUseFullLowerCasing)
{
    // Greek has no ranks at all: equal length ties, whatever the case.
    EXPECT_EQ(compareLexical(u"\u0391\u0392", u"\u03b1\u03b3"), 0);
    // A Latin-1 text against a non-Latin-1 one takes the general path and agrees.
    EXPECT_EQ(compareLexical(u"AB", u"a\u0101"), -1);
}

} // namespace
} // namespace movra
