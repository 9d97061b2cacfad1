#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

namespace movra {

class MovraComboBoxListModel;

// The view of a combo box's option list: it builds the row widgets of the rows in sight only,
// as they scroll into view, and drops those that scroll out. Row heights are measured when a
// row is built; rows never built count with the height measured for their kind. With sticky
// headers the header of the group at the top stays pinned there while its rows scroll under
// it, until the next group's header pushes it out.
class MovraComboBoxList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Builds the widget of one row (a child of `parent`); the list owns it from then on.
    using RowFactory = std::function<QWidget*(int row, QWidget* parent)>;

    MovraComboBoxList(MovraComboBoxListModel* model, RowFactory factory, bool hasStickyHeaders,
                      QWidget* parent = nullptr);
    ~MovraComboBoxList() override;

    // The widget of a row while it is built, else null.
    QWidget* rowWidget(int row) const;
    // The rows whose widgets exist, in order.
    std::vector<int> builtRows() const;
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
    void updateScrollBar();
    void layoutRows();

    QPointer<MovraComboBoxListModel> m_model;
    RowFactory m_factory;
    bool m_sticky;
    std::map<int, QWidget*> m_built;
    std::vector<int> m_heights; // measured heights, -1 for rows never built
    mutable std::vector<int> m_tops;
    mutable bool m_topsDirty = true;
    std::map<int, int> m_kindEstimate; // measured height per row kind
    int m_pinned = -1;
    int m_lastWidth = -1;
    bool m_laying = false;
    bool m_relayoutAgain = false;
    bool m_lastRowSignalled = false;
    bool m_toTopOnReset = false;
};

} // namespace movra
