#pragma once

#include "core/design/grid/grid.h"
#include "core/design/lab_result_table/table_model.h"
#include "core/design/text/movra_text.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra::kivo_table {

// Moves the value strip of one row; a group of them moves all rows of a paged table together.
class RowScrollController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    double offset() const { return m_offset; }
    void jumpTo(double offset);

signals:
    void offsetChanged(double offset);

private:
    double m_offset = 0;
};

// Spans of a position: the builder's configuration when it gives one, else the cell's own.
TableFieldConfiguration effectiveConfiguration(const ConfigurationBuilder& builder, int rowIndex,
                                               std::optional<bool> isSelected, const TableFieldConfiguration& own);
// The span of every cell of a text table with `headerCount` header cells: 12 ÷ count; a table
// without header cells is laid out as one full-width column.
int textTableSpan(int headerCount);

// One row: the fixed first cell, the strip of value cells that only its controller moves, and
// the column lines below. Lays its cells out on the grid of the enclosing grid container.
class KivoTableRow : public QWidget
{
    Q_OBJECT
public:
    using TapAction = std::function<void(int valueColumn)>;
    KivoTableRow(const TableEntry& entry, RowScrollController* controller, ConfigurationBuilder configurationBuilder,
                 TapAction onTap, std::optional<int> selectedIndex, QWidget* parent = nullptr);

    // Moves the selection to another value column: only the cells of the old and the new
    // column are built anew.
    void setSelectedIndex(std::optional<int> selectedIndex);
    std::optional<int> selectedIndex() const { return m_selectedIndex; }

    QWidget* fixedCell() const { return m_fixed; }
    // The strip's cells (one per value column), without the blank end item.
    QList<QWidget*> stripCells() const { return m_stripCells; }
    QList<QWidget*> columnLines() const { return m_lines; }
    QWidget* strip() const { return m_strip; }
    // Spans of the fixed cell and the strip cells for a display size (0 = hidden).
    int fixedSpan(DisplaySize size) const;
    int stripCellSpan(int valueColumn, DisplaySize size) const;

    // The width each value column needs at least (a header word, a range kept on one line),
    // the same for every row of a table so their columns stay aligned.
    void setColumnMinimumWidths(QList<int> widths);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    // The widths of the strip cells: the grid's, widened to their minimum; without a controller
    // that scrolls them, the widening comes out of the widest columns, so the strip keeps its width.
    QList<int> stripCellWidths(const GridConfig& cfg, int stripWidth) const;
    GridConfig gridConfig() const;

    struct HeightCache
    {
        int width = -1;
        double columnWidth = -1;
        DisplaySize displaySize = DisplaySize::small;
        int height = 0;
    };
    mutable HeightCache m_height;

    void buildStripCell(int valueColumn);

    QList<TableField> m_rowFields;
    ConfigurationBuilder m_builder;
    TapAction m_onTap;
    std::optional<int> m_selectedIndex;
    QWidget* m_fixed = nullptr;
    QWidget* m_viewport = nullptr;
    QWidget* m_strip = nullptr;
    QList<QWidget*> m_stripCells;
    QList<TableFieldConfiguration> m_stripConfigs;
    QList<QWidget*> m_lines;
    QList<TableFieldConfiguration> m_lineConfigs;
    QList<int> m_columnMinimumWidths;
    QPointer<RowScrollController> m_controller;
};

// What each value column of a table needs at least, measured on `context`'s theme: the longest
// word of its header, a numeric range on one line, and a measured value on one line with its
// unit and flag.
QList<int> columnMinimumWidths(const TableEntry& header, const QList<TableGroup>& groups, const QWidget* context);
// A numeric range as a cell shows it: on one line, the dash between its bounds.
QString unbreakableRangeText(const Range& range);

// What the pictures of one table may take together. A result with more (or larger) pictures than
// this shows the rest as no picture, so one result cannot hold the machine's memory and time.
struct TablePictureBudget
{
    int maxPictures = 24;
    qint64 maxPixels = 16 * 1024 * 1024;
};
// `groups` with every picture beyond `budget`, in table order, turned into no picture.
QList<TableGroup> withinPictureBudget(QList<TableGroup> groups, const TablePictureBudget& budget = {});

// The cell of a field, by its kind. A picture is decoded on a worker thread and appears when it
// is ready.
QWidget* buildTableCell(const TableField& field, std::function<void()> onTap, bool isSelected,
                        QWidget* parent = nullptr);

// The formatted texts of a description: paragraphs, unformatted lines and small tables.
class KivoTableTextContent : public QWidget
{
    Q_OBJECT
public:
    explicit KivoTableTextContent(const QList<TableTextElement>& texts, QWidget* parent = nullptr);
};

// A parameter name with its abbreviation as a tag. Tables ask every row's height often, so the
// height of the last width asked is kept until the theme changes.
class ParameterLabel : public MovraTextWithTrailing
{
    Q_OBJECT
public:
    ParameterLabel(const QString& text, const std::optional<QString>& abbreviation, QWidget* parent = nullptr);
    // The tag text of an abbreviation: " ABBR \u200B", none for an absent or empty one.
    static std::optional<QString> tagText(const std::optional<QString>& abbreviation);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    mutable std::optional<std::pair<int, int>> m_height;
    mutable std::optional<QSize> m_sizeHint;
    mutable std::optional<QSize> m_minimumSizeHint;
};

