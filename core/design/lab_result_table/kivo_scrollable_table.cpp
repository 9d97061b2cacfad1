/*
 * Pages the value columns of a table by moving one scroll controller per row, and one for the
 * header, to a common offset. Buttons, header taps and swipes lead to animateToIndex() in the
 * group, which reports the new selection first and then scrolls. The table passes that selection
 * to the header and body. rebuild() measures the columns and updates the paging step on each call,
 * but replaces the widgets only when the display size changes. The controllers belong to the
 * group, so they outlive such a replacement.
 */
#include "core/design/lab_result_table/kivo_scrollable_table.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/icons/icon_font.h"
#include "core/design/lab_result_table/display_texts.h"
#include "core/design/theme/toolkit_theme.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace movra::kivo_table {

KivoScrollableTableLinkedScrollControllerGroup::KivoScrollableTableLinkedScrollControllerGroup(
    int itemCount, std::function<void()> onSelectedIndexChanged, QObject* parent)
    : QObject(parent)
    , m_itemCount(std::max(0, itemCount))
    , m_onSelectedIndexChanged(std::move(onSelectedIndexChanged))
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toDouble()); });
}

RowScrollController* KivoScrollableTableLinkedScrollControllerGroup::addController()
{
    auto* c = new RowScrollController(this);
    // A controller added later starts where the others already are, so its row lines up with them.
    c->jumpTo(m_controllers.isEmpty() ? 0 : m_controllers.first()->offset());
    m_controllers << c;
    return c;
}

bool KivoScrollableTableLinkedScrollControllerGroup::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void KivoScrollableTableLinkedScrollControllerGroup::updateConfig(const GridConfig& grid,
                                                                  const TableFieldConfiguration& configuration,
                                                                  int minimumColumnWidth)
{
    m_grid = grid;
    const int span = configuration.spanFor(grid.displaySize);
    // One step is the column plus the gap after it: with columns of 40, a span of 2 and spacing 8
    // this is 80 + 8 + 8 = 96. A span of 0 gives 0 − 8 + 8 = 0.
    double extent = grid.columnWidth * span + (span - 1) * grid.innerSpacing + grid.innerSpacing;
    if (span > 0 && minimumColumnWidth > 0) {
        // The rows round the grid's width of a column as they lay it out: the same here, so that
        // paging lands on a column's edge.
        const int column = std::max(int(std::lround(gridCellWidth(span, grid))), minimumColumnWidth);
        // If the column would be 88 wide but needs at least 100, the step becomes 100 + 8 = 108.
        extent = column + std::lround(grid.innerSpacing);
    }
    // A hidden column (span 0) or a grid not measured yet moves nothing.
    m_itemExtent = std::isfinite(extent) ? std::max(0.0, extent) : 0;
    // The selected column stays in place when the columns change their width (a column chosen
    // before the grid was measured, a window resized).
    if (!isAnimating()) {
        m_target = m_lastIndex * m_itemExtent;
        setOffset(m_target);
    }
}

void KivoScrollableTableLinkedScrollControllerGroup::animateToIndex(int index)
{
    if (m_itemCount <= 0) {
        return;
    }
    // Stepping past either end stays on the end column: with 5 columns, asking for 5 selects 4.
    m_selectedIndex = std::clamp(index, 0, m_itemCount - 1);
    if (m_onSelectedIndexChanged) {
        // Called before scrolling and even when the index is unchanged, so the receiver has to
        // filter repeats itself.
        m_onSelectedIndexChanged();
    }
    animateTo(m_selectedIndex);
}

void KivoScrollableTableLinkedScrollControllerGroup::animateTo(int index)
{
    // The last column is scrolled to again whenever it is asked for.
    if (index < m_itemCount - 1 && index == m_lastIndex) {
        return;
    }
    m_lastIndex = index;
    m_target = index * m_itemExtent;
    // Starts from the present offset, not the previous target, so paging again during an animation
    // continues without a jump.
    const double from = m_controllers.isEmpty() ? 0 : m_controllers.first()->offset();
    m_animation->stop();
    if (!m_animate) {
        setOffset(m_target);
        return;
    }
    m_animation->setStartValue(from);
    m_animation->setEndValue(m_target);
    m_animation->start();
}

void KivoScrollableTableLinkedScrollControllerGroup::setOffset(double offset)
{
    for (RowScrollController* c : m_controllers) {
        c->jumpTo(offset);
    }
}

