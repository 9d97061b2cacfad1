/*
 * Converts stored weighings to editable text rows and reads typed weights back as numbers.
 * Formatting and reading both follow the decimal sign of the default locale: with a comma, 12.5
 * becomes "12,50" and is read back as 12.5.
 */
#include "core/components/features/animal_edit/animal_weight_field.h"

#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/formatter/number_formatter.h"

#include <QLocale>

namespace movra {

QString formatWeightValue(double kilograms)
{
    // Two decimals as every weight shown elsewhere ("610,00 kg"); a third only when the weight
    // has one, since the field takes grams.
    QString text = NumberFormatterExtension::formatFixed(kilograms, 3, false);
    // Drops one zero at most: "12.500" becomes "12.50", and "12.345" stays. This must come before
    // the decimal sign is swapped, because the test looks for ".".
    if (text.endsWith(QLatin1Char('0')) && text.contains(QLatin1Char('.'))) {
        text.chop(1);
    }
    const QString decimalSign = QLocale().decimalPoint();
    if (decimalSign != QStringLiteral(".")) {
        text.replace(QLatin1Char('.'), decimalSign);
    }
    return text;
}

std::optional<double> readWeightValue(const QString& text)
{
    // The shared reader takes "." as the decimal sign and skips ",": a typed "12,5" must not
    // become 125 kg.
    QString normalized = text;
    const QString decimalSign = QLocale().decimalPoint();
    if (decimalSign != QStringLiteral(".")) {
        // In a comma locale "1.234,5" is refused because the two signs conflict, while "12.5"
        // alone passes unchanged.
        if (normalized.contains(QLatin1Char('.')) && normalized.contains(decimalSign)) {
            return std::nullopt;
        }
        normalized.replace(decimalSign, QStringLiteral("."));
    }
    // Counted after the swap, so "1,2,3" has become "1.2.3" and is refused too.
    if (normalized.count(QLatin1Char('.')) > 1) {
        return std::nullopt;
    }
    return IntlFormatter::parseWeight(normalized);
}

AnimalWeightField AnimalWeightField::fromAnimalWeight(const AnimalWeight& weight)
{
    AnimalWeightField row;
    row.id = weight.id;
    if (weight.weight) {
        row.value = formatWeightValue(*weight.weight);
    }
    // A missing day gives an empty string, while a missing weight leaves the value unset.
    row.date = weight.date ? DateTimeExtension::formattedDate(weight.date->toQDateTime()) : QString();
    row.isEstimated = weight.isEstimated;
    return row;
}

AnimalWeightField AnimalWeightField::empty()
{
    return AnimalWeightField{};
}

AnimalWeightField AnimalWeightField::emptyOn(QDate today)
{
    AnimalWeightField row;
    // Only the date is set, so hasData() still returns false for this row.
    row.date = DateTimeExtension::formattedDate(today);
    return row;
}

// Like the two methods below, returns a changed copy with the same id and leaves this row as it
// is.
AnimalWeightField AnimalWeightField::withValue(std::optional<QString> next) const
{
    AnimalWeightField copy = *this;
    copy.value = std::move(next);
    return copy;
}

AnimalWeightField AnimalWeightField::withDate(std::optional<QString> next) const
{
    AnimalWeightField copy = *this;
    copy.date = std::move(next);
    return copy;
}

AnimalWeightField AnimalWeightField::withEstimated(bool next) const
{
    AnimalWeightField copy = *this;
    copy.isEstimated = next;
    return copy;
}

} // namespace movra
