#pragma once

#include "core/components/sliver_header/sliver_protocol.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

enum class SliverDynamicHeaderState { hidden, visible };

// The layout of a header box followed by a content piece. The header scrolls away with the
// content; the state callback hears `hidden` once the header has fully left while scrolling
// forward, and `visible` once at least half of it is back while scrolling back.
class RenderSliverDynamicHeader : public RenderSliver {
public:
    using StateCallback = std::function<void(SliverDynamicHeaderState)>;

    explicit RenderSliverDynamicHeader(StateCallback onStateChanged);

    // Child slot 0: the header (or none); child slot 1: the content (or none).
    void setHeader(std::shared_ptr<RenderBox> header) { header_ = std::move(header); }
    void setChild(std::shared_ptr<RenderSliver> child) { child_ = std::move(child); }
    const std::shared_ptr<RenderBox> &header() const { return header_; }
    const std::shared_ptr<RenderSliver> &child() const { return child_; }
    void setOnStateChanged(StateCallback onStateChanged) { onStateChanged_ = std::move(onStateChanged); }

    SliverGeometry layout(const SliverConstraints &constraints) override;

    double headerExtent() const { return header_ ? headerExtent_ : 0; }
    // Where each child starts in the scroll extent: the content after the header.
    double childScrollOffset(bool isHeader) const { return isHeader ? 0 : headerExtent(); }
    // Where each child starts in this piece's painted area: the content after the visible part
    // of the header.
    double childMainAxisPosition(bool isHeader) const;
    // The content's paint offset and the header's, for the current layout.
    QPointF childPaintOffset() const { return childPaintOffset_; }
    QPointF headerPaintOffset() const { return headerPaintOffset_; }
    // A position along the main axis of this piece lands on the content when the content takes
    // hits; `hitContent` gets the position moved into the content.
    bool hitTestChildren(double mainAxisPosition, const std::function<bool(double)> &hitContent) const;

    bool isHeaderHidden() const { return headerHidden_; }
    ScrollDirection scrollDirection() const { return scrollDirection_; }
    const SliverGeometry &geometry() const { return geometry_; }

private:
    void updateScrollDirection(double scrollOffset);
    void updateHeaderState(double scrollOffset);

    std::shared_ptr<RenderBox> header_;
    std::shared_ptr<RenderSliver> child_;
    StateCallback onStateChanged_;
    bool headerHidden_ = false;
    std::optional<double> lastScrollOffset_;
    ScrollDirection scrollDirection_ = ScrollDirection::idle;
    double headerExtent_ = 0;
    SliverConstraints constraints_;
    SliverGeometry geometry_;
    SliverGeometry childGeometry_;
    QPointF childPaintOffset_;
    QPointF headerPaintOffset_;
};

} // namespace movra