// The supplement of a lab headline (" | Box | Device | Order number: 01") as it is set: the
// line breaks only after a separator, so each piece reads whole.
QString withWholePieces(const QString& supplement);

// Title with action buttons, subtitle and supplement.
class MovraLabHeadline : public QWidget
{
    Q_OBJECT
public:
    explicit MovraLabHeadline(const TableInformation& information, QWidget* parent = nullptr);
};

// Headline, the row of column headers and the divider under them.
class KivoTableHeader : public QWidget
{
    Q_OBJECT
public:
    static KivoTableHeader* fixed(ConfigurationBuilder configurationBuilder, const TableEntry& headerEntry,
                                  const std::optional<TableInformation>& information, QWidget* parent = nullptr);
    // The paged form: the first header field becomes the navigation cell with the paging buttons.
    static KivoTableHeader* scrollable(std::function<void()> onNext, std::function<void()> onPrevious,
                                       ConfigurationBuilder configurationBuilder, const TableEntry& headerEntry,
                                       KivoTableRow::TapAction onTap, RowScrollController* headerController,
                                       std::optional<int> selectedIndex, QWidget* parent = nullptr,
                                       std::optional<DisplaySize> displaySize = std::nullopt);

    KivoTableRow* headerRow() const { return m_row; }

    // The row of column headers shows when `showRow` (large displays, or a paged table).
    KivoTableHeader(const std::optional<TableInformation>& information, const TableEntry& headerEntry,
                    ConfigurationBuilder configurationBuilder, RowScrollController* controller,
                    KivoTableRow::TapAction onTap, std::optional<int> selectedIndex, bool showRow, QWidget* parent);

private:
    KivoTableRow* m_row = nullptr;
};

// Titled groups of rows with thin separators; it takes the height of its content. Rows are
// built when they come near the visible part of the window (results can have hundreds of
// lines); until then a row counts with the height of a single line.
class KivoTableBody : public QWidget
{
    Q_OBJECT
public:
    KivoTableBody(const QList<TableGroup>& groups, const QList<QList<RowScrollController*>>& rowScrollControllers,
                  ConfigurationBuilder configurationBuilder, std::optional<int> selectedIndex,
                  QWidget* parent = nullptr);

    // Tables up to this many rows build every row at once.
    static constexpr int kEagerRowCount = 40;

    int rowCount() const { return static_cast<int>(m_rowItems.size()); }
    // The row widgets built so far, in table order.
    QList<KivoTableRow*> rows() const;
    // The row at `index` (counting over all groups), built now if it was not yet.
    KivoTableRow* rowAt(int index);
    // The selected value column of every row, built or not.
    void setSelectedIndex(std::optional<int> selectedIndex);
    // What every value column needs at least, for the rows built and those still to come.
    void setColumnMinimumWidths(QList<int> widths);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<int> m_columnMinimumWidths;
    struct Item
    {
        enum class Kind { gap, title, separator, row };
        Kind kind = Kind::gap;
        int height = 0;            // gap; measured title or row
        QWidget* widget = nullptr; // title, or the row once built
        int group = 0;
        int entry = 0;
        bool measured = false;
        int y = 0;
        // A title's height at the width it was last measured at (-1: not measured since the
        // last layout request): every height the layouts ask measures the titles again otherwise.
        mutable int titleWidth = -1;
        mutable int titleHeight = 0;
    };
    int arrange(int width, bool apply);
    int itemHeight(const Item& item, int width) const;
    void realizeVisible();
    void scheduleRealize();
    void watchScrollAreas();
    KivoTableRow* build(Item& item);

    QList<TableGroup> m_groups;
    QList<QList<RowScrollController*>> m_controllers;
    ConfigurationBuilder m_builder;
    std::optional<int> m_selectedIndex;
    QList<Item> m_items;
    QList<int> m_rowItems; // index into m_items of every row
    // What a height asks without a widget: the gaps and separators together, and the rows not
    // built yet (each counts with the estimate). Only the titles and built rows are measured.
    int m_fixedHeight = 0;
    int m_unbuiltRows = 0;
    QList<int> m_measuredItems; // index into m_items of every title and built row, in order
    int m_estimatedRowHeight = 32;
    bool m_realizePending = false;
    bool m_watching = false;
    bool m_inResize = false;
};

// The fixed lab-result table: headline, header row (large displays only) and the groups.
class KivoTable : public QWidget
{
    Q_OBJECT
public:
    KivoTable(QList<TableGroup> groups, TableEntry headerEntry, ConfigurationBuilder configurationBuilder,
              std::optional<TableInformation> information, QWidget* parent = nullptr);

    KivoTableHeader* header() const { return m_header; }
    KivoTableBody* body() const { return m_body; }
    GridContainer* grid() const { return m_grid; }

private:
    void rebuild(const GridConfig& config);

    QList<TableGroup> m_groups;
    TableEntry m_headerEntry;
    ConfigurationBuilder m_builder;
    std::optional<TableInformation> m_information;
    GridContainer* m_grid;
    QWidget* m_content = nullptr;
    KivoTableHeader* m_header = nullptr;
    KivoTableBody* m_body = nullptr;
    std::optional<DisplaySize> m_builtFor;
    QList<int> m_minimumWidths;
};

} // namespace movra::kivo_table
