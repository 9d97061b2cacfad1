/*
 * Creates the fields that describe a lab-result table and turns values and ranges into display
 * text. Each TableField factory sets a type, its default column spans and its data; a row later
 * splits an entry with rowFields() and columFields(). The default spans depend on each other:
 * parameter, value, rangeGauge and range together fill 12 columns at each size, 6+4+2+0 small,
 * 6+2+2+2 medium and 5+2+3+2 large, so widening one means narrowing another.
 */
#include "core/design/lab_result_table/table_model.h"

#include "core/design/grid/grid.h"
#include "core/design/lab_result_table/display_texts.h"
#include "kivo_localization/formatter/number_formatter.h"

#include <QStringList>

#include <cmath>

namespace movra::kivo_table {

int TableFieldConfiguration::spanFor(DisplaySize size) const
{
    return gridSpanFor(size, small, medium, large);
}

std::optional<QString> Value::valueAsString() const
{
    if (number) {
        return NumberFormatterExtension::roundedString(*number);
    }
    return text;
}

QString Value::toString() const
{
    QStringList parts;
    // Text "positive" with flag "+" and no unit gives "positive +". A part that is present but
    // empty still counts and adds its blank.
    for (const auto& part : {valueAsString(), unit, flag}) {
        if (part) {
            parts << *part;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QString Range::minAsString() const
{
    // A missing bound shows the placeholder, so a range with one bound still has something on both
    // sides of the dash.
    return min ? NumberFormatterExtension::roundedString(*min) : emptyValueText();
}

QString Range::maxAsString() const
{
    return max ? NumberFormatterExtension::roundedString(*max) : emptyValueText();
}

QString Range::display() const
{
    if (text) {
        return *text;
    }
    // One blank, then " – ", then one more blank: two blanks on each side of the dash.
    return minAsString() + QStringLiteral(" ") + QStringLiteral(" \u2013 ") + QStringLiteral(" ") + maxAsString();
}

ValueState valueStateFor(const Range& range, const Value& value)
{
    // With bounds 3.5 and 5.0, the number 5.0 is ok and 5.1 is critical. With a single bound the
    // state is ok whatever the number.
    if (range.min && range.max && value.number) {
        const double n = *value.number;
        // Comparisons with NaN are false, so a NaN number stays ok.
        if (n < *range.min || n > *range.max) {
            return ValueState::critical;
        }
    }
    return ValueState::ok;
}

TableField TableField::empty()
{
    return TableField(TableFieldType::empty, {0, 2, 2});
}

TableField TableField::description(QList<TableTextElement> texts)
{
    TableField f(TableFieldType::description, {12, std::nullopt, std::nullopt});
    f.m_texts = std::move(texts);
    return f;
}

TableField TableField::image(std::optional<QByteArray> imageBytes)
{
    // Large falls back to medium, so an image takes 12 columns at small size and 5 at the other
    // two.
    TableField f(TableFieldType::image, {12, 5, std::nullopt});
    f.m_imageBytes = std::move(imageBytes);
    return f;
}

TableField TableField::value(Range range, Value value)
{
    TableField f(TableFieldType::value, {4, 2, 2});
    // The state is worked out first, because the moves below leave value and range without
    // dependable contents.
    f.m_valueState = valueStateFor(range, value);
    f.m_value = std::move(value);
    f.m_range = std::move(range);
    return f;
}

TableField TableField::range(Range range)
{
    TableField f(TableFieldType::range, {0, 2, 2});
    f.m_range = std::move(range);
    return f;
}

TableField TableField::parameter(QString text, QString abbreviation)
{
    TableField f(TableFieldType::parameter, {6, 6, 5});
    f.m_text = std::move(text);
    f.m_abbreviation = std::move(abbreviation);
    return f;
}

TableField TableField::rangeGauge(Range range, Value value)
{
    // Sets no value state, so valueState() is empty here, unlike for value().
    TableField f(TableFieldType::rangeGauge, {2, 2, 3});
    f.m_value = std::move(value);
    f.m_range = std::move(range);
    return f;
}

TableField TableField::header(QString text, std::optional<TableFieldConfiguration> config)
{
    TableField f(TableFieldType::header, config.value_or(TableFieldConfiguration{3, std::nullopt, std::nullopt}));
    f.m_text = std::move(text);
    return f;
}

// Takes the value before the range, the reverse of value(). With the default range, which has no
// bounds, the state is ok.
TableField TableField::scrollableValue(Value value, Range range)
{
    TableField f(TableFieldType::valueGauge, {4, 2, 2});
    f.m_valueState = valueStateFor(range, value);
    f.m_value = std::move(value);
    f.m_range = std::move(range);
    return f;
}

TableField TableField::headerWithNavigation(FieldBuilder builder, std::optional<QString> text)
{
    TableField f(TableFieldType::headerWithNavigation, {3, std::nullopt, std::nullopt});
    f.m_builder = std::move(builder);
    f.m_text = std::move(text);
    return f;
}

TableField TableField::widget(std::function<QWidget*(QWidget* parent)> element)
{
    TableField f(TableFieldType::widget, {2, 2, 3});
    // Adapts the factory to the FieldBuilder form and ignores the prepared child. Calling an empty
    // std::function would throw, so a missing factory gives a null element instead.
    f.m_builder = [element = std::move(element)](QWidget* parent, QWidget*) {
        return element ? element(parent) : nullptr;
    };
    return f;
}

// Column fields are skipped without leaving a gap: from a description, a parameter and a value,
// the parameter becomes the fixed cell and the value becomes value column 0.
QList<TableField> TableEntry::rowFields() const
{
    QList<TableField> out;
    for (const TableField& f : fields) {
        if (!isColumnField(f.type())) {
            out << f;
        }
    }
    return out;
}

// Uses the same test as rowFields() the other way round, so each field lands in exactly one of the
// two lists.
QList<TableField> TableEntry::columFields() const
{
    QList<TableField> out;
    for (const TableField& f : fields) {
        if (isColumnField(f.type())) {
            out << f;
        }
    }
    return out;
}

} // namespace movra::kivo_table
