/*
 * Lays out one table row by hand on the twelve-column grid: a fixed cell, a strip of value cells
 * that can scroll sideways inside a viewport, and lines below them. arrange() does both the
 * measuring and the placing, so heightForWidth() and resizeEvent() work from the same rules. Rows
 * that share a RowScrollController move together, as each shifts its strip when the offset
 * changes. A change to a cell or a column width has to clear the cached height, arrange again and
 * call updateGeometry().
 */
#include "core/design/lab_result_table/kivo_table.h"

#include "core/design/theme/toolkit_theme.h"

#include <QEvent>
#include <QScrollBar>

#include <cmath>

namespace movra::kivo_table {

namespace {

// A widget hidden on purpose has no height. Qt also reports a new child as hidden until it is
// first shown, but without the explicit flag; such a child must still be measured, or the row
// would come out flat before it appears.
int heightFor(const QWidget* w, int width)
{
    if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        return 0;
    }
    if (w->hasHeightForWidth()) {
        return std::max(0, w->heightForWidth(width));
    }
    return std::max(0, w->sizeHint().height());
}

} // namespace

void RowScrollController::jumpTo(double offset)
{
    // NaN is unequal to itself, so without this it would pass the comparison below on each call
    // and reach the listeners.
    if (!std::isfinite(offset)) {
        offset = 0;
    }
    // An unchanged offset emits nothing, so a listener that writes the same offset back does not
    // start a loop.
    if (offset == m_offset) {
        return;
    }
    m_offset = offset;
    emit offsetChanged(m_offset);
}

// The builder's answer replaces the cell's own spans as a whole; single sizes are not merged.
TableFieldConfiguration effectiveConfiguration(const ConfigurationBuilder& builder, int rowIndex,
                                               std::optional<bool> isSelected, const TableFieldConfiguration& own)
{
    if (builder) {
        if (auto c = builder(rowIndex, isSelected)) {
            return *c;
        }
    }
    return own;
}

// The division drops the remainder: 3 cells get 4 columns each, 5 cells get 2 each and leave two
// columns free. Zero cells must be caught before dividing.
int textTableSpan(int headerCount)
{
    return headerCount > 0 ? 12 / headerCount : 12;
}

KivoTableRow::KivoTableRow(const TableEntry& entry, RowScrollController* controller,
                           ConfigurationBuilder configurationBuilder, TapAction onTap, std::optional<int> selectedIndex,
                           QWidget* parent)
    : QWidget(parent)
    , m_rowFields(entry.rowFields())
    , m_builder(std::move(configurationBuilder))
    , m_onTap(std::move(onTap))
    , m_selectedIndex(selectedIndex)
    , m_controller(controller)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (!m_rowFields.isEmpty()) {
        m_fixed = buildTableCell(m_rowFields[0], {}, false, this);
        m_viewport = new QWidget(this);
        m_strip = new QWidget(m_viewport);
        for (int i = 0; i + 1 < m_rowFields.size(); ++i) {
            // The empty slot comes first because buildStripCell writes by index and looks there
            // for an old cell to remove.
            m_stripCells << nullptr;
            m_stripConfigs << TableFieldConfiguration{};
            buildStripCell(i);
        }
    }
    for (const TableField& line : entry.columFields()) {
        m_lines << buildTableCell(line, {}, false, this);
        m_lineConfigs << line.config();
    }
    // The strip is the context object, so the connection ends with it. Scrolling only moves the
    // strip and computes no cell geometry.
    if (m_controller && m_strip) {
        connect(m_controller, &RowScrollController::offsetChanged, m_strip,
                [this](double offset) { m_strip->move(-qRound(offset), 0); });
    }
}

// Here i counts value columns, one less than the index among the row fields: i = 0 reads
// m_rowFields[1], asks the builder for row index 1 and reports 0 to the tap action. Placing the
// new cell is left to arrange().
void KivoTableRow::buildStripCell(int i)
{
    const bool selected = m_selectedIndex && *m_selectedIndex == i;
    std::function<void()> tap;
    if (m_onTap) {
        tap = [onTap = m_onTap, i] { onTap(i); };
    }
    if (QWidget* old = m_stripCells[i]) {
        // The old cell may be the header tile whose tap got here: it goes after its event.
        old->hide();
        old->deleteLater();
    }
    m_stripCells[i] = buildTableCell(m_rowFields[i + 1], tap, selected, m_strip);
    m_stripConfigs[i] = effectiveConfiguration(m_builder, i + 1, selected, m_rowFields[i + 1].config());
}

