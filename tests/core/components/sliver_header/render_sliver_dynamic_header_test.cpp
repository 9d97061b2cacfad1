/*
 * Drives the render object directly with hand-made constraints, so scrolling is simulated by
 * calling layout() with successive offsets and no widget is involved. The tests cover the hidden
 * and visible reports, the geometry computed from header and content, and the passing on of a
 * scroll correction. Because the scroll direction comes from comparing an offset with the one
 * before it, the order of layout() calls within a test is part of its meaning.
 */
#include "core/components/sliver_header/render_sliver_dynamic_header.h"

#include <gtest/gtest.h>

#include <vector>

using namespace movra;

namespace {

class FixedBox : public RenderBox
{
public:
    explicit FixedBox(double extent) : extent(extent) {}
    double layoutMainAxisExtent(double) override { return extent; }
    double extent;
};

// Content that asks once for a scroll-offset correction.
class CorrectingSliver : public RenderSliver
{
public:
    // The first call returns nothing but the correction. Later calls report a plain extent of 100,
    // so a test can lay out twice and see both cases.
    SliverGeometry layout(const SliverConstraints&) override
    {
        SliverGeometry geometry;
        if (!corrected) {
            corrected = true;
            geometry.scrollOffsetCorrection = -12.0;
            return geometry;
        }
        geometry.scrollExtent = 100;
        geometry.paintExtent = 100;
        geometry.layoutExtent = 100;
        return geometry;
    }
    bool corrected = false;
};

// Constraints of a sliver that has the whole viewport to itself: the remaining paint extent equals
// the viewport, and the cache reaches 250 beyond it.
SliverConstraints at(double scrollOffset, double viewport = 300)
{
    SliverConstraints constraints;
    constraints.scrollOffset = scrollOffset;
    constraints.remainingPaintExtent = viewport;
    constraints.viewportMainAxisExtent = viewport;
    constraints.crossAxisExtent = 400;
    constraints.remainingCacheExtent = viewport + 250;
    return constraints;
}

// Collects the reports in order. The callback captures this, so a Recorder has to stay in place
// for as long as the render object may call it.
struct Recorder
{
    std::vector<SliverDynamicHeaderState> reports;
    RenderSliverDynamicHeader::StateCallback callback()
    {
        return [this](SliverDynamicHeaderState state) { reports.push_back(state); };
    }
};

} // namespace

TEST(RenderSliverDynamicHeader, ReportsHiddenWhenGoneAndVisibleWhenHalfBack)
{
    using S = SliverDynamicHeaderState;
    // The list is cumulative: it holds each report since the first step, not just those the step
    // itself causes.
    struct Step
    {
        double offset;
        std::vector<S> reportsSoFar;
    } steps[] = {
        {0, {}},
        {79, {}},
        {80, {S::hidden}},
        {200, {S::hidden}}, // further forward: nothing more
        {200, {S::hidden}}, // idle
        {41, {S::hidden}},  // back, but less than half returned
        {39, {S::hidden, S::visible}},
        {10, {S::hidden, S::visible}},
        {100, {S::hidden, S::visible, S::hidden}},
    };
    Recorder recorder;
    RenderSliverDynamicHeader render(recorder.callback());
    render.setHeader(std::make_shared<FixedBox>(80));
    render.setChild(std::make_shared<SliverBoxAdapter>(1000));
    // One render object goes through all steps, as each result depends on the earlier offsets.
    // With a header of 80, offset 41 brings back 39, less than half, while offset 39 brings back
    // 41 and triggers the visible report.
    for (const Step& step : steps) {
        render.layout(at(step.offset));
        EXPECT_EQ(recorder.reports, step.reportsSoFar) << step.offset;
    }
}

TEST(RenderSliverDynamicHeader, AJumpThatLeavesTheOffsetUnchangedNeverReports)
{
    Recorder recorder;
    RenderSliverDynamicHeader render(recorder.callback());
    render.setHeader(std::make_shared<FixedBox>(80));
    render.setChild(std::make_shared<SliverBoxAdapter>(1000));
    render.layout(at(500)); // first layout only remembers the offset
    render.layout(at(500));
    EXPECT_EQ(render.scrollDirection(), ScrollDirection::idle);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_FALSE(render.isHeaderHidden());
}

