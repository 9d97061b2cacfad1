/*
 * Shapes the text a field takes in or shows: it drops line breaks, looks up the unit word and
 * builds closures that tidy dates and weights. A display formatter that cannot read its text
 * returns no value instead of a changed text. The closures hold what they need by copy or shared
 * pointer, so they can outlive the call that built them.
 */
#include "core/design/text_fields/movra_text_field.h"

// What a text field is given to shape its value: the line breaks a one-line field drops, the unit
// it shows, and the formatters of dates and weights.

#include "core/common/helpers/weight_input_formatter.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/l10n.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace movra {

namespace {

bool isLineBreak(QChar c) noexcept
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x0085) || c == QChar(0x2028) ||
           c == QChar(0x2029);
}

} // namespace

QString withoutLineBreaks(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), isLineBreak)) {
        return text;
    }
    // Breaks at either end go; a run of them inside becomes one blank ("Max\r\nMuster").
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            // A break only marks a blank as due, and only once something has been written, so
            // leading breaks vanish; a blank still due after the loop is not written, so trailing
            // ones vanish too. "\nA\r\nB\n" gives "A B".
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out += u' ';
            pendingBlank = false;
        }
        out += c;
    }
    return out;
}

QString movraUnitName(MovraUnit unit)
{
    return unit == MovraUnit::kg ? L10n::current().common_unit_kg() : L10n::current().common_unit_g();
}

MovraDisplayFormatter dateDisplayFormatter(const DateTimeFormat& format)
{
    return [format](const QString& text) -> std::optional<QString> {
        const auto date = IntlFormatter::parseDate(text, format);
        if (!date || !date->isValid()) {
            return std::nullopt;
        }
        return format.format(*date);
    };
}

MovraDisplayFormatter weightDisplayFormatter(const QString& decimalSeparator)
{
    // The separator is escaped because a bare "." would match any character. Both digit groups may
    // be empty: with a comma, "5", "5," and ",5" all match, while a sign does not.
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]*)(?:%1([0-9]*))?").arg(QRegularExpression::escape(decimalSeparator))));
    return [decimalSeparator, re](const QString& text) -> std::optional<QString> {
        const QString t = text.trimmed();
        const auto m = re.match(t);
        // The pattern also admits a lone separator, so a text without a digit on either side is
        // turned away here.
        if (t.isEmpty() || !m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
            return std::nullopt;
        }
        bool ok = false;
        const double value = (m.captured(1) + QLatin1Char('.') + m.captured(2)).toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            return std::nullopt;
        }
        QString fixed = QString::number(value, 'f', 3);
        fixed.replace(QLatin1Char('.'), decimalSeparator);
        return fixed;
    };
}

MovraDisplayFormatter weightDisplayFormatter()
{
    // The separator is read once, when the formatter is built; a later change of the default
    // locale does not reach it.
    return weightDisplayFormatter(QLocale().decimalPoint());
}

MovraInputFormatter weightInputFormatter()
{
    // Copies of the returned formatter share this one filter object.
    auto filter = std::make_shared<WeightInputFormatter>();
    return [filter](const QString& text) { return filter->format(text); };
}

} // namespace movra