void KivoTableRow::setSelectedIndex(std::optional<int> selectedIndex)
{
    if (selectedIndex == m_selectedIndex) {
        return;
    }
    const std::optional<int> previous = m_selectedIndex;
    // This has to be set before the rebuild, because buildStripCell reads it. Only the columns
    // that lose or gain the selection are rebuilt; an index outside the strip is stored but
    // rebuilds nothing.
    m_selectedIndex = selectedIndex;
    for (const auto& column : {previous, selectedIndex}) {
        if (column && *column >= 0 && *column < m_stripCells.size()) {
            buildStripCell(*column);
        }
    }
    // The new cells have no geometry yet, and their spans and heights may differ from the old
    // ones.
    m_height = {};
    arrange(width(), true);
    updateGeometry();
}

int KivoTableRow::fixedSpan(DisplaySize size) const
{
    if (m_rowFields.isEmpty()) {
        return 0;
    }
    return effectiveConfiguration(m_builder, 0, std::nullopt, m_rowFields[0].config()).spanFor(size);
}

int KivoTableRow::stripCellSpan(int valueColumn, DisplaySize size) const
{
    return valueColumn >= 0 && valueColumn < m_stripConfigs.size() ? m_stripConfigs[valueColumn].spanFor(size) : 0;
}

GridConfig KivoTableRow::gridConfig() const
{
    try {
        return GridConfig::of(this);
    } catch (const std::logic_error&) {
        // Outside a grid container (a row shown on its own): twelve columns over the row's width.
        GridConfig c;
        c.displaySize = displaySizeOf(this);
        c.columnWidth = std::max(0.0, GridConfig::columnWidthFor(width(), 0));
        return c;
    }
}

// Returns the height of the row and touches the children only when apply is set, so measuring
// leaves the shown layout alone. Cell widths come from the grid configuration.
int KivoTableRow::arrange(int, bool apply) const
{
    const GridConfig cfg = gridConfig();
    const DisplaySize ds = cfg.displaySize;
    int y = 0;
    if (m_fixed) {
        const int s0 = fixedSpan(ds);
        const int fixedW = qRound(gridCellWidth(s0, cfg));
        const int fixedH = s0 > 0 ? heightFor(m_fixed, fixedW) : 0;
        // A fixed cell of 12 columns leaves no room beside it, so the strip goes below at full
        // width. With a span of 5 the strip gets the other 7 beside it; with 0 the fixed cell is
        // hidden and the strip has all 12.
        const bool wraps = s0 >= 12;
        const int stripSpan = wraps ? 12 : 12 - s0;
        const int stripW = static_cast<int>(std::ceil(gridCellWidth(stripSpan, cfg)));
        int x = 0;
        int stripH = 0;
        const QList<int> widths = stripCellWidths(cfg, stripW);
        for (int i = 0; i < m_stripCells.size(); ++i) {
            QWidget* cell = m_stripCells[i];
            const int span = stripCellSpan(i, ds);
            // A hidden column takes neither width nor spacing, so the columns after it close up.
            if (span <= 0) {
                if (apply) {
                    cell->setGeometry(0, 0, 0, 0);
                    cell->hide();
                }
                continue;
            }
            const int w = widths.value(i);
            const int h = heightFor(cell, w);
            if (apply) {
                cell->setGeometry(x, 0, w, h);
                cell->show();
            }
            stripH = std::max(stripH, h);
            x += w + qRound(cfg.innerSpacing);
        }
        // The blank end item of 8 columns gives the last columns room to scroll to the left edge.
        x += qRound(gridCellWidth(8, cfg));
        const int stripX = wraps || s0 <= 0 ? 0 : fixedW + qRound(cfg.innerSpacing);
        const int stripY = wraps ? fixedH : 0;
        if (apply) {
            m_fixed->setGeometry(0, 0, fixedW, fixedH);
            m_fixed->setVisible(s0 > 0);
            m_viewport->setGeometry(stripX, stripY, std::max(0, stripW), stripH);
            // setGeometry also sets the position, so the offset is applied again; otherwise each
            // new layout would throw a scrolled strip back to its start.
            const int offset = m_controller ? qRound(m_controller->offset()) : 0;
            m_strip->setGeometry(-offset, 0, std::max(x, stripW), stripH);
        }
        // With heights of 40 and 60 the row needs 100 when stacked and 60 side by side.
        y = wraps ? fixedH + stripH : std::max(fixedH, stripH);
    }
    for (int i = 0; i < m_lines.size(); ++i) {
        const int span = m_lineConfigs[i].spanFor(ds);
        const int w = qRound(gridCellWidth(span, cfg));
        const int h = span > 0 ? heightFor(m_lines[i], w) : 0;
        if (apply) {
            m_lines[i]->setGeometry(0, y, w, h);
            m_lines[i]->setVisible(span > 0);
        }
        y += h;
    }
    return y;
}

