/*
 * Keeps one page in which a summary header shrinks into a slim one while a body scrolls up beneath
 * it. The header lies over a scroll area whose content is a spacer followed by the body box, and
 * the vertical scroll bar's value is the one source of the folding state. Each change of that
 * value leads to place(), which derives the header's height from it and cross-fades the two header
 * parts. measure() sets the heights that this relies on and must run again whenever the width or a
 * part's layout changes. Wheel input reaches the hidden scroll bar through eventFilter().
 */
#include "core/design/page_layouts/movra_nested_scroll_view.h"

#include "core/design/focus/screen_order.h"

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
#include <cstdlib>

namespace movra {

// With 40 and 200 the range is 160, so an offset of 100 gives progress 0.625, height 100 and the
// collapsed part showing; at 80 progress is exactly 0.5 and the expanded part still shows.
CollapsingHeaderState collapsingHeaderState(double s, double collapsedHeight, double expandedHeight)
{
    // Raising the expanded height to at least the collapsed one keeps the bounds of the clamp for
    // the height in order, which std::clamp requires.
    const double expanded = std::max(expandedHeight, collapsedHeight);
    const double range = expanded - collapsedHeight;
    CollapsingHeaderState state;
    state.progress = range > 0 ? std::clamp(s / range, 0.0, 1.0) : 1.0;
    state.height = std::clamp(expanded - s, collapsedHeight, expanded);
    state.showsCollapsed = state.progress > 0.5;
    return state;
}

namespace {
// Prefers a height computed for the given width, so that wrapped text is counted with its real
// number of lines; the size hint serves only when neither the widget nor its layout depends on
// width. A missing part counts as 0.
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
    : QWidget(parent)
    , m_collapsed(collapsedHeader)
    , m_expanded(expandedHeader)
    , m_body(body)
{
    setObjectName(QStringLiteral("movra-nested-scroll-view"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* cl = new QVBoxLayout(m_content);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    m_spacer = new QWidget(m_content);
    cl->addWidget(m_spacer);
    m_bodyBox = new QWidget(m_content);
    auto* bl = new QVBoxLayout(m_bodyBox);
    bl->setContentsMargins(0, 0, 0, 0);
    if (body) {
        bl->addWidget(body);
    }
    cl->addWidget(m_bodyBox);
    m_scroll->setWidget(m_content);
    // Set again because QScrollArea::setWidget() turns the background fill on.
    m_content->setAutoFillBackground(false);

    // The pinned header over the scrolling content: the expanded part cut off from below, the
    // collapsed part fading in above it.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("nested-scroll-header"));
    m_header->setAutoFillBackground(false);
    // The collapsed part comes second and so is stacked above the expanded one. The fade casts
    // each part's graphics effect to the opacity effect installed here, so nothing else may
    // replace that effect.
    for (QWidget* part : {expandedHeader, collapsedHeader}) {
        if (part) {
            part->setParent(m_header);
            part->installEventFilter(this);
            auto* effect = new QGraphicsOpacityEffect(part);
            part->setGraphicsEffect(effect);
        }
    }
    m_header->installEventFilter(this);
    // It stands over the scrolling content, yet reads before it.
    setScreenOrderRank(m_header, -1);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(200);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        if (m_collapsed) {
            static_cast<QGraphicsOpacityEffect*>(m_collapsed->graphicsEffect())->setOpacity(t);
            // Mouse input changes hands at the middle of the fade, so the part that is nearly
            // invisible does not take clicks meant for the other.
            m_collapsed->setAttribute(Qt::WA_TransparentForMouseEvents, t < 0.5);
        }
        if (m_expanded) {
            static_cast<QGraphicsOpacityEffect*>(m_expanded->graphicsEffect())->setOpacity(1 - t);
            m_expanded->setAttribute(Qt::WA_TransparentForMouseEvents, t >= 0.5);
        }
    });
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(0.0);
    if (m_collapsed) {
        static_cast<QGraphicsOpacityEffect*>(m_collapsed->graphicsEffect())->setOpacity(0);
        m_collapsed->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    m_scrollBack = new QVariantAnimation(this);
    m_scrollBack->setDuration(200);
    m_scrollBack->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_scrollBack, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_scroll->verticalScrollBar()->setValue(v.toInt()); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    measure();
}

MovraNestedScrollView::~MovraNestedScrollView()
{
    // The base destructor no longer reaches this class's hideEvent(), so the filter is taken off
    // here; qApp is null if the application object is already gone.
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

// While shown, the wheel over the body folds the summary before the body's own lists scroll:
// the application's filter sees the event before the list under the pointer takes it.
void MovraNestedScrollView::showEvent(QShowEvent* event)
{
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void MovraNestedScrollView::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool MovraNestedScrollView::foldsFirst(QObject* watched, const QWheelEvent& wheel) const
{
    // Some touchpads report only pixel deltas, hence the fallback when the angle is null.
    const QPoint delta = wheel.angleDelta().isNull() ? wheel.pixelDelta() : wheel.angleDelta();
    // Only a wheel turned to scroll down, and only while the summary is not yet folded.
    if (delta.y() >= 0 || std::abs(delta.x()) > std::abs(delta.y()) || !isVisible()) {
        return false;
    }
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (bar->value() >= bar->maximum()) {
        return false;
    }
    // The application's filter also sees objects that are not widgets, such as windows; for these
    // the cast gives null and the event goes its normal way.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && (widget == m_bodyBox || m_bodyBox->isAncestorOf(widget));
}

CollapsingHeaderState MovraNestedScrollView::headerState() const
{
    return collapsingHeaderState(m_scroll->verticalScrollBar()->value(), m_collapsedHeight, m_expandedHeight);
}

void MovraNestedScrollView::expand()
{
    // Stopping first lets a second call start over from the offset reached so far instead of
    // jumping.
    m_scrollBack->stop();
    m_scrollBack->setStartValue(m_scroll->verticalScrollBar()->value());
    m_scrollBack->setEndValue(0);
    m_scrollBack->start();
}

void MovraNestedScrollView::resizeEvent(QResizeEvent*)
{
    m_scroll->setGeometry(rect());
    measure();
}

// Makes the scroll range equal the distance the header can shrink. In a view 600 high with parts
// of 40 and 200, the content is 200 + 560 = 760, so the bar runs from 0 to 160: the header reaches
// 40 just as scrolling ends, with the body directly below it.
void MovraNestedScrollView::measure()
{
    if (width() <= 0) {
        return; // 40 and 200 until there is a width to measure at
    }
    m_collapsedHeight = measuredHeight(m_collapsed, width());
    // The expanded height is never stored smaller than the collapsed one, so the scroll range
    // cannot become negative.
    m_expandedHeight = std::max(measuredHeight(m_expanded, width()), m_collapsedHeight);
    m_spacer->setFixedHeight(m_expandedHeight);
    // The body fills what the pinned slim header leaves of the view.
    m_bodyBox->setFixedHeight(std::max(0, height() - m_collapsedHeight));
    place();
}

void MovraNestedScrollView::place()
{
    const CollapsingHeaderState state = headerState();
    m_header->setGeometry(0, 0, width(), int(state.height));
    if (m_expanded) {
        // The part keeps its full height while the header around it shrinks, so it is clipped at
        // the bottom rather than laid out anew on each scroll step.
        m_expanded->setGeometry(0, 0, width(), m_expandedHeight);
    }
    if (m_collapsed) {
        m_collapsed->setGeometry(0, 0, width(), m_collapsedHeight);
    }
    m_header->raise();
    if (state.showsCollapsed != m_showingCollapsed) {
        m_showingCollapsed = state.showsCollapsed;
        // Read before the animation is changed, so a fade reversed halfway goes on from the
        // opacity on screen: turned back at 0.6, it runs from 0.6 to 0.
        const double from = m_fade->currentValue().isValid() ? m_fade->currentValue().toDouble() : 0.0;
        m_fade->stop();
        m_fade->setStartValue(from);
        m_fade->setEndValue(m_showingCollapsed ? 1.0 : 0.0);
        m_fade->start();
    }
}

bool MovraNestedScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // sendEvent() passes the event through the application's filter once more, now with the scroll
    // bar as its target; the bar is left out here so that it can handle the event itself.
    if (event->type() == QEvent::Wheel && watched != m_scroll->verticalScrollBar() &&
        foldsFirst(watched, *static_cast<QWheelEvent*>(event))) {
        QApplication::sendEvent(m_scroll->verticalScrollBar(), event);
        return true;
    }
    // A part is measured again when its layout changes, and when it shows: a page shown for the
    // first time is resized while its parts' contents are still hidden, and so measured empty.
    if ((watched == m_collapsed || watched == m_expanded) &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
        // While the view is shown, the same event can arrive both through the application's filter
        // and through the part's own. Measuring twice is harmless, as unchanged sizes give the
        // same result.
        measure();
    } else if (watched == m_collapsed && event->type() == QEvent::MouseButtonPress && m_showingCollapsed) {
        // A child of the slim header that accepts the press keeps it; only a press that reaches
        // the header part itself expands the summary.
        expand();
        return true;
    } else if (watched == m_header && event->type() == QEvent::Wheel) {
        // Scrolling over the header scrolls the page.
        QApplication::sendEvent(m_scroll->verticalScrollBar(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace movra
