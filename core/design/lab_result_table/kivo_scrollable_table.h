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
    QList<RowScrollController*> controllers() const { return m_controllers; }

    int itemCount() const { return m_itemCount; }
    double itemExtent() const { return m_itemExtent; }
    int lastIndex() const { return m_lastIndex; }
    int selectedIndex() const { return m_selectedIndex; }
    // Where the rows are headed (the offset of the last paging).
    double targetOffset() const { return m_target; }
    bool isAnimating() const;
    // Tests and still pictures jump instead of animating.
    void setAnimationsEnabled(bool enabled) { m_animate = enabled; }

    // itemExtent = column width × span + (span − 1) × 8 + 8 for the span of `configuration`
    // on the grid's display size; a column that needs more than its span (`minimumColumnWidth`)
    // steps by that width instead.
    void updateConfig(const GridConfig& grid, const TableFieldConfiguration& configuration, int minimumColumnWidth = 0);
    std::optional<GridConfig> gridConfig() const { return m_grid; }

    // Selects the column (clamped to the columns there are) and scrolls to it. Without value
    // columns nothing happens.
    void animateToIndex(int index);
    void animateToNextItem() { animateToIndex(m_selectedIndex + 1); }
    void animateToPreviousItem() { animateToIndex(m_selectedIndex - 1); }

private:
    void animateTo(int index);
    void setOffset(double offset);

    int m_itemCount;
    std::function<void()> m_onSelectedIndexChanged;
    std::optional<GridConfig> m_grid;
    double m_itemExtent = 0;
    int m_lastIndex = 0;
    int m_selectedIndex = 0;
    double m_target = 0;
    bool m_animate = true;
    QList<RowScrollController*> m_controllers;
    QVariantAnimation* m_animation;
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

    KivoScrollableTableLinkedScrollControllerGroup* linkedController() const { return m_linked; }
    RowScrollController* headerController() const { return m_headerController; }
    const QList<QList<RowScrollController*>>& rowScrollControllers() const { return m_rowControllers; }
    int selectedIndex() const { return m_selectedIndex; }
    KivoTableHeader* header() const { return m_header; }
    KivoTableBody* body() const { return m_body; }
    QWidget* nextColumnButton() const { return m_nextButton; }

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

    QList<TableGroup> m_groups;
    TableEntry m_headerEntry;
    ConfigurationBuilder m_builder;
    KivoScrollableTableLinkedScrollControllerGroup* m_linked;
    RowScrollController* m_headerController;
    QList<QList<RowScrollController*>> m_rowControllers;
    int m_selectedIndex = 0;
    GridContainer* m_grid = nullptr;
    QWidget* m_content = nullptr;
    KivoTableHeader* m_header = nullptr;
    KivoTableBody* m_body = nullptr;
    QWidget* m_nextButton = nullptr;
    std::optional<DisplaySize> m_builtFor;
    struct Drag
    {
        QPointF lastPos;
        qint64 lastMs = 0;
        double velocity = 0;
        bool active = false;
    } m_drag;
};

} // namespace movra::kivo_table
