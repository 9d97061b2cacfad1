#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace movra {

class MovraComboBoxListModel;

// The view of a combo box's option list. Rows of plain texts are painted by the list itself, all
// rows in sight in one pass; other rows are widgets, built for the rows in sight only as they
// scroll into view and dropped when they scroll out. Row heights are measured when a row comes
// into sight; rows never in sight count with the height measured for their kind. With sticky
// headers the header of the group at the top stays pinned there while its rows scroll under
// it, until the next group's header pushes it out.
class MovraComboBoxList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Builds the widget of one row (a child of `parent`); the list owns it from then on.
    using RowFactory = std::function<QWidget*(int row, QWidget* parent)>;

    // The rows that the list paints itself instead of asking the factory for widgets.
    struct PaintedRows
    {
        std::function<bool(int row)> isPainted;
        std::function<int(int row, int width)> height;
        // `box` is the row's whole box in the viewport; hovered and pressed are the pointer's marks.
        std::function<void(QPainter& painter, int row, const QRect& box, bool hovered, bool pressed)> paint;
        // The part of the box that takes a tap.
        std::function<QRect(int row, const QRect& box)> tapBox;
        std::function<void(int row)> tap;
        // What the row says (for assistive technology and for finding a row).
        std::function<QString(int row)> text;
        // The row's own marks: bit 0 the keyboard's, bit 1 the selection's.
        std::function<int(int row)> marks;
    };

    MovraComboBoxList(MovraComboBoxListModel* model, RowFactory factory, bool hasStickyHeaders,
                      QWidget* parent = nullptr, PaintedRows painted = {});
    ~MovraComboBoxList() override;

    // The widget of a row while it is built, else null.
    QWidget* rowWidget(int row) const;
    // The rows whose widgets exist, in order.
    std::vector<int> builtRows() const;
    // The rows in sight (painted or built, the pinned header included), in order.
    std::vector<int> rowsInSight() const;
    // Whether the list paints the row itself (it has no widget then).
    bool isPaintedRow(int row) const;
    // What a painted row says; empty for rows with widgets.
    QString paintedRowText(int row) const;
    // The painted rows in sight whose marks changed are measured and painted again.
    void refreshPaintedRows();
    struct Marks
    {
        bool focused = false;
        bool selected = false;
    };
    Marks paintedRowMarks(int row) const;
    // Taps a painted row, as a click on it does.
    void tapPaintedRow(int row);
    // The row's name for automation, as the widgets of rows are named: "comboBoxRow-<group>-<row>".
    QString rowIdentifier(int row) const;
    // The accessible item of a row in sight: its widget's, or one made for a painted row.
    QAccessibleInterface* accessibleRow(int row);
    // The header row pinned at the top, or -1.
    int pinnedHeaderRow() const { return m_pinned; }
    // The row's box in viewport coordinates (estimated for rows not built).
    QRect rowRect(int row) const;
    // Scrolls so that the row sits at `alignment` of the visible height (0 top, 0.5 middle).
    void scrollToRow(int row, double alignment = 0.5);
    // The next reset of the model starts at the top of the list (a new search).
    void scrollToTopOnReset() { m_toTopOnReset = true; }
    // Builds again the widgets of the rows given, where built.
    void rebuildRows(const std::vector<int>& rows);
    // Marks a header row's widget as one that stays pinned while its group scrolls.
    static void setPinnable(QWidget* header);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The last row that is no loading row was built (queued: the owner may load more).
    void lastRowBuilt();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void onModelReset();
    void buildRow(int row);
    void dropRow(int row);
    int measure(QWidget* widget) const;
    int heightOf(int row) const;
    void updateTops() const;
    int rowAtY(int y) const;
    int contentHeight() const;
    // With `placeBar`, shows or hides the scroll bar at once; true when the viewport changed its
    // width for it.
    bool updateScrollBar(bool placeBar);
    void layoutRows();
    int paintedRowAt(const QPoint& pos) const;
    void setHoveredRow(int row);
    void updatePaintedRow(int row);
    bool pointerEvent(QEvent* event);
    static void installAccessibility();
    void dropAccessibleRows();

    QPointer<MovraComboBoxListModel> m_model;
    RowFactory m_factory;
    PaintedRows m_painted;
    bool m_sticky;
    std::map<int, QWidget*> m_built;
    std::vector<int> m_heights; // measured heights, -1 for rows never built
    mutable std::vector<int> m_tops;
    mutable bool m_topsDirty = true;
    std::map<int, int> m_kindEstimate; // measured height per row kind
    std::map<int, int> m_paintedMarks; // the marks each painted row in sight was measured with
    int m_first = 0;                   // the rows in sight: m_first..m_last
    int m_last = -1;
    int m_hovered = -1;
    int m_pressed = -1;
    std::optional<QPoint> m_pointer;          // where the pointer is over the viewport
    std::map<int, unsigned> m_accessibleRows; // ids of the painted rows' accessible items
    int m_pinned = -1;
    int m_lastWidth = -1;
    bool m_laying = false;
    bool m_relayoutAgain = false;
    bool m_lastRowSignalled = false;
    bool m_toTopOnReset = false;
};

} // namespace movra