// Dragging left gives a negative velocity and moves forward: −450 returns 1, while exactly −300
// returns 0. At index 0 a drag to the right returns 0. On the last column a fast drag to the left
// still returns 1, and animateToIndex() clamps the result.
int swipeDirection(std::optional<double> velocity, int selectedIndex, int itemCount)
{
    if (!velocity || !std::isfinite(*velocity)) {
        return 0;
    }
    if (*velocity < -kSwipeVelocityThreshold && selectedIndex < itemCount) {
        return 1;
    }
    if (*velocity > kSwipeVelocityThreshold && selectedIndex > 0) {
        return -1;
    }
    return 0;
}

KivoScrollableTable::KivoScrollableTable(QList<TableGroup> groups, TableEntry headerEntry,
                                         ConfigurationBuilder configurationBuilder, QWidget* parent)
    : QWidget(parent)
    , m_groups(std::move(groups))
    , m_headerEntry(std::move(headerEntry))
    , m_builder(std::move(configurationBuilder))
{
    // The first field is the row's label and does not scroll, so a header of 6 fields has 5 value
    // columns.
    const int itemCount = std::max<int>(0, static_cast<int>(m_headerEntry.fields.size()) - 1);
    m_linked = new KivoScrollableTableLinkedScrollControllerGroup(
        itemCount, [this] { onSelectedIndexChanged(); }, this);
    // Added first, so the header's offset is the one the group reads as its current position.
    m_headerController = m_linked->addController();
    for (const TableGroup& g : m_groups) {
        QList<RowScrollController*> list;
        for (qsizetype i = 0; i < g.entries.size(); ++i) {
            list << m_linked->addController();
        }
        // Kept in the same group and entry order as m_groups, because the body finds a row's
        // controller by those two indexes.
        m_rowControllers << list;
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);
    m_grid = new GridContainer(nullptr, GridPadding{});
    row->addWidget(m_grid, 1, Qt::AlignTop);
    m_nextButton = MovraButton::link(
        MovraButtonOptions().withIcon(glyphs::chevronRight).withTooltip(nextColumnTooltip()).withOnPressed([this] {
            m_linked->animateToNextItem();
        }));
    row->addWidget(m_nextButton, 0, Qt::AlignTop);
    // The rows are built once the table is shown and its grid measured; building them for the
    // grid's first guess would throw the work away at once.
    connect(m_grid, &GridContainer::configChanged, this, [this](const GridConfig&) {
        if (isVisible()) {
            rebuild();
        }
    });
}

void KivoScrollableTable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rebuild();
}

KivoScrollableTable::~KivoScrollableTable() = default;

void KivoScrollableTable::onSelectedIndexChanged()
{
    if (m_linked->selectedIndex() == m_selectedIndex) {
        return;
    }
    // Stored even if nothing has been built yet; rebuild() passes it to the new header and body.
    m_selectedIndex = m_linked->selectedIndex();
    // Rows keep their cells; only the old and the new selected column are built anew.
    if (m_header && m_header->headerRow()) {
        m_header->headerRow()->setSelectedIndex(m_selectedIndex);
    }
    if (m_body) {
        m_body->setSelectedIndex(m_selectedIndex);
    }
}

void KivoScrollableTable::rebuild()
{
    const GridConfig config = m_grid->config();
    // The first value column stands for all of them when the paging step is worked out; a table
    // without value columns falls back to a span of 2 on every size.
    const TableFieldConfiguration own = m_headerEntry.fields.size() > 1 ? m_headerEntry.fields[1].config()
                                                                        : TableFieldConfiguration{2, 2, 2};
    // A value column is never narrower than the longest word of a header or the range it shows
    // (a date stays whole in its header tile); all of them alike, so that paging steps evenly.
    int minimumColumn = 0;
    // The widest need wins: minimums of 70, 95 and 60 give every value column at least 95.
    for (int width : columnMinimumWidths(m_headerEntry, m_groups, this)) {
        minimumColumn = std::max(minimumColumn, width);
    }
    const QList<int> minimumWidths(m_linked->itemCount(), minimumColumn);
    // Every build hands the current grid to the group, so the next paging uses its spans.
    m_linked->updateConfig(config, effectiveConfiguration(m_builder, 1, std::nullopt, own), minimumColumn);
    const bool large = config.displaySize == DisplaySize::large;
    // On smaller display sizes the header's first cell holds the next button instead.
    m_nextButton->setVisible(large && m_linked->itemCount() > 0);
    // Same display size: the existing widgets stay, and the step updated above is enough for
    // paging.
    if (m_builtFor && *m_builtFor == config.displaySize && m_content) {
        return;
    }
    m_builtFor = config.displaySize;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* linked = m_linked;
    // The header has no parent yet from which to work out its display size, so the size is passed
    // in.
    m_header = KivoTableHeader::scrollable([linked] { linked->animateToNextItem(); },
                                           [linked] { linked->animateToPreviousItem(); }, m_builder, m_headerEntry,
                                           [linked](int index) { linked->animateToIndex(index); }, m_headerController,
                                           m_selectedIndex, nullptr, config.displaySize);
    if (KivoTableRow* headerRow = m_header->headerRow()) {
        headerRow->setColumnMinimumWidths(minimumWidths);
    }
    column->addWidget(m_header);
    m_body = new KivoTableBody(m_groups, m_rowControllers, m_builder, m_selectedIndex);
    m_body->setColumnMinimumWidths(minimumWidths);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so this area scrolls vertically only; sideways movement
    // comes from the row controllers.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_body);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the body's background filling on.
    m_body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    if (m_content) {
        // Out of the layout and out of sight now; the grid container deletes it later.
        m_grid->layout()->removeWidget(m_content);
        m_content->hide();
    }
    m_content = content;
    m_grid->setChild(content);
}

