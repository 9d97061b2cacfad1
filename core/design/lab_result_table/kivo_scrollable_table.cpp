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
    : QObject(parent), itemCount_(std::max(0, itemCount)), onSelectedIndexChanged_(std::move(onSelectedIndexChanged)),
      animation_(new QVariantAnimation(this))
{
    animation_->setDuration(200);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toDouble()); });
}

RowScrollController* KivoScrollableTableLinkedScrollControllerGroup::addController()
{
    auto* c = new RowScrollController(this);
    c->jumpTo(controllers_.isEmpty() ? 0 : controllers_.first()->offset());
    controllers_ << c;
    return c;
}

bool KivoScrollableTableLinkedScrollControllerGroup::isAnimating() const
{
    return animation_->state() == QAbstractAnimation::Running;
}

void KivoScrollableTableLinkedScrollControllerGroup::updateConfig(const GridConfig& grid,
                                                                  const TableFieldConfiguration& configuration,
                                                                  int minimumColumnWidth)
{
    grid_ = grid;
    const int span = configuration.spanFor(grid.displaySize);
    double extent = grid.columnWidth * span + (span - 1) * grid.innerSpacing + grid.innerSpacing;
    if (span > 0 && minimumColumnWidth > 0) {
        // The rows round the grid's width of a column as they lay it out: the same here, so that
        // paging lands on a column's edge.
        const int column = std::max(int(std::lround(gridCellWidth(span, grid))), minimumColumnWidth);
        extent = column + std::lround(grid.innerSpacing);
    }
    // A hidden column (span 0) or a grid not measured yet moves nothing.
    itemExtent_ = std::isfinite(extent) ? std::max(0.0, extent) : 0;
}

void KivoScrollableTableLinkedScrollControllerGroup::animateToIndex(int index)
{
    if (itemCount_ <= 0) {
        return;
    }
    selectedIndex_ = std::clamp(index, 0, itemCount_ - 1);
    if (onSelectedIndexChanged_) {
        onSelectedIndexChanged_();
    }
    animateTo(selectedIndex_);
}

void KivoScrollableTableLinkedScrollControllerGroup::animateTo(int index)
{
    // The last column is scrolled to again whenever it is asked for.
    if (index < itemCount_ - 1 && index == lastIndex_) {
        return;
    }
    lastIndex_ = index;
    target_ = index * itemExtent_;
    const double from = controllers_.isEmpty() ? 0 : controllers_.first()->offset();
    animation_->stop();
    if (!animate_) {
        setOffset(target_);
        return;
    }
    animation_->setStartValue(from);
    animation_->setEndValue(target_);
    animation_->start();
}

