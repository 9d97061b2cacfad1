/*
 * Turns a computed history into table content for two views: a wide table with a column for each
 * date, and a small one listing the results of a single parameter. Both build functions fill a
 * header, groups of entries and a configuration callback. They do no sorting and so depend on the
 * order the history already has. The naming helpers look at the newest result of a row, and dates
 * are turned into local time when they are formatted.
 */
#include "core/components/features/patient_history/presentation/history_tables.h"

#include "core/design/lab_result_table/text_element_adapter.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

namespace movra {

using kivo_table::Range;
using kivo_table::TableEntry;
using kivo_table::TableField;
using kivo_table::TableFieldConfiguration;
using kivo_table::TableGroup;
using kivo_table::Value;

namespace {

constexpr int kInlineTextLimit = 30;

// The text stays unset unless a caller passes one, so the wide table and the range gauge carry
// number and unit alone.
Value valueOf(const LabResultHistory& result, std::optional<QString> text = std::nullopt)
{
    Value value;
    value.number = result.valueNumeric;
    value.unit = result.unit;
    value.text = std::move(text);
    return value;
}

Range rangeOf(const LabResultHistory& result)
{
    return Range{result.min, result.max, result.minMax};
}

} // namespace

QString historyGroupTitle(const ParameterGroupReferenceId& id)
{
    // Results without a parameter group arrive under an empty identifier, which has no text of its
    // own to look up.
    if (id.value().isEmpty()) {
        return L10n::current().history_table_parameter_group_default_title();
    }
    return id.translation();
}

QString historyRowName(const HistoryParameterRow& row)
{
    const LabResultHistory* newest = row.newestResult();
    // The short name stands in when the full one is only blanks: a name of two spaces with the
    // short name "Hb" gives "Hb". A row without any result gives an empty string here.
    const QString own = !newest                                        ? QString()
                        : newest->labParameterName.trimmed().isEmpty() ? newest->labParameterShortName
                                                                       : newest->labParameterName;
    if (!row.labParameterId.value().isEmpty()) {
        return row.labParameterId.translationOr(own);
    }
    return newest ? newest->labParameterName : QString();
}

QString historyRowAbbreviation(const HistoryParameterRow& row)
{
    const LabResultHistory* newest = row.newestResult();
    return newest ? newest->labParameterShortName : QString();
}

std::optional<QString> inlineValueText(const QList<TextElement>& texts)
{
    // An empty list ends here too, so an unset return does not by itself mean that there is text
    // left to show elsewhere.
    if (texts.size() != 1) {
        return std::nullopt;
    }
    QString text;
    if (const auto* line = std::get_if<TextElementUnformattedLine>(&texts.first())) {
        text = line->text;
    } else if (const auto* paragraph = std::get_if<TextElementParagraph>(&texts.first())) {
        text = paragraph->text;
    } else {
        return std::nullopt;
    }
    // Exactly 30 characters still fit and 31 do not. The text is never cut: it is returned whole
    // or not at all.
    if (text.size() > kInlineTextLimit) {
        return std::nullopt;
    }
    return text;
}

QString historyDateHeader(const DateTime& date)
{
    // The calendar day can change with this step: 23:30 UTC is shown as 00:30 on the next day at
    // one hour ahead of UTC.
    const QDateTime local = date.toQDateTime().toLocalTime();
    // Date and time on a line each: a column stays as narrow as its date.
    return DateTimeExtension::formattedDate(local) + QLatin1Char('\n') + DateTimeExtension::formattedTime(local);
}

HistoryTableContent HistoryTableContent::build(const PatientHistory& history)
{
    HistoryTableContent content;
    // The parameter column comes first, so the date at position i stands in field i + 1. The rows
    // below follow the same layout, which needs their cells to be in the order of the dates.
    content.header.fields.append(TableField::header(L10n::current().history_table_header_parameter()));
    for (const DateTime& date : history.dates) {
        content.header.fields.append(TableField::header(historyDateHeader(date)));
    }
    for (const HistoryParameterGroup& group : history.groupedHistories) {
        TableGroup tableGroup;
        tableGroup.title = historyGroupTitle(group.parameterGroupId);
        for (const HistoryParameterRow& row : group.parameters) {
            TableEntry entry;
            entry.fields.append(TableField::parameter(historyRowName(row), historyRowAbbreviation(row)));
            for (const HistoryDateCell& cell : row.cells) {
                // A day without a result still takes up a field, as later values would otherwise
                // slide under the wrong date. With a result only on the third date, the entry
                // holds name, blank, blank, value.
                if (!cell.result) {
                    entry.fields.append(TableField::scrollableValue(Value{}));
                    continue;
                }
                Value value = valueOf(*cell.result);
                entry.fields.append(TableField::scrollableValue(value, rangeOf(*cell.result)));
            }
            tableGroup.entries.append(entry);
        }
        content.groups.append(tableGroup);
    }
    // Index 0 is decided before the selection is looked at, so selecting does not change it. An
    // unset selection counts as not selected.
    content.configuration = [](int rowIndex, std::optional<bool> isSelected) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{12, 12, 3};
        }
        if (isSelected.value_or(false)) {
            return TableFieldConfiguration{6, 6, 4};
        }
        return TableFieldConfiguration{3, 3, 1};
    };
    return content;
}

GraphSideTableContent GraphSideTableContent::build(const ParameterHistory& parameter)
{
    GraphSideTableContent content;
    content.header.fields = {TableField::header(L10n::current().history_table_header_date()),
                             TableField::header(L10n::current().history_table_header_value()),
                             TableField::header(QString())};
    // One untitled group holds one entry per result in the order of the list, so an entry's
    // position equals the result's index. The dialog relies on this when it scrolls to a result.
    TableGroup group;
    for (const LabResultHistory& result : parameter.results) {
        const QDateTime local = result.dateTimeUtc.toQDateTime().toLocalTime();
        // Worked out once, because it decides both what the value cell shows and whether a
        // description follows.
        const std::optional<QString> inlineText = inlineValueText(result.valueTextFormatted);
        TableEntry entry;
        entry.fields.append(
            TableField::parameter(DateTimeExtension::formattedDate(local), DateTimeExtension::formattedTime(local)));
        entry.fields.append(TableField::value(rangeOf(result), valueOf(result, inlineText)));
        entry.fields.append(TableField::rangeGauge(rangeOf(result), valueOf(result)));
        // Only text that exists and did not fit the cell gets the extra field. A 12-character line
        // stands in the value cell, while one of 45 characters leaves the number there and goes
        // here.
        if (!result.valueTextFormatted.isEmpty() && !inlineText) {
            entry.fields.append(TableField::description(kivo_table::toTableTextElements(result.valueTextFormatted)));
        }
        group.entries.append(entry);
    }
    content.groups.append(group);
    content.configuration = [](int rowIndex, std::optional<bool>) -> std::optional<TableFieldConfiguration> {
        switch (rowIndex) {
        case 0: return TableFieldConfiguration{5, 5, 5};
        case 1: return TableFieldConfiguration{4, 4, 4};
        case 2: return TableFieldConfiguration{3, 3, 3};
        default: return TableFieldConfiguration{0, 0, 0};
        }
    };
    return content;
}

} // namespace movra
