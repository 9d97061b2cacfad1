#include "core/design/page_layouts/movra_nested_scroll_view.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace movra {

CollapsingHeaderState collapsingHeaderState(double s, double collapsedHeight, double expandedHeight)
{
    const double expanded = std::max(expandedHeight, collapsedHeight);
    const double range = expanded - collapsedHeight;
    CollapsingHeaderState state;
    state.progress = range > 0 ? std::clamp(s / range, 0.0, 1.0) : 1.0;
    state.height = std::clamp(expanded - s, collapsedHeight, expanded);
    state.showsCollapsed = state.progress > 0.5;
    return state;
}

namespace {
int measuredHeight(QWidget* w, int width)
{
    if (w == nullptr) {
        return 0;
    }
    if (w->hasHeightForWidth()) {
        return w->heightForWidth(width);
    }
    if (w->layout() && w->layout()->hasHeightForWidth()) {
        return w->layout()->totalHeightForWidth(width);
    }
    return std::max(w->sizeHint().height(), w->minimumHeight());
}
} // namespace

MovraNestedScrollView::MovraNestedScrollView(QWidget* collapsedHeader, QWidget* expandedHeader, QWidget* body,
                                             QWidget* parent)
    : QWidget(parent), collapsed_(collapsedHeader), expanded_(expandedHeader), body_(body)
{
    setObjectName(QStringLiteral("movra-nested-scroll-view"));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setFocusPolicy(Qt::NoFocus);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* cl = new QVBoxLayout(content_);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    spacer_ = new QWidget(content_);
    cl->addWidget(spacer_);
    bodyBox_ = new QWidget(content_);
    auto* bl = new QVBoxLayout(bodyBox_);
    bl->setContentsMargins(0, 0, 0, 0);
    if (body) {
        bl->addWidget(body);
    }
    cl->addWidget(bodyBox_);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);

    // The pinned header over the scrolling content: the expanded part cut off from below, the
    // collapsed part fading in above it.
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("nested-scroll-header"));
    header_->setAutoFillBackground(false);
    for (QWidget* part : {expandedHeader, collapsedHeader}) {
        if (part) {
            part->setParent(header_);
            part->installEventFilter(this);
            auto* effect = new QGraphicsOpacityEffect(part);
            part->setGraphicsEffect(effect);
        }
    }
    header_->installEventFilter(this);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(200);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        if (collapsed_) {
            static_cast<QGraphicsOpacityEffect*>(collapsed_->graphicsEffect())->setOpacity(t);
            collapsed_->setAttribute(Qt::WA_TransparentForMouseEvents, t < 0.5);
        }
        if (expanded_) {
            static_cast<QGraphicsOpacityEffect*>(expanded_->graphicsEffect())->setOpacity(1 - t);
            expanded_->setAttribute(Qt::WA_TransparentForMouseEvents, t >= 0.5);
        }
    });
    fade_->setStartValue(0.0);
    fade_->setEndValue(0.0);
    if (collapsed_) {
        static_cast<QGraphicsOpacityEffect*>(collapsed_->graphicsEffect())->setOpacity(0);
        collapsed_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    scrollBack_ = new QVariantAnimation(this);
    scrollBack_->setDuration(200);
    scrollBack_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(scrollBack_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(v.toInt()); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    measure();
}

CollapsingHeaderState MovraNestedScrollView::headerState() const
{
    return collapsingHeaderState(scroll_->verticalScrollBar()->value(), collapsedHeight_, expandedHeight_);
}

void MovraNestedScrollView::expand()
{
    scrollBack_->stop();
    scrollBack_->setStartValue(scroll_->verticalScrollBar()->value());
    scrollBack_->setEndValue(0);
    scrollBack_->start();
}

void MovraNestedScrollView::resizeEvent(QResizeEvent*)
{
    scroll_->setGeometry(rect());
    measure();
}

void MovraNestedScrollView::measure()
{
    if (width() <= 0) {
        return; // 40 and 200 until there is a width to measure at
    }
    collapsedHeight_ = measuredHeight(collapsed_, width());
    expandedHeight_ = std::max(measuredHeight(expanded_, width()), collapsedHeight_);
    spacer_->setFixedHeight(expandedHeight_);
    // The body fills what the pinned slim header leaves of the view.
    bodyBox_->setFixedHeight(std::max(0, height() - collapsedHeight_));
    place();
}

void MovraNestedScrollView::place()
{
    const CollapsingHeaderState state = headerState();
    header_->setGeometry(0, 0, width(), int(state.height));
    if (expanded_) {
        expanded_->setGeometry(0, 0, width(), expandedHeight_);
    }
    if (collapsed_) {
        collapsed_->setGeometry(0, 0, width(), collapsedHeight_);
    }
    header_->raise();
    if (state.showsCollapsed != showingCollapsed_) {
        showingCollapsed_ = state.showsCollapsed;
        const double from = fade_->currentValue().isValid() ? fade_->currentValue().toDouble() : 0.0;
        fade_->stop();
        fade_->setStartValue(from);
        fade_->setEndValue(showingCollapsed_ ? 1.0 : 0.0);
        fade_->start();
    }
}

bool MovraNestedScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == collapsed_ || watched == expanded_) && event->type() == QEvent::LayoutRequest) {
        measure();
    } else if (watched == collapsed_ && event->type() == QEvent::MouseButtonPress && showingCollapsed_) {
        expand();
        return true;
    } else if (watched == header_ && event->type() == QEvent::Wheel) {
        // Scrolling over the header scrolls the page.
        QApplication::sendEvent(scroll_->verticalScrollBar(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace movra
