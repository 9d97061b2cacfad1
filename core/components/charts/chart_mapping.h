#pragma once

#include "core/components/charts/chart_values.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <array>
#include <optional>

namespace movra {

// How the chart element turns values into what Qt Charts draws; free of widgets.

// The colour of a line point by whether it lies in its range: grey without a complete range,
// green inside, red outside.
QRgb linePointColour(std::optional<bool> inRange);

// The number of each marker series in list order (1 for the first marker series, ...); 0 for
// series of other types.
QList<int> markerNumbers(const QList<ChartType>& types);
// Marker n takes palette colour n-1, cycling through the palette.
QRgb markerColour(int number, const std::array<QRgb, 5>& palette);

// A finite, non-empty axis range. `limitMin`/`limitMax` win where given. An end left open
// opposite a given limit starts at zero when the data lie between zero and that limit (a device
// that sends only the top of its range measures from zero: a cloud of cells at 40..44 on a
// 0..100 scale stands where it belongs instead of in a corner); otherwise the data extent fills
// it, rounded out to a readable tick step unless `roundOut` is false (a date-time axis). With no
// data the range is 0..1; a range of one value is widened by `pad` on both sides; reversed limits
// are swapped.
struct AxisRange
{
    double min = 0;
    double max = 1;
    bool operator==(const AxisRange&) const = default;
};
AxisRange resolveAxisRange(std::optional<double> dataMin, std::optional<double> dataMax, std::optional<double> limitMin,
                           std::optional<double> limitMax, double pad = 1.0, bool roundOut = true);

// A readable tick step for an axis of `span`: 1, 2, 2.5 or 5 times a power of ten, at most
// `maxSteps` of them over the span (1 for an empty or non-finite span).
double niceTickStep(double span, int maxSteps = 5);
// The decimals a tick label needs to show multiples of `step` exactly: 0 for 20, 1 for 0.5, 2
// for 0.25.
int tickDecimals(double step);
// The printf-style label format of a numeric axis with that step ("%.0f", "%.1f").
QString tickLabelFormat(double step);

// On a date-time axis the ticks are 24 hours apart when the last series has exactly one point.
bool usesDayInterval(const QList<int>& pointCountsInOrder);
inline constexpr double kDayMs = 24.0 * 60 * 60 * 1000;

// A number as the tooltip writes it: the shortest form that reads back the same, with ".0" for
// whole numbers (4.5, 8.0, 0.1).
QString chartNumberText(double value);

// A Qt date-time format from the catalogue's date pattern ("dd.MM.yyyy", "M/d/y").
QString qtDateFormat(const QString& pattern);

// The text of a legend tag: a blank, the name, a blank and a zero-width space.
QString legendTagText(const QString& name);

// The y values along the x values of a series, split where a value is missing: each part is
// drawn on its own so that a missing value leaves a gap and never reaches the chart as NaN.
struct XY
{
    double x = 0;
    double y = 0;
    bool operator==(const XY&) const = default;
};
QList<QList<XY>> splitAtGaps(const QList<XY>& points);

} // namespace movra
