#include "core/common/helpers/weight_input_formatter.h"

#include <QLocale>

namespace movra {

WeightInputFormatter::WeightInputFormatter()
    : WeightInputFormatter(QLocale().decimalPoint())
{
}

WeightInputFormatter::WeightInputFormatter(const QString& decimalSeparator)
    : m_separator(decimalSeparator)
    // The separator is escaped: taken raw, "." would accept any character. [0-9]
    // rather than \d, which would also accept digits of other scripts.
    , m_prefix(QStringLiteral("^[0-9]*(?:%1)?[0-9]{0,3}").arg(QRegularExpression::escape(decimalSeparator)))
{
}

QString WeightInputFormatter::format(const QString& newText) const
{
    const QRegularExpressionMatch match = m_prefix.match(newText);
    return match.hasMatch() ? match.captured(0) : QString();
}

} // namespace movra
