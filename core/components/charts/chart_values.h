#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cmath>
#include <optional>

namespace movra {

enum class ChartType { dotPlot, linePlot, markerPlot, rangeArea };

// One band of reference values; empty when a bound is missing.
struct PointRange
{
    std::optional<double> min;
    std::optional<double> max;

    bool isEmpty() const { return !min || !max; }
    bool operator==(const PointRange&) const = default;
};

// The position of an x value on the axis: a number as it is, a date-time in milliseconds since
// the epoch (NaN when invalid).
inline double chartAxisValue(double x)
{
    return x;
}
inline double chartAxisValue(const QDateTime& x)
{
    return x.isValid() ? double(x.toMSecsSinceEpoch()) : std::nan("");
}

// Whether y lies within a range, both bounds inclusive; nothing without a complete range, false
// for a y that is not a number.
std::optional<bool> isWithinRange(double y, const std::optional<PointRange>& range);

// One data point; X is a date-time or a double. A y that is not a number is a missing value and
// leaves a gap.
template<class X>
struct Point
{
    X x{};
    double y = 0;
    std::optional<PointRange> range = std::nullopt;

    std::optional<bool> isInRange() const { return isWithinRange(y, range); }
    bool operator==(const Point&) const = default;
};

template<class X>
struct KivoChartSeries
{
    QList<Point<X>> points;
    ChartType type = ChartType::linePlot;
    std::optional<QString> label;
    std::optional<QColor> colour;

    // At least one point has a range, even one with missing bounds.
    bool hasRange() const
    {
        for (const Point<X>& point : points) {
            if (point.range) {
                return true;
            }
        }
        return false;
    }
    bool operator==(const KivoChartSeries&) const = default;
};

// The frame of a chart. A limit of exactly 0 counts as not set: that end of the axis follows
// the data.
template<class X>
struct ChartInformation
{
    QString title;
    std::optional<Point<X>> minimumPoint;
    std::optional<Point<X>> maximumPoint;
    bool legendVisible = false;
    QString xAxisTitle;
    QString yAxisTitle;

    std::optional<double> minY() const { return limitOf(minimumPoint ? std::optional(minimumPoint->y) : std::nullopt); }
    std::optional<double> maxY() const { return limitOf(maximumPoint ? std::optional(maximumPoint->y) : std::nullopt); }
    bool hasMinX() const { return minX().has_value(); }
    bool hasMaxX() const { return maxX().has_value(); }
    std::optional<double> minX() const
    {
        return limitOf(minimumPoint ? std::optional(chartAxisValue(minimumPoint->x)) : std::nullopt);
    }
    std::optional<double> maxX() const
    {
        return limitOf(maximumPoint ? std::optional(chartAxisValue(maximumPoint->x)) : std::nullopt);
    }

    bool operator==(const ChartInformation&) const = default;

private:
    // A NaN limit is as good as none: it must never reach an axis.
    static std::optional<double> limitOf(std::optional<double> value)
    {
        if (!value || *value == 0.0 || std::isnan(*value)) {
            return std::nullopt;
        }
        return value;
    }
};

} // namespace movra
