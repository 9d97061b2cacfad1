#include "core/components/sliver_header/sliver_dynamic_header.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

// The header widget as a box of the layout: the height the widget layout gave it (before it is
// laid out, the height it asks for at the given width).
class WidgetBox : public RenderBox {
public:
    explicit WidgetBox(QWidget *widget) : widget_(widget) {}
    double layoutMainAxisExtent(double crossAxisExtent) override {
        if (!widget_) {
            return 0;
        }
        if (widget_->isVisible()) {
            return widget_->height();
        }
        return widget_->hasHeightForWidth() ? widget_->heightForWidth(int(crossAxisExtent))
                                            : std::max(widget_->sizeHint().height(), 0);
    }

private:
    QPointer<QWidget> widget_;
};

constexpr double kCacheExtent = 250;

} // namespace

SliverDynamicHeader::SliverDynamicHeader(QWidget *header, QWidget *child,
                                         std::function<void(SliverDynamicHeaderState)> onStateChanged,
                                         QWidget *parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), child_(child), onStateChanged_(std::move(onStateChanged)),
      render_([this](SliverDynamicHeaderState state) {
          if (onStateChanged_) {
              onStateChanged_(state);
          }
          emit stateChanged(state);
      }),
      content_(std::make_shared<SliverBoxAdapter>(0)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    if (child_) {
        layout_->addWidget(child_);
        render_.setChild(content_);
    }
    setHeader(header);
}

void SliverDynamicHeader::setHeader(QWidget *header) {
    if (header_ == header) {
        return;
    }
    delete header_;
    header_ = header;
    if (header_) {
        layout_->insertWidget(0, header_);
        render_.setHeader(std::make_shared<WidgetBox>(header_));
    } else {
        render_.setHeader(nullptr);
    }
}

void SliverDynamicHeader::setOnStateChanged(std::function<void(SliverDynamicHeaderState)> onStateChanged) {
    onStateChanged_ = std::move(onStateChanged);
}

void SliverDynamicHeader::attachToScrollArea() {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            if (area_ == area) {
                return;
            }
            area_ = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &SliverDynamicHeader::relayoutFromScrollPosition);
            return;
        }
    }
}

void SliverDynamicHeader::relayoutFromScrollPosition() {
    if (!area_) {
        return;
    }
    QWidget *viewport = area_->viewport();
    const double top = mapTo(viewport, QPoint(0, 0)).y();
    SliverConstraints constraints;
    constraints.axisDirection = AxisDirection::down;
    constraints.scrollOffset = std::max(0.0, -top);
    constraints.remainingPaintExtent = std::max(0.0, viewport->height() - std::max(top, 0.0));
    constraints.crossAxisExtent = width();
    constraints.viewportMainAxisExtent = viewport->height();
    constraints.cacheOrigin = -std::min(constraints.scrollOffset, kCacheExtent);
    constraints.remainingCacheExtent = constraints.remainingPaintExtent + kCacheExtent - constraints.cacheOrigin;
    content_->setExtent(child_ ? child_->height() : 0);
    render_.layout(constraints);
}

void SliverDynamicHeader::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    attachToScrollArea();
    relayoutFromScrollPosition();
}

void SliverDynamicHeader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayoutFromScrollPosition();
}

} // namespace movra
