#pragma once

#include <optional>

namespace movra {

// The layout protocol of pieces of a scrolling list: a piece gets the part of the scroll
// position and of the viewport that falls on it, and answers how much it scrolls, paints and
// takes up.

enum class AxisDirection { up, right, down, left };
enum class GrowthDirection { forward, reverse };
enum class ScrollDirection { idle, forward, reverse };

struct SliverConstraints
{
    AxisDirection axisDirection = AxisDirection::down;
    GrowthDirection growthDirection = GrowthDirection::forward;
    double scrollOffset = 0;
    double precedingScrollExtent = 0;
    double overlap = 0;
    double remainingPaintExtent = 0;
    double crossAxisExtent = 0;
    double viewportMainAxisExtent = 0;
    double remainingCacheExtent = 0;
    double cacheOrigin = 0;

    // The axis direction with the growth direction applied (a reversed list flips it).
    AxisDirection effectiveAxisDirection() const;
    bool isVertical() const { return axisDirection == AxisDirection::up || axisDirection == AxisDirection::down; }
    bool operator==(const SliverConstraints&) const = default;
};

struct SliverGeometry
{
    double scrollExtent = 0;
    double paintExtent = 0;
    double paintOrigin = 0;
    double layoutExtent = 0;
    double maxPaintExtent = 0;
    double hitTestExtent = 0;
    double cacheExtent = 0;
    bool visible = false;
    bool hasVisualOverflow = false;
    std::optional<double> scrollOffsetCorrection;
    bool operator==(const SliverGeometry&) const = default;
};

// How much of the range [from, to] of this piece is painted (or kept in the cache).
double calculatePaintOffset(const SliverConstraints& constraints, double from, double to);
double calculateCacheOffset(const SliverConstraints& constraints, double from, double to);

// A piece of a scrolling list.
class RenderSliver
{
public:
    virtual ~RenderSliver() = default;
    virtual SliverGeometry layout(const SliverConstraints& constraints) = 0;
};

// A box inside a scrolling list: given the cross-axis extent, it reports its main-axis extent.
class RenderBox
{
public:
    virtual ~RenderBox() = default;
    virtual double layoutMainAxisExtent(double crossAxisExtent) = 0;
};

// A box of a fixed main-axis extent as a piece of a list.
class SliverBoxAdapter : public RenderSliver
{
public:
    explicit SliverBoxAdapter(double extent) : m_extent(extent) {}
    void setExtent(double extent) { m_extent = extent; }
    SliverGeometry layout(const SliverConstraints& constraints) override;
    const SliverConstraints& lastConstraints() const { return m_last; }

private:
    double m_extent;
    SliverConstraints m_last;
};

} // namespace movra
