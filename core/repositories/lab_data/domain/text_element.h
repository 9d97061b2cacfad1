#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace movra {

// A formatted table: the header row and the data rows, each row as long as the header.
struct TextElementTable
{
    QStringList header;
    QList<QStringList> rows;

    // Splits a flat cell list into `rowCount` rows of `columnCount` cells; the first row is the
    // header, cells after the first rowCount × columnCount are ignored. The backend sends the
    // counts separately from the cells, so they are checked before anything is indexed or
    // allocated: throws std::out_of_range for a row count below 1, a negative column count,
    // fewer cells than rows × columns, or more than 10,000 rows without columns.
    static TextElementTable fromList(int columnCount, const QStringList& cells, int rowCount);

    bool operator==(const TextElementTable&) const = default;
};

// A paragraph of running text.
struct TextElementParagraph
{
    QString text;
    bool operator==(const TextElementParagraph&) const = default;
};

// One line to be shown as it is.
struct TextElementUnformattedLine
{
    QString text;
    bool operator==(const TextElementUnformattedLine&) const = default;
};

// One formatted text element; elements of different kinds are never equal.
using TextElement = std::variant<TextElementTable, TextElementParagraph, TextElementUnformattedLine>;

} // namespace movra
