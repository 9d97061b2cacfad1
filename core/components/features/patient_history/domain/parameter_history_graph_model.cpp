/*
 * Turns a parameter's results into what a graph draws, and picks round numbers for its value axis.
 * build() takes the time span from the first and last result, so the list must come oldest first.
 * historyValueAxis() works separately on a plain pair of values, and ticks() lists the label
 * positions of the axis it returns.
 */
#include "core/components/features/patient_history/domain/parameter_history_graph_model.h"

#include <algorithm>
#include <cmath>

namespace movra {

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kDaySeconds = 86'400;

DateTime shifted(const DateTime& value, qint64 seconds)
{
    return DateTime::fromMicrosecondsSinceEpoch(value.microsecondsSinceEpoch() + seconds * kMicrosPerSecond,
                                                value.zone());
}

} // namespace

ParameterHistoryGraphModel ParameterHistoryGraphModel::build(const QString& name,
                                                             const QList<LabResultHistory>& results,
                                                             const std::optional<ReferenceBand>& innerRange,
                                                             const std::optional<ReferenceBand>& outerRange)
{
    ParameterHistoryGraphModel model;
    model.title = name;
    if (results.isEmpty()) {
        return model;
    }
    const DateTime& oldest = results.first().dateTimeUtc;
    const DateTime& newest = results.last().dateTimeUtc;
    // Results that all share one instant have no span to pad: they are drawn like a single one,
    // a day either side, instead of on an axis of no width that shows nothing.
    if (results.size() == 1 || newest.microsecondsSinceEpoch() <= oldest.microsecondsSinceEpoch()) {
        model.start = shifted(oldest, -kDaySeconds);
        model.end = shifted(oldest, kDaySeconds);
        model.bands = {{HistoryBandKind::inner, innerRange}, {HistoryBandKind::outer, outerRange}};
    } else {
        // The division drops fractions of a second, and so does the cast of the padding. Ten days
        // are 864000 s and get 43200 s, or twelve hours, either side; a span under 20 s gets no
        // padding but still has its own width.
        const qint64 spanSeconds = (newest.microsecondsSinceEpoch() - oldest.microsecondsSinceEpoch()) /
                                   kMicrosPerSecond;
        const auto pad = static_cast<qint64>(static_cast<double>(spanSeconds) * 0.05);
        model.start = shifted(oldest, -pad);
        model.end = shifted(newest, pad);
        // The list order is the drawing order, so the wider outer band goes first and the inner
        // one is drawn over it.
        model.bands = {{HistoryBandKind::outer, outerRange}, {HistoryBandKind::inner, innerRange}};
    }
    for (const LabResultHistory& result : results) {
        // A result without a number gives no point, yet its date has already counted towards the
        // span above.
        if (!result.valueNumeric) {
            continue;
        }
        std::optional<ReferenceBand> range;
        // Half a range is treated as none, and such a point is not marked as outside.
        if (result.min && result.max) {
            range = ReferenceBand{*result.min, *result.max};
        }
        model.points.append(HistoryValuePoint{result.dateTimeUtc, *result.valueNumeric, range});
    }
    return model;
}

QList<double> HistoryValueAxis::ticks() const
{
    QList<double> values;
    // Written as a negation so that a step that is not a number is refused along with zero and
    // negative ones.
    if (!(step > 0.0) || !std::isfinite(min) || !std::isfinite(max)) {
        return values;
    }
    // Rounded rather than cut off, since a quotient such as 4.9999999 would otherwise lose the
    // last tick. The loop's own limit caps the list at 101 values.
    const int count = int(std::lround((max - min) / step));
    for (int i = 0; i <= count && i <= 100; ++i) {
        const double value = min + i * step;
        // 0.1 + 0.2 is not 0.3: snap to the step's own decimals, so labels read "0.3".
        values.append(std::round(value / step) * step);
    }
    return values;
}

HistoryValueAxis historyValueAxis(double low, double high, int maxSteps)
{
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return {};
    }
    if (low > high) {
        std::swap(low, high);
    }
    // Decided before low is widened, because the widening can push it below zero.
    const bool nonNegative = low >= 0.0;
    // Equal values would give a step of zero. 5 becomes 4 to 6, and 100 becomes 90 to 110.
    if (high - low < 1e-9) {
        const double around = std::max(1.0, std::abs(high) * 0.1);
        low -= around;
        high += around;
    }
    const double room = (high - low) * 0.05;
    low -= room;
    high += room;
    if (nonNegative) {
        low = std::max(low, 0.0);
    }
    // For 0 to 10 the room gives 0 to 10.5, so raw is 2.1 and magnitude 1. Factor 2 is too small,
    // 2.5 fits, and the axis runs from 0 to 12.5 in steps of 2.5.
    const double raw = (high - low) / double(std::max(1, maxSteps));
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= raw * (1.0 - 1e-9)) {
            step = factor * magnitude;
            break;
        }
    }
    HistoryValueAxis axis;
    axis.step = step;
    // The small tolerance keeps a bound that is a multiple of the step, but for rounding error,
    // from gaining a whole extra step.
    axis.min = std::floor(low / step + 1e-9) * step;
    axis.max = std::ceil(high / step - 1e-9) * step;
    if (nonNegative && axis.min < 0.0) {
        axis.min = 0.0;
    }
    return axis;
}

} // namespace movra
