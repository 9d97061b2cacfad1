#pragma once

#include "core/components/sliver_header/render_sliver_dynamic_header.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;
class QVBoxLayout;

namespace movra {

// A header over its content inside a vertically scrolling area. As the area scrolls, the
// header's layout object is laid out from where this element stands in the viewport, and its
// state changes come out as `stateChanged` (and through the callback): `hidden` once the header
// has scrolled out, `visible` once half of it is back.
class SliverDynamicHeader : public QWidget
{
    Q_OBJECT
public:
    SliverDynamicHeader(QWidget* header, QWidget* child,
                        std::function<void(SliverDynamicHeaderState)> onStateChanged = {}, QWidget* parent = nullptr);

    QWidget* header() const { return m_header; }
    QWidget* child() const { return m_child; }
    // Replaces the header (null: none).
    void setHeader(QWidget* header);
    void setOnStateChanged(std::function<void(SliverDynamicHeaderState)> onStateChanged);
    const RenderSliverDynamicHeader& renderObject() const { return m_render; }

    // Lays out again from the current scroll position.
    void relayoutFromScrollPosition();

signals:
    void stateChanged(movra::SliverDynamicHeaderState state);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void attachToScrollArea();

    QVBoxLayout* m_layout;
    QPointer<QWidget> m_header;
    QWidget* m_child;
    std::function<void(SliverDynamicHeaderState)> m_onStateChanged;
    RenderSliverDynamicHeader m_render;
    std::shared_ptr<SliverBoxAdapter> m_content;
    QPointer<QAbstractScrollArea> m_area;
};

} // namespace movra
