/*
 * Exchanges widgets in layouts, sizes children to the width at hand and paints field borders. The
 * item row works in two steps: planResponsiveItems turns a width into a number of items and an
 * item width, and rebuild turns that plan into widgets. A resize keeps the row while the plan
 * stays equal, and a new count first tries to reuse the items already shown. Replaced widgets are
 * hidden at once but deleted later, so the pointers to them are reset in the same step.
 */
#include "core/design/layout/layout_utilities.h"

#include <QScrollBar>

#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/theme/movra_theme_data.h"
#include "core/design/theme/toolkit_theme.h"

#include <QLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <cmath>

namespace movra {

void discardLater(QWidget* widget)
{
    if (widget == nullptr) {
        return;
    }
    widget->hide();
    // Out of the tree, it has no parent left to repaint when it goes.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// `current` is a reference and ends up naming `next`, so the caller's pointer does not keep the
// discarded widget. A null `next` just empties the place; otherwise `host` must have a layout, and
// adding to it makes `host` the parent.
void replaceContent(QWidget* host, QWidget*& current, QWidget* next)
{
    if (current) {
        current->hide();
        current->setParent(nullptr);
        current->deleteLater();
    }
    current = next;
    if (next) {
        host->layout()->addWidget(next);
        if (host->isVisible()) {
            next->show();
        }
    }
}

// A QPointer reads as null once its widget is gone, so content deleted elsewhere skips the
// removal. The plain pointer `shown` carries the value into the other overload and the result back
// out.
void replaceContent(QWidget* host, QPointer<QWidget>& current, QWidget* next)
{
    QWidget* shown = current.data();
    replaceContent(host, shown, next);
    current = shown;
}

// Half of 1000 with the limits 200 and 400 is 500, cut to 400. With the limits 300 and 200 the
// upper one is lifted to 300, and so is the result.
double fractionallyConstrainedWidth(double parentWidth, double widthFactor, double minWidth, double maxWidth)
{
    const double w = widthFactor * parentWidth;
    // An empty range (min above max) keeps the minimum instead of failing.
    return qMax(minWidth, qMin(w, qMax(minWidth, maxWidth)));
}

// The child must not be null and becomes owned by the box. No layout is installed; resizeEvent
// sets the child's geometry.
FractionallyConstraintedBox::FractionallyConstraintedBox(QWidget* child, double widthFactor, double minWidth,
                                                         double maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_factor(widthFactor)
    , m_min(minWidth)
    , m_max(maxWidth)
{
    m_child->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FractionallyConstraintedBox::sizeHint() const
{
    return {static_cast<int>(m_min), m_child->sizeHint().height()};
}

// A minimum width of 0 lets a parent layout squeeze the box below m_min. The child still gets at
// least m_min and is cut off at the box's edge.
QSize FractionallyConstraintedBox::minimumSizeHint() const
{
    return {0, m_child->minimumSizeHint().height()};
}

void FractionallyConstraintedBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = static_cast<int>(std::round(fractionallyConstrainedWidth(width(), m_factor, m_min, m_max)));
    // A child whose height depends on its width is asked with the width it really gets, not the
    // box's. It fills at least the box's height; a taller one reaches past the lower edge.
    const int h = m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : height();
    m_child->setGeometry(0, 0, w, qMax(h, height()));
}

// Each item counts with its 24 pixel gap. For items of 200 in a width of 800, 752 are available
// and 752 / 224 rounds down to 3, so 5 items give 3 shown and 2 hidden. In a width of 200 only 152
// are available: one item is still shown, narrowed to 152 when it is the only one, or to 128 when
// others are hidden.
ResponsiveItemsPlan planResponsiveItems(double maxWidth, double itemWidth, int itemCount)
{
    ResponsiveItemsPlan plan;
    if (itemCount <= 0) {
        return plan;
    }
    const double available = maxWidth - 48;
    const int fit = qMax(1, static_cast<int>(std::floor(available / (itemWidth + 24))));
    plan.shown = qMin(fit, itemCount);
    plan.hidden = itemCount - plan.shown;
    plan.itemWidth = itemWidth;
    if (available < itemWidth + 24) {
        plan.itemWidth = plan.hidden > 0 ? available - 24 : available;
    }
    // A width below the reserved pixels would make the item width negative.
    plan.itemWidth = qMax(0.0, plan.itemWidth);
    return plan;
}


ResponsiveItemsList::ResponsiveItemsList(int itemCount, ItemBuilder itemBuilder, double itemWidth,
                                         Qt::Alignment mainAxisAlignment, QWidget* parent)
    : QWidget(parent)
    , m_count(itemCount)
    , m_builder(std::move(itemBuilder))
    , m_itemWidth(itemWidth)
    , m_alignment(mainAxisAlignment)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Built at once for a width that shows every item, the usual case: the list is measured
    // with its items from the start instead of once empty and again when its width arrives.
    // A width too narrow for them plans anew when it comes.
    if (m_count > 0) {
        // This reverses the planner's sum: 3 items of 200 give 721, of which 673 are available,
        // and 673 / 224 rounds down to 3. The extra pixel keeps a fractional item width from
        // losing an item to rounding.
        m_plan = planResponsiveItems(m_count * (m_itemWidth + 24) + 48 + 1, m_itemWidth, m_count);
        rebuild();
    }
}

QSize ResponsiveItemsList::sizeHint() const
{
    if (m_count == 0) {
        return {0, 0};
    }
    return m_row ? QSize(0, m_row->sizeHint().height()) : QSize(0, 40);
}

QSize ResponsiveItemsList::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void ResponsiveItemsList::setItemCount(int itemCount, const ItemRebinder& rebindItem)
{
    const int count = qMax(itemCount, 0);
    // Planned as a new list would be: for the width it has once laid out, else for a width
    // that shows every item.
    const double available = m_sized ? width() : count * (m_itemWidth + 24) + 48 + 1;
    const ResponsiveItemsPlan next = planResponsiveItems(available, m_itemWidth, count);
    // The row can be reused only if the number of shown items, their width and the presence of the
    // badge all stay the same. The number of hidden items may differ, as the badge's text can
    // change in place.
    const bool sameRow = m_row && count > 0 && next.shown == m_plan.shown && next.itemWidth == m_plan.itemWidth &&
                         (next.hidden > 0) == (m_badge != nullptr);
    m_count = count;
    m_plan = next;
    if (sameRow && rebindItem) {
        bool rebound = true;
        // The loop stops at the first item that refuses. Items already rebound by then do no harm,
        // because rebuild replaces the whole row, using the builder given at construction.
        for (int i = 0; i < m_shown.size() && rebound; ++i) {
            rebound = rebindItem(i, m_shown[i]);
        }
        const QString hidden = QString::number(m_plan.hidden);
        if (rebound && (!m_badge || m_badge->setText(hidden))) {
            if (m_badge) {
                m_badge->setAccessibleName(hidden);
            }
            return;
        }
    }
    rebuild();
}

void ResponsiveItemsList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sized = true;
    const ResponsiveItemsPlan next = planResponsiveItems(width(), m_itemWidth, m_count);
    // Equal plans leave the widgets alone, so most small width changes cost nothing. The second
    // condition builds a row that is missing although there are items to show.
    if (next != m_plan || (m_row == nullptr && m_count > 0)) {
        m_plan = next;
        rebuild();
    }
}

void ResponsiveItemsList::rebuild()
{
    // The old row may hold the widget whose event led here, so it is only hidden now; the layout
    // gives no room to a hidden widget. Its items and badge go with it, hence the cleared members.
    if (m_row) {
        m_row->hide();
        m_row->deleteLater();
    }
    m_shown.clear();
    m_badge = nullptr;
    m_row = nullptr;
    if (m_count == 0) {
        updateGeometry();
        return;
    }
    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // Left alignment puts a stretch after the items, right alignment one before them, and centring
    // takes both.
    if (m_alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        row->addStretch(1);
    }
    for (int i = 0; i < m_plan.shown; ++i) {
        QWidget* item = m_builder(i, m_row);
        // Rounding down keeps the items together from exceeding the width they were planned for.
        item->setFixedWidth(static_cast<int>(std::floor(m_plan.itemWidth)));
        row->addWidget(item, 0, Qt::AlignTop);
        m_shown.append(item);
    }
    if (m_plan.hidden > 0) {
        // The number of hidden items in the text avatar: 32 pixels, neutral fill, white text.
        const QString hidden = QString::number(m_plan.hidden);
        m_badge = MovraCircularAvatar::text(hidden, AvatarSize::medium, AvatarStyle::standard, m_row);
        m_badge->setObjectName(QStringLiteral("hiddenItemsBadge"));
        m_badge->setAccessibleName(hidden);
        row->addWidget(m_badge, 0, Qt::AlignTop);
    }
    if (m_alignment & (Qt::AlignLeft | Qt::AlignHCenter)) {
        row->addStretch(1);
    }
    layout()->addWidget(m_row);
    m_row->show();
    updateGeometry();
}

namespace field {

MovraBorder MovraBorder::all(BorderSide side, std::optional<QRgb> validationColor)
{
    return MovraBorder{side, side, side, side, validationColor, 2};
}

void MovraBorder::paint(QPainter& painter, const QRectF& rect, double radius) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Four equal sides are drawn as one rounded outline; differing sides become separate straight
    // lines, without rounded corners. Sides of zero width draw nothing.
    const bool uniform = top == right && right == bottom && bottom == left;
    if (uniform && top.width > 0) {
        const double w = top.width;
        painter.setPen(QPen(QColor::fromRgba(top.color), w));
        // The pen is centred on its path, so the path is moved in by half the width and its radius
        // shrinks with it. A 2 pixel border with radius 8 follows a path of radius 7, and its
        // outer edge keeps 8.
        const double r = qMax(0.0, radius - w / 2);
        painter.drawRoundedRect(rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), r, r);
    } else if (!uniform) {
        auto side = [&](const BorderSide& s, QLineF line) {
            if (s.width <= 0) {
                return;
            }
            painter.setPen(QPen(QColor::fromRgba(s.color), s.width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(line);
        };
        side(top, QLineF(rect.left(), rect.top() + top.width / 2, rect.right(), rect.top() + top.width / 2));
        side(bottom,
             QLineF(rect.left(), rect.bottom() - bottom.width / 2, rect.right(), rect.bottom() - bottom.width / 2));
        side(left, QLineF(rect.left() + left.width / 2, rect.top(), rect.left() + left.width / 2, rect.bottom()));
        side(right, QLineF(rect.right() - right.width / 2, rect.top(), rect.right() - right.width / 2, rect.bottom()));
    }
    if (!paintsValidation() || radius <= 0) {
        painter.restore();
        return;
    }
    // The bottom edge again, in the validation colour and 2 pixels wide, along the corners.
    const QRectF inner = rect.adjusted(0, 0, 0, -bottom.width);
    const double r = qMin(radius, rect.height() / 2);
    const double w = validationWidth;
    QPainterPath path;
    // The bottom width cancels out, so the line ends flush with the rectangle whatever the border
    // is: with a lower edge at 40 and a line of 2, y is 39 and the stroke covers 38 to 40.
    const double y = inner.bottom() + bottom.width - w / 2;
    path.moveTo(inner.left() + w / 2, y - r);
    path.quadTo(inner.left() + w / 2, y, inner.left() + r, y);
    path.lineTo(inner.right() - r, y);
    path.quadTo(inner.right() - w / 2, y, inner.right() - w / 2, y - r);
    painter.setPen(QPen(QColor::fromRgba(*validationColor), w, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(path);
    painter.restore();
}

} // namespace field

GappedScrollArea::GappedScrollArea(QWidget* parent) : QScrollArea(parent)
{
    // A maximum above 0 means that the content is taller than the viewport, which is when the bar
    // is needed.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { setViewportMargins(0, 0, max > 0 ? kBarGap : 0, 0); });
}

} // namespace movra
