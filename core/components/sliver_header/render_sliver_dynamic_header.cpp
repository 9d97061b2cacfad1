/*
 * Lays out a header box and a content piece as one stretch of a scrolling list and decides when
 * the header counts as hidden or visible. A pass first compares the scroll offset with that of the
 * pass before to get a direction, then measures the header, gives the content what the header
 * leaves over, and adds both into one geometry. Constraints and extents of the last pass stay in
 * members, so the position and hit-test queries answer for that pass and need a layout before
 * them.
 */
#include "core/components/sliver_header/render_sliver_dynamic_header.h"

#include <algorithm>

namespace movra {

RenderSliverDynamicHeader::RenderSliverDynamicHeader(StateCallback onStateChanged)
    : m_onStateChanged(std::move(onStateChanged))
{
}

void RenderSliverDynamicHeader::updateScrollDirection(double scrollOffset)
{
    // The first pass has nothing to compare with, so the direction stays idle and no state change
    // can come from it. A pass at an unchanged offset, as after a resize, gives idle too.
    if (m_lastScrollOffset) {
        if (scrollOffset > *m_lastScrollOffset) {
            m_scrollDirection = ScrollDirection::forward;
        } else if (scrollOffset < *m_lastScrollOffset) {
            m_scrollDirection = ScrollDirection::reverse;
        } else {
            m_scrollDirection = ScrollDirection::idle;
        }
    }
    m_lastScrollOffset = scrollOffset;
}

SliverGeometry RenderSliverDynamicHeader::layout(const SliverConstraints& constraints)
{
    m_constraints = constraints;
    updateScrollDirection(constraints.scrollOffset);
    // Cleared up front because two of the returns below leave early and would otherwise keep the
    // offsets of the pass before.
    m_childPaintOffset = QPointF();
    m_headerPaintOffset = QPointF();
    if (!m_header && !m_child) {
        m_geometry = SliverGeometry();
        return m_geometry;
    }

    m_headerExtent = m_header ? std::max(m_header->layoutMainAxisExtent(constraints.crossAxisExtent), 0.0) : 0.0;
    const double h = m_headerExtent;
    const double p = calculatePaintOffset(constraints, 0, h);
    const double c = calculateCacheOffset(constraints, 0, h);

    SliverGeometry geometry;
    if (!m_child) {
        geometry.scrollExtent = h;
        geometry.paintExtent = p;
        geometry.layoutExtent = p;
        geometry.hitTestExtent = p;
        geometry.maxPaintExtent = h;
        geometry.cacheExtent = c;
        geometry.hasVisualOverflow = h > constraints.remainingPaintExtent || constraints.scrollOffset > 0;
        geometry.visible = p > 0;
    } else {
        // The content is laid out as if the list began after the header. With a header of 100,
        // offset 30 and 500 to paint in, the header paints 70, so the content gets offset 0 and
        // 430 to paint in. At offset 150 the header paints 0 and the content gets offset 50.
        SliverConstraints inner = constraints;
        inner.scrollOffset = std::max(0.0, constraints.scrollOffset - h);
        inner.cacheOrigin = std::min(0.0, constraints.cacheOrigin + h);
        inner.remainingPaintExtent = constraints.remainingPaintExtent - p;
        inner.remainingCacheExtent = constraints.remainingCacheExtent - c;
        m_childGeometry = m_child->layout(inner);
        if (m_childGeometry.scrollOffsetCorrection) {
            // The content must be laid out again from a corrected offset: pass it on and paint
            // nothing in this pass.
            m_geometry = SliverGeometry();
            m_geometry.scrollOffsetCorrection = m_childGeometry.scrollOffsetCorrection;
            return m_geometry;
        }
        const SliverGeometry& cg = m_childGeometry;
        // Paint is capped by the room left in the viewport and layout by paint. The scroll extent
        // below is a plain sum, as it counts the whole length and not the visible part.
        geometry.paintExtent =
            std::min(p + std::max(cg.paintExtent, cg.layoutExtent), constraints.remainingPaintExtent);
        geometry.layoutExtent = std::min(p + cg.layoutExtent, geometry.paintExtent);
        geometry.cacheExtent = std::min(c + cg.cacheExtent, constraints.remainingCacheExtent);
        geometry.hitTestExtent = std::max(p + cg.paintExtent, p + cg.hitTestExtent);
        geometry.scrollExtent = cg.scrollExtent + h;
        geometry.maxPaintExtent = cg.maxPaintExtent + h;
        geometry.hasVisualOverflow = cg.hasVisualOverflow;
        geometry.visible = geometry.paintExtent > 0;
        switch (constraints.effectiveAxisDirection()) {
        case AxisDirection::down: m_childPaintOffset = QPointF(0, p); break;
        case AxisDirection::right: m_childPaintOffset = QPointF(p, 0); break;
        case AxisDirection::up:
        case AxisDirection::left: m_childPaintOffset = QPointF(); break;
        }
    }
    m_geometry = geometry;

    if (m_header) {
        const double so = constraints.scrollOffset;
        switch (constraints.effectiveAxisDirection()) {
        // A header of 100 at offset 30 is painted from -30 to 70, which is just where the content
        // was placed above.
        case AxisDirection::down: m_headerPaintOffset = QPointF(0, -so); break;
        case AxisDirection::right: m_headerPaintOffset = QPointF(-so, 0); break;
        case AxisDirection::up: m_headerPaintOffset = QPointF(0, m_geometry.paintExtent - h); break;
        case AxisDirection::left: m_headerPaintOffset = QPointF(m_geometry.paintExtent - h, 0); break;
        }
        updateHeaderState(so);
    }
    return m_geometry;
}

void RenderSliverDynamicHeader::updateHeaderState(double scrollOffset)
{
    const double h = m_headerExtent;
    // Hiding and showing have different limits, so small moves back and forth don't flip the
    // state. A header of 100 hides at offset 100 and returns below 50; in between the last state
    // stands. The flag changes before the callback runs, which therefore finds isHeaderHidden() up
    // to date.
    if (m_scrollDirection == ScrollDirection::forward && !m_headerHidden) {
        if (scrollOffset >= h) {
            m_headerHidden = true;
            if (m_onStateChanged) {
                m_onStateChanged(SliverDynamicHeaderState::hidden);
            }
        }
    } else if (m_scrollDirection == ScrollDirection::reverse && m_headerHidden) {
        if (scrollOffset < h / 2) {
            m_headerHidden = false;
            if (m_onStateChanged) {
                m_onStateChanged(SliverDynamicHeaderState::visible);
            }
        }
    }
}

double RenderSliverDynamicHeader::childMainAxisPosition(bool isHeader) const
{
    if (isHeader) {
        return 0;
    }
    return calculatePaintOffset(m_constraints, 0, headerExtent());
}

bool RenderSliverDynamicHeader::hitTestChildren(double mainAxisPosition,
                                                const std::function<bool(double)>& hitContent) const
{
    if (!m_child || m_childGeometry.hitTestExtent <= 0 || !hitContent) {
        return false;
    }
    // With 70 of the header visible, position 100 on this piece becomes 30 in the content.
    return hitContent(mainAxisPosition - childMainAxisPosition(false));
}

} // namespace movra
