#pragma once

#include "core/components/features/patient_history/domain/patient_history.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

enum class HistoryBandKind { inner, outer };

// One reference band of the graph, drawn over the whole x span; no band leaves it empty.
struct HistoryBandSeries
{
    HistoryBandKind kind = HistoryBandKind::outer;
    std::optional<ReferenceBand> band;

    bool operator==(const HistoryBandSeries&) const = default;
};

// One point of the value line with the reference range of its own result.
struct HistoryValuePoint
{
    DateTime x;
    double y = 0.0;
    std::optional<ReferenceBand> range;

    // A point outside its own range is marked.
    bool isOutside() const { return range && (y < range->min || y > range->max); }

    bool operator==(const HistoryValuePoint&) const = default;
};

// What the graph of one parameter draws: the x span (a day either side of a single result or of
// results that all share one instant, else 5 % of the span either side, in whole seconds), the
// bands in drawing order, and the
// points of the results that carry a number, oldest first.
struct ParameterHistoryGraphModel
{
    QString title;
    DateTime start;
    DateTime end;
    QList<HistoryBandSeries> bands;
    QList<HistoryValuePoint> points;

    // `results` oldest first; none gives an empty model with no span.
    static ParameterHistoryGraphModel build(const QString& name, const QList<LabResultHistory>& results,
                                            const std::optional<ReferenceBand>& innerRange,
                                            const std::optional<ReferenceBand>& outerRange);
    static ParameterHistoryGraphModel build(const ParameterHistory& parameter)
    {
        return build(parameter.name, parameter.results, parameter.innerRange, parameter.outerRange);
    }

    bool operator==(const ParameterHistoryGraphModel&) const = default;
};

// The value axis of a graph: steps of 1, 2, 2.5 or 5 times a power of ten, at most `maxSteps`
// of them, covering every value with a little room. Values that are all zero or more (a
// concentration, a count) get an axis that starts no lower than zero.
struct HistoryValueAxis
{
    double min = 0.0;
    double max = 1.0;
    double step = 0.25;

    QList<double> ticks() const;
    bool operator==(const HistoryValueAxis&) const = default;
};
HistoryValueAxis historyValueAxis(double low, double high, int maxSteps = 5);

} // namespace movra