KivoTableHeader* KivoTableHeader::scrollable(std::function<void()> onNext, std::function<void()> onPrevious,
                                             ConfigurationBuilder configurationBuilder, const TableEntry& headerEntry,
                                             KivoTableRow::TapAction onTap, RowScrollController* headerController,
                                             std::optional<int> selectedIndex, QWidget* parent,
                                             std::optional<DisplaySize> displaySize)
{
    TableEntry entry = headerEntry;
    if (!entry.fields.isEmpty()) {
        const DisplaySize size = displaySize ? *displaySize : displaySizeOf(parent);
        // Captures copies because the cell may be built after this function has returned.
        // Whichever branch runs, the builder takes charge of `text`: it goes into the layout or is
        // deleted.
        auto navigation = [onNext, onPrevious, size](QWidget* context, QWidget* text) -> QWidget* {
            auto* row = new QWidget(context);
            auto* l = new QHBoxLayout(row);
            l->setContentsMargins(0, 0, 0, 0);
            l->setSpacing(0);
            auto* previous = MovraButton::link(MovraButtonOptions()
                                                   .withIcon(glyphs::chevronLeft)
                                                   .withTooltip(previousColumnTooltip())
                                                   .withOnPressed(onPrevious));
            // The table builds its header anew when the display size changes.
            const bool large = size == DisplaySize::large;
            if (large) {
                l->addWidget(text, 1);
                l->addWidget(previous);
            } else {
                // The narrow header cell has room for the two buttons but not the label, and
                // nothing else here would take the unused widget.
                delete text;
                auto* next = MovraButton::link(MovraButtonOptions()
                                                   .withIcon(glyphs::chevronRight)
                                                   .withTooltip(nextColumnTooltip())
                                                   .withOnPressed(onNext));
                l->addWidget(previous);
                l->addStretch(1);
                l->addWidget(next);
            }
            return row;
        };
        entry.fields[0] = TableField::headerWithNavigation(navigation, entry.fields[0].text().value_or(QString()));
    }
    return new KivoTableHeader(std::nullopt, entry, std::move(configurationBuilder), headerController, std::move(onTap),
                               selectedIndex, true, parent);
}

void KivoScrollableTable::handleHorizontalSwipe(std::optional<double> velocity)
{
    const int direction = swipeDirection(velocity, m_selectedIndex, m_linked->itemCount());
    if (direction != 0) {
        m_linked->animateToIndex(m_selectedIndex + direction);
    }
}

void KivoScrollableTable::mousePressEvent(QMouseEvent* e)
{
    // The velocity starts at 0, so a click without movement does not page. Buttons other than the
    // left one leave the drag inactive.
    m_drag = {e->position(), QDateTime::currentMSecsSinceEpoch(), 0, e->button() == Qt::LeftButton};
}

void KivoScrollableTable::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_drag.active) {
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // At least 1 ms, since two moves can share a timestamp and the next line divides by this.
    const qint64 dt = std::max<qint64>(1, now - m_drag.lastMs);
    // Speed of the latest move, not an average over the drag: 12 pixels to the left in 16 ms is
    // −750 pixels per second, enough for the next column.
    m_drag.velocity = (e->position().x() - m_drag.lastPos.x()) * 1000.0 / dt;
    m_drag.lastPos = e->position();
    m_drag.lastMs = now;
}

void KivoScrollableTable::mouseReleaseEvent(QMouseEvent*)
{
    if (m_drag.active) {
        // Cleared first, so a further release without a new press does nothing.
        m_drag.active = false;
        handleHorizontalSwipe(m_drag.velocity);
    }
}

} // namespace movra::kivo_table
