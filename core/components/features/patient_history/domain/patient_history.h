#pragma once

#include "core/repositories/lab_data/domain/lab_history.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/reference_data_id.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// One band of reference values. When the reference ranges of a parameter do not overlap, the
// band inside all of them is kept as computed, with its lower value above its upper one.
struct ReferenceBand
{
    double min = 0.0;
    double max = 0.0;

    bool operator==(const ReferenceBand&) const = default;
};

// The dated values of one lab parameter, oldest first (never empty), with the band inside
// every reference range it had and the band covering all of them (none when no result carried
// both limits).
struct ParameterHistory
{
    LabProfileParameterReferenceId labParameterId;
    QString name;
    QList<LabResultHistory> results;
    std::optional<ReferenceBand> innerRange;
    std::optional<ReferenceBand> outerRange;

    // The display name is derived from the identifier and takes no part.
    bool operator==(const ParameterHistory& other) const
    {
        return labParameterId == other.labParameterId && results == other.results && innerRange == other.innerRange &&
               outerRange == other.outerRange;
    }
};

// The result of one parameter on one date of the history; none when it had none that day.
struct HistoryDateCell
{
    DateTime date;
    std::optional<LabResultHistory> result;

    bool operator==(const HistoryDateCell&) const = default;
};

// One parameter's row of the history table: a cell for every date, newest first.
struct HistoryParameterRow
{
    LabProfileParameterReferenceId labParameterId;
    QList<HistoryDateCell> cells;

    // The newest result of the row, if any (the row's name and abbreviation come from it).
    const LabResultHistory* newestResult() const;

    bool operator==(const HistoryParameterRow&) const = default;
};

struct HistoryParameterGroup
{
    ParameterGroupReferenceId parameterGroupId;
    QList<HistoryParameterRow> parameters;

    bool operator==(const HistoryParameterGroup&) const = default;
};

// A treatment's lab-value history as every display of it needs it: the distinct result dates
// (newest first), the parameters in their lab's order, and a lookup by group, parameter and
// date that keeps the order in which the ordered parameters reach each group and parameter.
struct PatientHistory
{
    QList<DateTime> dates;
    QList<ParameterHistory> parameterHistories;
    QList<HistoryParameterGroup> groupedHistories;

    static PatientHistory fromLabHistory(const LabHistory& labHistory);

    bool operator==(const PatientHistory&) const = default;
};

// Whether a value lies outside its own reference range; false unless the number and both
// limits are known.
bool isOutsideRange(const LabResultHistory& result);

} // namespace movra