// The widths are listed by value column, and a missing entry counts as 0. Setting equal widths
// again costs no new layout.
void KivoTableRow::setColumnMinimumWidths(QList<int> widths)
{
    if (widths == m_columnMinimumWidths) {
        return;
    }
    m_columnMinimumWidths = std::move(widths);
    m_height = {};
    updateGeometry();
    arrange(width(), true);
}

// Gives each visible column its grid width or its minimum, whichever is larger. With a controller
// this is final, since a scrolling strip may be wider than its viewport.
QList<int> KivoTableRow::stripCellWidths(const GridConfig& cfg, int stripWidth) const
{
    QList<int> widths;
    int grown = 0;
    for (int i = 0; i < m_stripCells.size(); ++i) {
        const int span = stripCellSpan(i, cfg.displaySize);
        const int grid = span > 0 ? qRound(gridCellWidth(span, cfg)) : 0;
        const int w = span > 0 ? std::max(grid, m_columnMinimumWidths.value(i)) : 0;
        grown += w - grid;
        widths << w;
    }
    if (m_controller || grown <= 0) {
        return widths;
    }
    // Nothing scrolls this strip: the columns that need less than they have give the room back,
    // the widest first, so the row still ends where the grid ends.
    int excess = grown;
    int total = 0;
    for (int w : widths) {
        total += w;
    }
    const int spacing = qRound(cfg.innerSpacing) * std::max(0, int(widths.size()) - 1);
    // Takes back no more than the columns grew, and no more than what overflows the strip.
    excess = std::min(excess, std::max(0, total + spacing - stripWidth));
    // Each pass takes half the spare room, at least one pixel, from the column with the most room
    // above its minimum. Grid widths of 100 each with minimums 150, 40 and 80, in a strip of 300
    // without spacing, start as 150, 100, 100 with an excess of 50. The second column gives 30 and
    // then 15, the third 5, which ends at 150, 55, 95. When no column has room to spare the loop
    // stops, and the row stays wider than the strip.
    while (excess > 0) {
        int widest = -1;
        for (int i = 0; i < widths.size(); ++i) {
            const int spare = widths[i] - m_columnMinimumWidths.value(i);
            if (spare > 0 && (widest < 0 || spare > widths[widest] - m_columnMinimumWidths.value(widest))) {
                widest = i;
            }
        }
        if (widest < 0) {
            break;
        }
        const int give = std::min(excess, std::max(1, (widths[widest] - m_columnMinimumWidths.value(widest)) / 2));
        widths[widest] -= give;
        excess -= give;
    }
    return widths;
}

// The height fits the current width, so the hint changes as the row is resized; 400 serves until
// the row has a width.
QSize KivoTableRow::sizeHint() const
{
    return {width() > 0 ? width() : 400, heightForWidth(width())};
}

QSize KivoTableRow::minimumSizeHint() const
{
    return {0, 0};
}

int KivoTableRow::heightForWidth(int width) const
{
    const GridConfig cfg = gridConfig();
    // The width alone is not enough as a key: arrange() also depends on the grid's column width
    // and display size, which can change while the row's width stays the same.
    if (m_height.width != width || m_height.columnWidth != cfg.columnWidth || m_height.displaySize != cfg.displaySize) {
        m_height = {width, cfg.columnWidth, cfg.displaySize, arrange(width, false)};
    }
    return m_height.height;
}

void KivoTableRow::resizeEvent(QResizeEvent*)
{
    const int h = arrange(width(), true);
    // Asking for a new layout only when the height differs ends the exchange with the parent once
    // the row has the height it needs.
    if (h != height()) {
        updateGeometry();
    }
}

bool KivoTableRow::event(QEvent* e)
{
    // The row has no QLayout of its own, so Qt sends it a LayoutRequest when a direct child, such
    // as the fixed cell or a line, changes its size hint.
    if (e->type() == themeChangeEventType() || e->type() == QEvent::LayoutRequest) {
        m_height = {};
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(e);
}

} // namespace movra::kivo_table
