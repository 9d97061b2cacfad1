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
class RenderSliverDynamicHeader : public RenderSliver
{
public:
    using StateCallback = std::function<void(SliverDynamicHeaderState)>;

    explicit RenderSliverDynamicHeader(StateCallback onStateChanged);

    // Child slot 0: the header (or none); child slot 1: the content (or none).
    void setHeader(std::shared_ptr<RenderBox> header) { m_header = std::move(header); }
    void setChild(std::shared_ptr<RenderSliver> child) { m_child = std::move(child); }
    const std::shared_ptr<RenderBox>& header() const { return m_header; }
    const std::shared_ptr<RenderSliver>& child() const { return m_child; }
    void setOnStateChanged(StateCallback onStateChanged) { m_onStateChanged = std::move(onStateChanged); }

    SliverGeometry layout(const SliverConstraints& constraints) override;

    double headerExtent() const { return m_header ? m_headerExtent : 0; }
    // Where each child starts in the scroll extent: the content after the header.
    double childScrollOffset(bool isHeader) const { return isHeader ? 0 : headerExtent(); }
    // Where each child starts in this piece's painted area: the content after the visible part
    // of the header.
    double childMainAxisPosition(bool isHeader) const;
    // The content's paint offset and the header's, for the current layout.
    QPointF childPaintOffset() const { return m_childPaintOffset; }
    QPointF headerPaintOffset() const { return m_headerPaintOffset; }
    // A position along the main axis of this piece lands on the content when the content takes
    // hits; `hitContent` gets the position moved into the content.
    bool hitTestChildren(double mainAxisPosition, const std::function<bool(double)>& hitContent) const;

    bool isHeaderHidden() const { return m_headerHidden; }
    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    const SliverGeometry& geometry() const { return m_geometry; }

private:
    void updateScrollDirection(double scrollOffset);
    void updateHeaderState(double scrollOffset);

    std::shared_ptr<RenderBox> m_header;
    std::shared_ptr<RenderSliver> m_child;
    StateCallback m_onStateChanged;
    bool m_headerHidden = false;
    std::optional<double> m_lastScrollOffset;
    ScrollDirection m_scrollDirection = ScrollDirection::idle;
    double m_headerExtent = 0;
    SliverConstraints m_constraints;
    SliverGeometry m_geometry;
    SliverGeometry m_childGeometry;
    QPointF m_childPaintOffset;
    QPointF m_headerPaintOffset;
};

} // namespace movra