TEST(RenderSliverDynamicHeader, WithoutHeaderNothingIsReportedAndContentStartsAtZero)
{
    Recorder recorder;
    RenderSliverDynamicHeader render(recorder.callback());
    auto content = std::make_shared<SliverBoxAdapter>(1000);
    render.setChild(content);
    // These offsets pass the 80 at which a header would be hidden and then return, yet must
    // produce no report.
    for (double offset : {0.0, 100.0, 500.0, 20.0}) {
        render.layout(at(offset));
        EXPECT_EQ(content->lastConstraints().scrollOffset, offset);
    }
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(render.childScrollOffset(false), 0);

    RenderSliverDynamicHeader empty(recorder.callback());
    // With neither header nor content, layout() gives a default geometry even at a non-zero
    // offset.
    EXPECT_EQ(empty.layout(at(10)), SliverGeometry());
}

TEST(RenderSliverDynamicHeader, GeometryOfHeaderAndContent)
{
    // Built without a callback, although the later move from 50 to 200 scrolls the header out of
    // view.
    RenderSliverDynamicHeader render({});
    render.setHeader(std::make_shared<FixedBox>(80));
    auto content = std::make_shared<SliverBoxAdapter>(500);
    render.setChild(content);

    const SliverGeometry geometry = render.layout(at(50));
    // 30 of the header are still painted, the content fills the other 270.
    EXPECT_EQ(content->lastConstraints().scrollOffset, 0);
    // 80 - 50 leaves 30 of the header, and 300 - 30 leaves 270 for the content.
    EXPECT_EQ(content->lastConstraints().remainingPaintExtent, 270);
    EXPECT_EQ(geometry.paintExtent, 300);
    EXPECT_EQ(geometry.layoutExtent, 300);
    // Header and content together: 80 + 500.
    EXPECT_EQ(geometry.scrollExtent, 580);
    EXPECT_EQ(geometry.maxPaintExtent, 580);
    EXPECT_EQ(geometry.hitTestExtent, 300);
    EXPECT_TRUE(geometry.visible);
    EXPECT_EQ(render.headerPaintOffset(), QPointF(0, -50));
    EXPECT_EQ(render.childPaintOffset(), QPointF(0, 30));
    EXPECT_EQ(render.childMainAxisPosition(false), 30);
    EXPECT_EQ(render.childMainAxisPosition(true), 0);
    // The full header extent of 80, not the 30 still painted, because this is a scroll distance.
    EXPECT_EQ(render.childScrollOffset(false), 80);
    double hitAt = -1;
    // The position arrives in the content's own coordinates: 100 - 30 = 70.
    EXPECT_TRUE(render.hitTestChildren(100, [&hitAt](double position) {
        hitAt = position;
        return true;
    }));
    EXPECT_EQ(hitAt, 70);

    // Scrolled past the header: the content scrolls by the rest.
    render.layout(at(200));
    // 200 - 80 = 120, since the header uses up the first 80 of the scroll offset.
    EXPECT_EQ(content->lastConstraints().scrollOffset, 120);
    EXPECT_EQ(render.childPaintOffset(), QPointF(0, 0));

    // An upward list paints the header at the far end of the painted area.
    SliverConstraints up = at(0);
    up.axisDirection = AxisDirection::up;
    render.layout(up);
    EXPECT_EQ(render.headerPaintOffset(), QPointF(0, 300 - 80));
    EXPECT_EQ(render.childPaintOffset(), QPointF());

    // Only a header.
    RenderSliverDynamicHeader headerOnly({});
    headerOnly.setHeader(std::make_shared<FixedBox>(80));
    const SliverGeometry alone = headerOnly.layout(at(20));
    EXPECT_EQ(alone.scrollExtent, 80);
    // 80 - 20 = 60 remain painted; the part scrolled off counts as visual overflow.
    EXPECT_EQ(alone.paintExtent, 60);
    EXPECT_TRUE(alone.hasVisualOverflow);
}

TEST(RenderSliverDynamicHeader, PassesTheContentsScrollCorrectionOn)
{
    Recorder recorder;
    RenderSliverDynamicHeader render(recorder.callback());
    render.setHeader(std::make_shared<FixedBox>(80));
    render.setChild(std::make_shared<CorrectingSliver>());
    // A correction makes the rest of this layout void, so the extents stay zero and only the
    // correction is handed up.
    const SliverGeometry corrected = render.layout(at(120));
    EXPECT_EQ(corrected.scrollOffsetCorrection, -12.0);
    EXPECT_EQ(corrected.paintExtent, 0);
    EXPECT_EQ(corrected.layoutExtent, 0);
    EXPECT_FALSE(corrected.visible);
    // Same offset again, now without a correction. At 120 the header of 80 is gone, so the paint
    // extent is the content's 100 alone.
    const SliverGeometry next = render.layout(at(120));
    EXPECT_FALSE(next.scrollOffsetCorrection);
    EXPECT_EQ(next.paintExtent, 100);
}
