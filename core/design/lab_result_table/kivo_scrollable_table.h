#pragma once

#include "core/design/lab_result_table/kivo_table.h"

#include <QList>
#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace movra::kivo_table {

// The linked controllers of a paged table: paging scrolls every attached row (and the header)
// to the same offset, one whole value column at a time, and remembers the selected column.
class KivoScrollableTableLinkedScrollControllerGroup : public QObject
{
    Q_OBJECT
public:
    KivoScrollableTableLinkedScrollControllerGroup(int itemCount, std::function<void()> onSelectedIndexChanged,
                                                   QObject* parent = nullptr);

    // A new controller attached to the group (owned by the group).
    RowScrollController* addController();
    QList<RowScrollController*> controllers() const { return controllers_; }

    int itemCount() const { return itemCount_; }
    double itemExtent() const { return itemExtent_; }
    int lastIndex() const { return lastIndex_; }
    int selectedIndex() const { return selectedIndex_; }
    // Where the rows are headed (the offset of the last paging).
    double targetOffset() const { return target_; }
    bool isAnimating() const;
    // Tests and still pictures jump instead of animating.
    void setAnimationsEnabled(bool enabled) { animate_ = enabled; }

    // itemExtent = column width × span + (span − 1) × 8 + 8 for the span of `configuration`
    // on the grid's display size; a column that needs more than its span (`minimumColumnWidth`)
    // steps by that width instead.
    void updateConfig(const GridConfig& grid, const TableFieldConfiguration& configuration,
                      int minimumColumnWidth = 0);
    std::optional<GridConfig> gridConfig() const { return grid_; }

    // Selects the column (clamped to the columns there are) and scrolls to it. Without value
    // columns nothing happens.
    void animateToIndex(int index);
    void animateToNextItem() { animateToIndex(selectedIndex_ + 1); }
    void animateToPreviousItem() { animateToIndex(selectedIndex_ - 1); }

private:
    void animateTo(int index);
    void setOffset(double offset);

    int itemCount_;
    std::function<void()> onSelectedIndexChanged_;
    std::optional<GridConfig> grid_;
    double itemExtent_ = 0;
    int lastIndex_ = 0;
    int selectedIndex_ = 0;
    double target_ = 0;
    bool animate_ = true;
    QList<RowScrollController*> controllers_;
    QVariantAnimation* animation_;
};

// The speed a horizontal drag must exceed (pixels per second) to page.
inline constexpr double kSwipeVelocityThreshold = 300;
// What a drag ending at `velocity` does: +1 next column, −1 previous, 0 nothing.
int swipeDirection(std::optional<double> velocity, int selectedIndex, int itemCount);

// A lab-result table whose value columns page horizontally: the first cell of every row stays,
// the value cells of all rows and the header move together, the selected column is shown wider.
class KivoScrollableTable : public QWidget
{
    Q_OBJECT
public:
    KivoScrollableTable(QList<TableGroup> groups, TableEntry headerEntry, ConfigurationBuilder configurationBuilder,
                        QWidget* parent = nullptr);
    ~KivoScrollableTable() override;

    KivoScrollableTableLinkedScrollControllerGroup* linkedController() const { return linked_; }
    RowScrollController* headerController() const { return headerController_; }
    const QList<QList<RowScrollController*>>& rowScrollControllers() const { return rowControllers_; }
    int selectedIndex() const { return selectedIndex_; }
    KivoTableHeader* header() const { return header_; }
    KivoTableBody* body() const { return body_; }
    QWidget* nextColumnButton() const { return nextButton_; }

    // The end of a horizontal drag with its velocity in pixels per second.
    void handleHorizontalSwipe(std::optional<double> velocity);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onSelectedIndexChanged();
    void rebuild();

    QList<TableGroup> groups_;
    TableEntry headerEntry_;
    ConfigurationBuilder builder_;
    KivoScrollableTableLinkedScrollControllerGroup* linked_;
    RowScrollController* headerController_;
    QList<QList<RowScrollController*>> rowControllers_;
    int selectedIndex_ = 0;
    GridContainer* grid_ = nullptr;
    QWidget* content_ = nullptr;
    KivoTableHeader* header_ = nullptr;
    KivoTableBody* body_ = nullptr;
    QWidget* nextButton_ = nullptr;
    std::optional<DisplaySize> builtFor_;
    struct Drag
    {
        QPointF lastPos;
        qint64 lastMs = 0;
        double velocity = 0;
        bool active = false;
    } drag_;
};

} // namespace movra::kivo_table
