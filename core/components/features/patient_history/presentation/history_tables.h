#pragma once

#include "core/components/features/patient_history/domain/patient_history.h"
#include "core/design/lab_result_table/table_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// The rows of the history table: parameters down, dates across (newest first), one group per
// parameter group. Text results are not shown here, only numbers.
struct HistoryTableContent
{
    kivo_table::TableEntry header;
    QList<kivo_table::TableGroup> groups;
    kivo_table::ConfigurationBuilder configuration;

    static HistoryTableContent build(const PatientHistory& history);
};

// The small table beside one parameter's graph: one row per result, oldest first.
struct GraphSideTableContent
{
    kivo_table::TableEntry header;
    QList<kivo_table::TableGroup> groups;
    kivo_table::ConfigurationBuilder configuration;

    static GraphSideTableContent build(const ParameterHistory& parameter);
};

// "Other" for a result without a parameter group, else the group's reference-data text.
QString historyGroupTitle(const ParameterGroupReferenceId& id);
// The parameter's reference-data text, or the newest result's own name (else its short name)
// without identifier or without a name in the catalogue.
QString historyRowName(const HistoryParameterRow& row);
// The newest result's short name; empty when the row has none.
QString historyRowAbbreviation(const HistoryParameterRow& row);
// A single unformatted line or paragraph of at most 30 characters is shown inside the value
// cell; anything else goes to a description line below the row.
std::optional<QString> inlineValueText(const QList<TextElement>& texts);

// The formatted date and time of a result date, in the current language's patterns.
QString historyDateHeader(const DateTime& date);

} // namespace movra
