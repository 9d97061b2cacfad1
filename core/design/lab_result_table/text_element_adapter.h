#pragma once

#include "core/design/lab_result_table/table_model.h"

#include <QList>

#include <variant>

namespace movra::kivo_table {

// Maps the formatted texts of a lab result (a variant of table, paragraph and unformatted line,
// in that order, as the lab-data entities hold them) onto the table's own text elements. The
// design layer does not see the entities: the screens instantiate this with theirs.
template<class Table, class Paragraph, class Line>
TableTextElement toTableTextElement(const std::variant<Table, Paragraph, Line>& element)
{
    return std::visit(
        [](const auto& e) -> TableTextElement {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, Table>) {
                return TableTextElement::table(e.header, e.rows);
            } else if constexpr (std::is_same_v<E, Paragraph>) {
                return TableTextElement::paragraph(e.text);
            } else {
                return TableTextElement::line(e.text);
            }
        },
        element);
}

template<class Table, class Paragraph, class Line>
QList<TableTextElement> toTableTextElements(const QList<std::variant<Table, Paragraph, Line>>& elements)
{
    QList<TableTextElement> out;
    out.reserve(elements.size());
    for (const auto& e : elements) {
        out << toTableTextElement(e);
    }
    return out;
}

} // namespace movra::kivo_table
