#include "core/design/form_field/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace movra {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem* item : items_) {
        const QSize s = item->sizeHint();
        w += s.width() + (w > 0 ? gap_ : 0);
        h = std::max(h, s.height());
    }
    return {w, h};
}

QSize FlowLayout::minimumSize() const
{
    QSize s;
    for (QLayoutItem* item : items_) {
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
    for (QLayoutItem* item : items_) {
        if (item->widget() && item->widget()->isHidden()) {
            continue;
        }
        const QSize s = item->sizeHint();
        if (x > rect.x() && x + s.width() > rect.right() + 1) {
            x = rect.x();
            y += line + gap_;
            line = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), s));
        }
        x += s.width() + gap_;
        line = std::max(line, s.height());
    }
    return y + line - rect.y();
}

} // namespace movra
