#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>

// Helpers of the generated catalogue code (not part of the public interface).
namespace movra::l10n_detail {

// Concatenates the pieces with one allocation; nothing is inserted between them.
inline QString join(std::initializer_list<QStringView> pieces)
{
    qsizetype size = 0;
    for (QStringView piece : pieces) {
        size += piece.size();
    }
    QString result;
    result.reserve(size);
    for (QStringView piece : pieces) {
        result.append(piece);
    }
    return result;
}

enum class PluralForm { Zero, One, Other };

// Our own rule for the count messages, the same in every language: 0 and 1 have forms of
// their own, every other count (negative ones included) takes the other form.
constexpr PluralForm pluralForm(qint64 count) noexcept
{
    if (count == 0) {
        return PluralForm::Zero;
    }
    if (count == 1) {
        return PluralForm::One;
    }
    return PluralForm::Other;
}

} // namespace movra::l10n_detail
