/*
 * Works out which part of a piece falls into the painted window and which into the cache window,
 * and applies both to a box of fixed length. Each calculation clamps the ends of a range to the
 * window and takes the difference, so a range wholly outside gives 0. The box adapter also keeps
 * the constraints of its last layout for later queries.
 */
#include "core/components/sliver_header/sliver_protocol.h"

#include <algorithm>

namespace movra {

AxisDirection SliverConstraints::effectiveAxisDirection() const
{
    if (growthDirection == GrowthDirection::forward) {
        return axisDirection;
    }
    switch (axisDirection) {
    case AxisDirection::up: return AxisDirection::down;
    case AxisDirection::down: return AxisDirection::up;
    case AxisDirection::left: return AxisDirection::right;
    case AxisDirection::right: return AxisDirection::left;
    }
    return axisDirection;
}

double calculatePaintOffset(const SliverConstraints& constraints, double from, double to)
{
    const double a = constraints.scrollOffset;
    const double b = constraints.scrollOffset + constraints.remainingPaintExtent;
    // The inner max keeps the upper bound from falling below the lower one when the remaining
    // extent is negative, which std::clamp does not allow. At offset 30 with 500 left, the range 0
    // to 100 becomes 30 to 100, so 70 is painted.
    const double painted = std::clamp(to, a, std::max(a, b)) - std::clamp(from, a, std::max(a, b));
    return std::clamp(painted, 0.0, std::max(constraints.remainingPaintExtent, 0.0));
}

double calculateCacheOffset(const SliverConstraints& constraints, double from, double to)
{
    // At offset 300 a cache origin of -250 moves the start to 50, so a range of 0 to 100 can still
    // have 50 cached though none of it is painted.
    const double a = constraints.scrollOffset + constraints.cacheOrigin;
    const double b = constraints.scrollOffset + constraints.remainingCacheExtent;
    const double cached = std::clamp(to, a, std::max(a, b)) - std::clamp(from, a, std::max(a, b));
    return std::clamp(cached, 0.0, std::max(constraints.remainingCacheExtent, 0.0));
}

SliverGeometry SliverBoxAdapter::layout(const SliverConstraints& constraints)
{
    m_last = constraints;
    SliverGeometry geometry;
    const double paint = calculatePaintOffset(constraints, 0, m_extent);
    geometry.scrollExtent = m_extent;
    geometry.paintExtent = paint;
    geometry.layoutExtent = paint;
    geometry.cacheExtent = calculateCacheOffset(constraints, 0, m_extent);
    geometry.maxPaintExtent = m_extent;
    geometry.hitTestExtent = paint;
    geometry.hasVisualOverflow = m_extent > constraints.remainingPaintExtent || constraints.scrollOffset > 0;
    geometry.visible = paint > 0;
    return geometry;
}

} // namespace movra