void KivoScrollableTableLinkedScrollControllerGroup::setOffset(double offset)
{
    for (RowScrollController* c : controllers_) {
        c->jumpTo(offset);
    }
}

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
    : QWidget(parent), groups_(std::move(groups)), headerEntry_(std::move(headerEntry)),
      builder_(std::move(configurationBuilder))
{
    const int itemCount = std::max<int>(0, static_cast<int>(headerEntry_.fields.size()) - 1);
    linked_ = new KivoScrollableTableLinkedScrollControllerGroup(itemCount, [this] { onSelectedIndexChanged(); },
                                                                 this);
    headerController_ = linked_->addController();
    for (const TableGroup& g : groups_) {
        QList<RowScrollController*> list;
        for (qsizetype i = 0; i < g.entries.size(); ++i) {
            list << linked_->addController();
        }
        rowControllers_ << list;
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(0);
    grid_ = new GridContainer(nullptr, GridPadding{});
    row->addWidget(grid_, 1, Qt::AlignTop);
    nextButton_ = MovraButton::link(MovraButtonOptions()
                                        .withIcon(glyphs::chevronRight)
                                        .withTooltip(nextColumnTooltip())
                                        .withOnPressed([this] { linked_->animateToNextItem(); }));
    row->addWidget(nextButton_, 0, Qt::AlignTop);
    // The rows are built once the table is shown and its grid measured; building them for the
    // grid's first guess would throw the work away at once.
    connect(grid_, &GridContainer::configChanged, this, [this](const GridConfig&) {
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
    if (linked_->selectedIndex() == selectedIndex_) {
        return;
    }
    selectedIndex_ = linked_->selectedIndex();
    // Rows keep their cells; only the old and the new selected column are built anew.
    if (header_ && header_->headerRow()) {
        header_->headerRow()->setSelectedIndex(selectedIndex_);
    }
    if (body_) {
        body_->setSelectedIndex(selectedIndex_);
    }
}

void KivoScrollableTable::rebuild()
{
    const GridConfig config = grid_->config();
    const TableFieldConfiguration own = headerEntry_.fields.size() > 1 ? headerEntry_.fields[1].config()
                                                                        : TableFieldConfiguration{2, 2, 2};
    // A value column is never narrower than the longest word of a header or the range it shows
    // (a date stays whole in its header tile); all of them alike, so that paging steps evenly.
    int minimumColumn = 0;
    for (int width : columnMinimumWidths(headerEntry_, groups_, this)) {
        minimumColumn = std::max(minimumColumn, width);
    }
    const QList<int> minimumWidths(linked_->itemCount(), minimumColumn);
    // Every build hands the current grid to the group, so the next paging uses its spans.
    linked_->updateConfig(config, effectiveConfiguration(builder_, 1, std::nullopt, own), minimumColumn);
    const bool large = config.displaySize == DisplaySize::large;
    nextButton_->setVisible(large && linked_->itemCount() > 0);
    if (builtFor_ && *builtFor_ == config.displaySize && content_) {
        return;
    }
    builtFor_ = config.displaySize;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* linked = linked_;
    header_ = KivoTableHeader::scrollable([linked] { linked->animateToNextItem(); },
                                          [linked] { linked->animateToPreviousItem(); }, builder_, headerEntry_,
                                          [linked](int index) { linked->animateToIndex(index); }, headerController_,
                                          selectedIndex_, nullptr, config.displaySize);
    if (KivoTableRow* headerRow = header_->headerRow()) {
        headerRow->setColumnMinimumWidths(minimumWidths);
    }
    column->addWidget(header_);
    body_ = new KivoTableBody(groups_, rowControllers_, builder_, selectedIndex_);
    body_->setColumnMinimumWidths(minimumWidths);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body_);
    scroll->viewport()->setAutoFillBackground(false);
    body_->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    if (content_) {
        // Out of the layout and out of sight now; the grid container deletes it later.
        grid_->layout()->removeWidget(content_);
        content_->hide();
    }
    content_ = content;
    grid_->setChild(content);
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
    return new KivoTableHeader(std::nullopt, entry, std::move(configurationBuilder), headerController,
                               std::move(onTap), selectedIndex, true, parent);
}

void KivoScrollableTable::handleHorizontalSwipe(std::optional<double> velocity)
{
    const int direction = swipeDirection(velocity, selectedIndex_, linked_->itemCount());
    if (direction != 0) {
        linked_->animateToIndex(selectedIndex_ + direction);
    }
}

void KivoScrollableTable::mousePressEvent(QMouseEvent* e)
{
    drag_ = {e->position(), QDateTime::currentMSecsSinceEpoch(), 0, e->button() == Qt::LeftButton};
}

void KivoScrollableTable::mouseMoveEvent(QMouseEvent* e)
{
    if (!drag_.active) {
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 dt = std::max<qint64>(1, now - drag_.lastMs);
    drag_.velocity = (e->position().x() - drag_.lastPos.x()) * 1000.0 / dt;
    drag_.lastPos = e->position();
    drag_.lastMs = now;
}

void KivoScrollableTable::mouseReleaseEvent(QMouseEvent*)
{
    if (drag_.active) {
        drag_.active = false;
        handleHorizontalSwipe(drag_.velocity);
    }
}

} // namespace movra::kivo_table
