/*
 * Drives the header's layout object from real widgets. The box layout places header and content on
 * screen; the layout object runs beside it on constraints worked out from the viewport, and only
 * the state changes it reports are used here, not the geometry it returns. Showing the widget
 * finds the surrounding scroll area and connects to its scroll bar, after which scrolling, showing
 * and resizing each lead to a new pass.
 */
#include "core/components/sliver_header/sliver_dynamic_header.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

// The header widget as a box of the layout: the height the widget layout gave it (before it is
// laid out, the height it asks for at the given width).
class WidgetBox : public RenderBox
{
public:
    explicit WidgetBox(QWidget* widget) : m_widget(widget) {}
    double layoutMainAxisExtent(double crossAxisExtent) override
    {
        // The pointer clears itself when the widget is deleted elsewhere, and the header then
        // counts as 0 high.
        if (!m_widget) {
            return 0;
        }
        if (m_widget->isVisible()) {
            return m_widget->height();
        }
        return m_widget->hasHeightForWidth() ? m_widget->heightForWidth(int(crossAxisExtent))
                                             : std::max(m_widget->sizeHint().height(), 0);
    }

private:
    QPointer<QWidget> m_widget;
};

constexpr double kCacheExtent = 250;

} // namespace

SliverDynamicHeader::SliverDynamicHeader(QWidget* header, QWidget* child,
                                         std::function<void(SliverDynamicHeaderState)> onStateChanged, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_child(child)
    , m_onStateChanged(std::move(onStateChanged))
    , m_render([this](SliverDynamicHeaderState state) {
        if (m_onStateChanged) {
            m_onStateChanged(state);
        }
        emit stateChanged(state);
    })
    , m_content(std::make_shared<SliverBoxAdapter>(0))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (m_child) {
        m_layout->addWidget(m_child);
        m_render.setChild(m_content);
    }
    setHeader(header);
}

void SliverDynamicHeader::setHeader(QWidget* header)
{
    if (m_header == header) {
        return;
    }
    // Adding the header to the layout made this widget its parent, so the old header is deleted
    // here and callers must not use it afterwards.
    delete m_header;
    m_header = header;
    if (m_header) {
        m_layout->insertWidget(0, m_header);
        m_render.setHeader(std::make_shared<WidgetBox>(m_header));
    } else {
        m_render.setHeader(nullptr);
    }
}

void SliverDynamicHeader::setOnStateChanged(std::function<void(SliverDynamicHeaderState)> onStateChanged)
{
    m_onStateChanged = std::move(onStateChanged);
}

void SliverDynamicHeader::attachToScrollArea()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            // When shown again in the same area it must not connect twice: a second pass for the
            // same scroll step would see an unchanged offset and turn the direction to idle.
            if (m_area == area) {
                return;
            }
            m_area = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &SliverDynamicHeader::relayoutFromScrollPosition);
            return;
        }
    }
}

void SliverDynamicHeader::relayoutFromScrollPosition()
{
    if (!m_area) {
        return;
    }
    QWidget* viewport = m_area->viewport();
    const double top = mapTo(viewport, QPoint(0, 0)).y();
    SliverConstraints constraints;
    constraints.axisDirection = AxisDirection::down;
    // `top` is negative once the start of this widget has left the viewport. In a viewport of 600,
    // a top of -120 gives offset 120 and 600 to paint in; a top of 200 gives offset 0 and 400.
    constraints.scrollOffset = std::max(0.0, -top);
    constraints.remainingPaintExtent = std::max(0.0, viewport->height() - std::max(top, 0.0));
    constraints.crossAxisExtent = width();
    constraints.viewportMainAxisExtent = viewport->height();
    // At offset 120 only 120 lies before the viewport, so the cache starts at -120 and its extent
    // is 600 + 250 + 120 = 970.
    constraints.cacheOrigin = -std::min(constraints.scrollOffset, kCacheExtent);
    constraints.remainingCacheExtent = constraints.remainingPaintExtent + kCacheExtent - constraints.cacheOrigin;
    // The content's height can change between passes, so the adapter gets the current one each
    // time.
    m_content->setExtent(m_child ? m_child->height() : 0);
    m_render.layout(constraints);
}

void SliverDynamicHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done on showing, since the widget may be put into a scroll area only after its construction.
    attachToScrollArea();
    relayoutFromScrollPosition();
}

void SliverDynamicHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayoutFromScrollPosition();
}

} // namespace movra
