#pragma once

#include "core/design/icons/icon_font.h"
#include "core/design/theme/movra_theme_data.h"
#include "core/design/value_elements/value_elements.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The immutable values a lab-result table is described with. They are plain values of the
// design layer; the screens map their lab-result entities onto them.
namespace movra::kivo_table {

using movra::ValueState;

// Kinds of a table field, in index order.
enum class TableFieldType {
    empty,
    description,
    image,
    value,
    range,
    parameter,
    rangeGauge,
    header,
    valueGauge,
    headerWithNavigation,
    widget
};
// Column fields are laid out as full-width lines under their row; the rest are row cells.
constexpr bool isColumnField(TableFieldType type)
{
    return type == TableFieldType::description || type == TableFieldType::image;
}

// Column spans of one cell on the 12-column grid per display size (medium falls back to
// small, large to medium and then small). A span of 0 hides the cell.
struct TableFieldConfiguration
{
    int small = 0;
    std::optional<int> medium;
    std::optional<int> large;

    int spanFor(DisplaySize size) const;
    bool operator==(const TableFieldConfiguration&) const = default;
};

// One piece of formatted text of a result: a paragraph, an unformatted line or a small table.
struct TableTextElement
{
    enum class Kind { paragraph, unformattedLine, table };
    Kind kind = Kind::paragraph;
    QString text;            // paragraph and line
    QStringList headerCells; // table
    QList<QStringList> rows; // table

    static TableTextElement paragraph(QString text) { return {Kind::paragraph, std::move(text), {}, {}}; }
    static TableTextElement line(QString text) { return {Kind::unformattedLine, std::move(text), {}, {}}; }
    static TableTextElement table(QStringList headerCells, QList<QStringList> rows)
    {
        return {Kind::table, {}, std::move(headerCells), std::move(rows)};
    }
    bool operator==(const TableTextElement&) const = default;
};

// A measured or reported result.
struct Value
{
    std::optional<double> number;
    std::optional<QString> text;
    std::optional<QString> unit;
    std::optional<QString> flag;

    // The rounded number when there is one, else the text (which may be absent).
    std::optional<QString> valueAsString() const;
    // valueAsString, unit and flag joined with single blanks (absent parts left out).
    QString toString() const;
    bool operator==(const Value&) const = default;
};

// A reference range.
struct Range
{
    std::optional<double> min;
    std::optional<double> max;
    std::optional<QString> text; // replaces the bounds in the display

    QString minAsString() const;
    QString maxAsString() const;
    // The text when present, else "min  –  max" (two blanks on each side of the en dash).
    QString display() const;
    bool isNotEmpty() const { return (min && max) || text.has_value(); }
    bool isEmpty() const { return !isNotEmpty(); }
    bool operator==(const Range&) const = default;
};

// The state of a number in a range: critical only when both bounds and the number are present
// and the number lies outside the closed range. NaN is ok.
ValueState valueStateFor(const Range& range, const Value& value);

// Builds a cell's element: (parent, child) where child is the prepared text element or none.
using FieldBuilder = std::function<QWidget*(QWidget* parent, QWidget* child)>;

// One cell or line of a row. Made only through the named constructors.
class TableField
{
public:
    static TableField empty();
    static TableField description(QList<TableTextElement> texts);
    static TableField image(std::optional<QByteArray> imageBytes);
    static TableField value(Range range, Value value);
    static TableField range(Range range);
    static TableField parameter(QString text, QString abbreviation = {});
    static TableField rangeGauge(Range range, Value value);
    static TableField header(QString text, std::optional<TableFieldConfiguration> config = std::nullopt);
    static TableField scrollableValue(Value value, Range range = {});
    static TableField headerWithNavigation(FieldBuilder builder, std::optional<QString> text);
    // The element factory is called each time the cell is built.
    static TableField widget(std::function<QWidget*(QWidget* parent)> element);

    TableFieldType type() const { return m_type; }
    const TableFieldConfiguration& config() const { return m_config; }
    const std::optional<QString>& text() const { return m_text; }
    const QString& abbreviation() const { return m_abbreviation; }
    const QList<TableTextElement>& texts() const { return m_texts; }
    const std::optional<QByteArray>& imageBytes() const { return m_imageBytes; }
    const Value& fieldValue() const { return m_value; }
    const std::optional<ValueState>& valueState() const { return m_valueState; }
    const Range& fieldRange() const { return m_range; }
    const FieldBuilder& builder() const { return m_builder; }

private:
    TableField(TableFieldType type, TableFieldConfiguration config) : m_type(type), m_config(config) {}

    TableFieldType m_type;
    TableFieldConfiguration m_config;
    std::optional<QString> m_text;
    QString m_abbreviation;
    QList<TableTextElement> m_texts;
    std::optional<QByteArray> m_imageBytes;
    Value m_value;
    std::optional<ValueState> m_valueState;
    Range m_range;
    FieldBuilder m_builder;
};

// One row: its fields in display order.
struct TableEntry
{
    QList<TableField> fields;

    // Fields that are row cells, in order (the first is the fixed cell).
    QList<TableField> rowFields() const;
    // Fields that are full-width lines under the row, in order.
    QList<TableField> columFields() const;
};

struct TableGroup
{
    std::optional<QString> title;
    QList<TableEntry> entries;
};

struct TableAction
{
    QString tooltip;
    IconGlyph icon = 0;
    std::function<void()> onPressed;
};

struct TableInformation
{
    QString title;
    QString subtitle;
    QString supplement;
    QList<TableAction> actions;
};

// The spans of a row position: rowIndex 0 is the fixed cell, 1 the first value column;
// isSelected tells whether the cell is in the selected column of a paged table. Returning none
// lets the cell use its own configuration.
using ConfigurationBuilder =
    std::function<std::optional<TableFieldConfiguration>(int rowIndex, std::optional<bool> isSelected)>;

} // namespace movra::kivo_table
