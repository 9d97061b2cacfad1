#include "core/components/sliver_header/render_sliver_dynamic_header.h"

#include <algorithm>

namespace movra {

RenderSliverDynamicHeader::RenderSliverDynamicHeader(StateCallback onStateChanged)
    : onStateChanged_(std::move(onStateChanged)) {}

void RenderSliverDynamicHeader::updateScrollDirection(double scrollOffset) {
    if (lastScrollOffset_) {
        if (scrollOffset > *lastScrollOffset_) {
            scrollDirection_ = ScrollDirection::forward;
        } else if (scrollOffset < *lastScrollOffset_) {
            scrollDirection_ = ScrollDirection::reverse;
        } else {
            scrollDirection_ = ScrollDirection::idle;
        }
    }
    lastScrollOffset_ = scrollOffset;
}

SliverGeometry RenderSliverDynamicHeader::layout(const SliverConstraints &constraints) {
    constraints_ = constraints;
    updateScrollDirection(constraints.scrollOffset);
    childPaintOffset_ = QPointF();
    headerPaintOffset_ = QPointF();
    if (!header_ && !child_) {
        geometry_ = SliverGeometry();
        return geometry_;
    }

    headerExtent_ = header_ ? std::max(header_->layoutMainAxisExtent(constraints.crossAxisExtent), 0.0) : 0.0;
    const double h = headerExtent_;
    const double p = calculatePaintOffset(constraints, 0, h);
    const double c = calculateCacheOffset(constraints, 0, h);

    SliverGeometry geometry;
    if (!child_) {
        geometry.scrollExtent = h;
        geometry.paintExtent = p;
        geometry.layoutExtent = p;
        geometry.hitTestExtent = p;
        geometry.maxPaintExtent = h;
        geometry.cacheExtent = c;
        geometry.hasVisualOverflow = h > constraints.remainingPaintExtent || constraints.scrollOffset > 0;
        geometry.visible = p > 0;
    } else {
        SliverConstraints inner = constraints;
        inner.scrollOffset = std::max(0.0, constraints.scrollOffset - h);
        inner.cacheOrigin = std::min(0.0, constraints.cacheOrigin + h);
        inner.remainingPaintExtent = constraints.remainingPaintExtent - p;
        inner.remainingCacheExtent = constraints.remainingCacheExtent - c;
        childGeometry_ = child_->layout(inner);
        if (childGeometry_.scrollOffsetCorrection) {
            // The content must be laid out again from a corrected offset: pass it on and paint
            // nothing in this pass.
            geometry_ = SliverGeometry();
            geometry_.scrollOffsetCorrection = childGeometry_.scrollOffsetCorrection;
            return geometry_;
        }
        const SliverGeometry &cg = childGeometry_;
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
        case AxisDirection::down: childPaintOffset_ = QPointF(0, p); break;
        case AxisDirection::right: childPaintOffset_ = QPointF(p, 0); break;
        case AxisDirection::up:
        case AxisDirection::left: childPaintOffset_ = QPointF(); break;
        }
    }
    geometry_ = geometry;

    if (header_) {
        const double so = constraints.scrollOffset;
        switch (constraints.effectiveAxisDirection()) {
        case AxisDirection::down: headerPaintOffset_ = QPointF(0, -so); break;
        case AxisDirection::right: headerPaintOffset_ = QPointF(-so, 0); break;
        case AxisDirection::up: headerPaintOffset_ = QPointF(0, geometry_.paintExtent - h); break;
        case AxisDirection::left: headerPaintOffset_ = QPointF(geometry_.paintExtent - h, 0); break;
        }
        updateHeaderState(so);
    }
    return geometry_;
}

void RenderSliverDynamicHeader::updateHeaderState(double scrollOffset) {
    const double h = headerExtent_;
    if (scrollDirection_ == ScrollDirection::forward && !headerHidden_) {
        if (scrollOffset >= h) {
            headerHidden_ = true;
            if (onStateChanged_) {
                onStateChanged_(SliverDynamicHeaderState::hidden);
            }
        }
    } else if (scrollDirection_ == ScrollDirection::reverse && headerHidden_) {
        if (scrollOffset < h / 2) {
            headerHidden_ = false;
            if (onStateChanged_) {
                onStateChanged_(SliverDynamicHeaderState::visible);
            }
        }
    }
}

double RenderSliverDynamicHeader::childMainAxisPosition(bool isHeader) const {
    if (isHeader) {
        return 0;
    }
    return calculatePaintOffset(constraints_, 0, headerExtent());
}

bool RenderSliverDynamicHeader::hitTestChildren(double mainAxisPosition,
                                                const std::function<bool(double)> &hitContent) const {
    if (!child_ || childGeometry_.hitTestExtent <= 0 || !hitContent) {
        return false;
    }
    return hitContent(mainAxisPosition - childMainAxisPosition(false));
}

} // namespace movra
