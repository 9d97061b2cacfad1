#include "core/common/helpers/compare_lexical.h"

#include <QString>

#include <array>

namespace movra {

namespace {

constexpr int kUnranked = 99;

constexpr int rankOf(char16_t c)
{
    switch (c) {
    case u'a': return 1;
    case u'\u00e4': return 2;
    case u'\u00e0': return 3;
    case u'\u00e2': return 4;
    case u'\u00e6': return 5;
    case u'\u00e1': return 6;
    case u'b': return 7;
    case u'c': return 8;
    case u'\u00e7': return 9;
    case u'd': return 10;
    case u'e': return 11;
    case u'\u00e8': return 12;
    case u'\u00e9': return 13;
    case u'\u00ea': return 14;
    case u'\u00eb': return 15;
    case u'f': return 16;
    case u'g': return 17;
    case u'h': return 18;
    case u'i': return 19;
    case u'\u00ee': return 20;
    case u'\u00ef': return 21;
    case u'\u00ed': return 22;
    case u'j': return 23;
    case u'k': return 24;
    case u'l': return 25;
    case u'm': return 26;
    case u'n': return 27;
    case u'\u00f1': return 28;
    case u'o': return 29;
    case u'\u00f6': return 30;
    case u'\u00f4': return 31;
    case u'\u0153': return 32;
    case u'\u00f3': return 33;
    case u'p': return 34;
    case u'q': return 35;
    case u'r': return 36;
    case u's': return 37;
    case u't': return 38;
    case u'u': return 39;
    case u'\u00fc': return 40;
    case u'\u00f9': return 41;
    case u'\u00fb': return 42;
    case u'\u00fa': return 43;
    case u'v': return 44;
    case u'w': return 45;
    case u'x': return 46;
    case u'y': return 47;
    case u'\u00ff': return 48;
    case u'z': return 49;
    default: return kUnranked;
    }
}

// Lower-casing inside Latin-1 maps each code unit to exactly one code unit, so for
// texts made only of Latin-1 the rank of the upper-case unit can be precomputed.
// (Ÿ and Œ lower-case outside Latin-1 and are handled by the general path.)
struct Latin1Ranks
{
    std::array<unsigned char, 256> rank{};
    Latin1Ranks()
    {
        for (int i = 0; i < 256; ++i) {
            const char16_t lower = QChar(char16_t(i)).toLower().unicode();
            rank[size_t(i)] = static_cast<unsigned char>(rankOf(lower));
        }
    }
};

const Latin1Ranks& latin1Ranks()
{
    static const Latin1Ranks ranks;
    return ranks;
}

bool isLatin1(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff) {
            return false;
        }
    }
    return true;
}

int compareRanked(QStringView lhs, QStringView rhs, auto rank)
{
    const qsizetype common = std::min(lhs.size(), rhs.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int l = rank(lhs[i].unicode());
        const int r = rank(rhs[i].unicode());
        if (l != r) {
            return l > r ? 1 : -1;
        }
    }
    if (lhs.size() == rhs.size()) {
        return 0;
    }
    return lhs.size() < rhs.size() ? -1 : 1;
}

} // namespace

int lexicalRank(char16_t lowerCaseUnit)
{
    return rankOf(lowerCaseUnit);
}

int compareLexical(QStringView lhs, QStringView rhs)
{
    if (isLatin1(lhs) && isLatin1(rhs)) {
        const auto& table = latin1Ranks().rank;
        return compareRanked(lhs, rhs, [&table](char16_t c) { return int(table[c]); });
    }
    // Full lower-casing may change the length of a text (İ becomes i + dot), so the
    // positions are those of the lower-cased texts.
    const QString l = lhs.toString().toLower();
    const QString r = rhs.toString().toLower();
    return compareRanked(l, r, [](char16_t c) { return rankOf(c); });
}

} // namespace movra
