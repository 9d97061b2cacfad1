/*
 * Wraps the content of one list row and turns arrow keys into focus moves. Up and down are only
 * signalled, since the row does not know its neighbours; right and left are resolved here among
 * the row's own focus stops. The focus flag is set from outside and drives the outline.
 */
#include "core/components/paged_list/paginated_list_focus_indicator_item.h"

#include "core/design/focus/screen_order.h"
#include "core/design/icons/movra_focus_indicator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace movra {

PaginatedListFocusIndicatorItem::PaginatedListFocusIndicatorItem(QWidget* content, bool isFirst, bool isLast,
                                                                 QWidget* parent)
    : QWidget(parent)
    , m_isFirst(isFirst)
    , m_isLast(isLast)
{
    adopt(content);
}

PaginatedListFocusIndicatorItem::PaginatedListFocusIndicatorItem(
    const std::function<QWidget*(QWidget* parent)>& makeContent, bool isFirst, bool isLast, QWidget* parent)
    : QWidget(parent)
    , m_isFirst(isFirst)
    , m_isLast(isLast)
{
    // A builder that returns null still gives a row, with an empty widget as its content.
    QWidget* content = makeContent(this);
    adopt(content ? content : new QWidget(this));
}

void PaginatedListFocusIndicatorItem::adopt(QWidget* content)
{
    setObjectName(QStringLiteral("ListItemFocusIndicator"));
    // Reachable by arrow keys and clicks, but not a stop of the Tab order by itself.
    setFocusPolicy(Qt::ClickFocus);
    m_content = content;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
}

// Only stores the flags; the next up or down key reads them.
void PaginatedListFocusIndicatorItem::setEdges(bool isFirst, bool isLast)
{
    m_isFirst = isFirst;
    m_isLast = isLast;
}

void PaginatedListFocusIndicatorItem::setFocusFlag(bool hasFocus)
{
    if (m_focusFlag == hasFocus) {
        return;
    }
    m_focusFlag = hasFocus;
    // Made when the focus first comes: most rows of a long list never have it.
    if (!m_indicator && hasFocus) {
        m_indicator = new MovraFocusIndicator(m_content, true, this);
    }
    if (m_indicator) {
        m_indicator->setHasFocus(hasFocus);
    }
}

// At the first or last row the key still counts as handled although nothing moves, so it does not
// travel on to the parent widgets.
bool PaginatedListFocusIndicatorItem::handleDirectionalKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        if (!m_isFirst) {
            emit moveRequested(this, -1);
        }
        return true;
    case Qt::Key_Down:
        if (!m_isLast) {
            emit moveRequested(this, 1);
        }
        return true;
    case Qt::Key_Right: moveInside(true); return true;
    case Qt::Key_Left: moveInside(false); return true;
    default: return false;
    }
}

void PaginatedListFocusIndicatorItem::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && handleDirectionalKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QList<QWidget*> PaginatedListFocusIndicatorItem::focusStops() const
{
    // In the order the row shows them: a tile rebound or rebuilt in part leaves Qt's focus chain
    // in the order its widgets were made.
    QList<QWidget*> result = tabStopsInScreenOrder(const_cast<PaginatedListFocusIndicatorItem*>(this));
    // Drops the row itself, so that an empty result means nothing inside can take the focus.
    // Visibility is judged relative to the window, so stops also count before the window is shown.
    result.removeIf([this](const QWidget* w) { return w == this || !w->isVisibleTo(window()); });
    return result;
}

void PaginatedListFocusIndicatorItem::focusFirst(Qt::FocusReason reason)
{
    const QList<QWidget*> focusable = focusStops();
    if (focusable.isEmpty()) {
        setFocus(reason);
    } else {
        focusable.first()->setFocus(reason);
    }
}

void PaginatedListFocusIndicatorItem::focusLast(Qt::FocusReason reason)
{
    const QList<QWidget*> focusable = focusStops();
    if (focusable.isEmpty()) {
        setFocus(reason);
    } else {
        focusable.last()->setFocus(reason);
    }
}

// Unlike focusFirst() and focusLast(), this leaves the focus where it is when the row has no
// stops.
void PaginatedListFocusIndicatorItem::moveInside(bool forward)
{
    const QList<QWidget*> focusable = focusStops();
    if (focusable.isEmpty()) {
        return;
    }
    // Within the row the order wraps around, as a closed focus scope does.
    const qsizetype current = focusable.indexOf(QApplication::focusWidget());
    qsizetype next = 0;
    // The focus is not on a stop, for example on the row itself: right enters at the first stop,
    // left at the last.
    if (current < 0) {
        next = forward ? 0 : focusable.size() - 1;
    } else {
        // Adding the size keeps the remainder from going negative: with 3 stops, left from stop 0
        // gives (0 - 1 + 3) % 3 = 2, and right from stop 2 gives 0.
        next = (current + (forward ? 1 : -1) + focusable.size()) % focusable.size();
    }
    focusable[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace movra
