/*
 * Places items left to right at their hinted size, wrapping when the next no longer fits;
 * arrange() does both the placing and, with `apply` false, the measuring.
 */
#include "core/design/form_field/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace movra {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt(0) gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem* item : m_items) {
        const QSize s = item->sizeHint();
        w += s.width() + (w > 0 ? m_gap : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

QSize FlowLayout::minimumSize() const
{
    QSize s;
    for (QLayoutItem* item : m_items) {
        // The widest item sets the least width, since items can wrap to one per line.
        s = s.expandedTo(item->minimumSize());
    }
    return s;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int line = 0;
    for (QLayoutItem* item : m_items) {
        if (item->widget() && item->widget()->isHidden()) {
            continue;
        }
        const QSize s = item->sizeHint();
        // A line's first item never wraps, however wide. With width 100 and gap 8, items 40, 40
        // and 30 wide: the third would span 96 to 126, so it wraps.
        if (x > rect.x() && x + s.width() > rect.right() + 1) {
            x = rect.x();
            y += line + m_gap;
            line = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), s));
        }
        x += s.width() + m_gap;
        line = std::max(line, s.height());
    }
    return y + line - rect.y();
}

} // namespace movra
