#pragma once

#include <QWidget>

#include <functional>

namespace movra {

class MovraFocusIndicator;

// One row of a paged list: draws the focus outline while the keyboard focus is on the row or
// inside it, and turns arrow keys into moves: up and down to the neighbouring row (not beyond
// the first or the last loaded row), right and left to the next or previous focusable element
// inside the row.
class PaginatedListFocusIndicatorItem : public QWidget
{
    Q_OBJECT
public:
    PaginatedListFocusIndicatorItem(QWidget* content, bool isFirst, bool isLast, QWidget* parent = nullptr);
    // Builds its content as its own child, so that the content knows its window from the start.
    PaginatedListFocusIndicatorItem(const std::function<QWidget*(QWidget* parent)>& makeContent, bool isFirst,
                                    bool isLast, QWidget* parent = nullptr);

    void setEdges(bool isFirst, bool isLast);
    bool isFirst() const { return m_isFirst; }
    bool isLast() const { return m_isLast; }
    QWidget* content() const { return m_content; }

    // Follows the focus: true while `focusWidget` is this row or inside it.
    void setFocusFlag(bool hasFocus);
    bool focusFlag() const { return m_focusFlag; }

    // Handles an arrow key pressed on this row or inside it; false when it is not one.
    bool handleDirectionalKey(int key);

    // Focuses the row: its first focusable element, or the row itself when it has none.
    void focusFirst(Qt::FocusReason reason = Qt::OtherFocusReason);
    // Focuses the row's last focusable element, or the row itself when it has none.
    void focusLast(Qt::FocusReason reason = Qt::OtherFocusReason);
    // The elements inside the row that Tab stops at, in the row's order.
    QList<QWidget*> focusStops() const;

signals:
    // -1: to the row above, +1: to the row below.
    void moveRequested(movra::PaginatedListFocusIndicatorItem* item, int direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void adopt(QWidget* content);
    void moveInside(bool forward);

    QWidget* m_content = nullptr;
    MovraFocusIndicator* m_indicator = nullptr;
    bool m_isFirst;
    bool m_isLast;
    bool m_focusFlag = false;
};

} // namespace movra
