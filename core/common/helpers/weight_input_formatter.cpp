#include "core/common/helpers/weight_input_formatter.h"

#include <QLocale>

namespace movra {

WeightInputFormatter::WeightInputFormatter() : WeightInputFormatter(QLocale().decimalPoint()) {}

WeightInputFormatter::WeightInputFormatter(const QString& decimalSeparator)
    : m_separator(decimalSeparator)
    // The separator is escaped: taken raw, "." would accept any character. [0-9]
    // rather than \d, which would also accept digits of other scripts.
    , m_prefix(QStringLiteral("^[0-9]*(?:%1)?[0-9]{0,3}").arg(QRegularExpression::escape(decimalSeparator)))
{
}

QString WeightInputFormatter::format(const QString& newText) const
{
    // Whoever types the other language's decimal sign means a decimal sign: "12.5" in German
    // is 12,5 kg, not 12 and then 125.
    QString text = newText;
    const QString other = m_separator == QStringLiteral(",")   ? QStringLiteral(".")
                          : m_separator == QStringLiteral(".") ? QStringLiteral(",")
                                                               : QString();
    if (!other.isEmpty()) {
        text.replace(other, m_separator);
    }
    const QRegularExpressionMatch match = m_prefix.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

} // namespace movra
