/*
 * Tests a value against a reference band, keeping "no complete band" apart from "outside".
 */
#include "core/components/charts/chart_values.h"

namespace movra {

std::optional<bool> isWithinRange(double y, const std::optional<PointRange>& range)
{
    if (!range || range->isEmpty()) {
        return std::nullopt;
    }
    return *range->min <= y && y <= *range->max; // false for NaN
}

} // namespace movra
