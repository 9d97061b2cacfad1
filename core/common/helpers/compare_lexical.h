#pragma once

#include <QStringView>

namespace movra {

// Case-insensitive ordering of names and reference data in which each accented
// letter sorts right after its base letter (a < ä < à < â < æ < á < b ...).
// Characters outside the rank table (digits, blanks, punctuation, ß, å, ø ...)
// all share the last rank and tie with each other. Positions count UTF-16 code
// units. Returns -1, 0 or 1.
int compareLexical(QStringView lhs, QStringView rhs);

// Rank of one lower-case code unit in the table above; 99 when it has none.
int lexicalRank(char16_t lowerCaseUnit);

} // namespace movra
