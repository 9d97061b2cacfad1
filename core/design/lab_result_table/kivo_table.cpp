#include "core/design/lab_result_table/kivo_table.h"

#include "core/design/theme/toolkit_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace movra::kivo_table {

KivoTableBody::KivoTableBody(const QList<TableGroup>& groups,
                             const QList<QList<RowScrollController*>>& rowScrollControllers,
                             ConfigurationBuilder configurationBuilder, std::optional<int> selectedIndex,
                             QWidget* parent)
    : QWidget(parent), groups_(groups), controllers_(rowScrollControllers), builder_(std::move(configurationBuilder)),
      selectedIndex_(selectedIndex)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        if (g > 0) {
            items_ << Item{Item::Kind::separator, 9};
        }
        const TableGroup& group = groups_[g];
        if (group.title && !group.title->isEmpty()) {
            items_ << Item{Item::Kind::gap, 12};
            auto* title = new MovraText(MovraTextDef::bodySmall(*group.title), this);
            items_ << Item{Item::Kind::title, 0, title};
            items_ << Item{Item::Kind::gap, 12};
        }
        for (qsizetype j = 0; j < group.entries.size(); ++j) {
            if (j > 0) {
                items_ << Item{Item::Kind::separator, 9};
            }
            Item row{Item::Kind::row};
            row.group = static_cast<int>(g);
            row.entry = static_cast<int>(j);
            rowItems_ << static_cast<int>(items_.size());
            items_ << row;
        }
    }
    // Short tables (and the small tables inside descriptions) are built at once; only long
    // results wait for their rows to come into view.
    if (rowItems_.size() <= kEagerRowCount) {
        for (int index : rowItems_) {
            build(items_[index]);
        }
    }
}

void KivoTableBody::setSelectedIndex(std::optional<int> selectedIndex)
{
    if (selectedIndex == selectedIndex_) {
        return;
    }
    selectedIndex_ = selectedIndex;
    for (int i : rowItems_) {
        if (items_[i].widget) {
            static_cast<KivoTableRow*>(items_[i].widget)->setSelectedIndex(selectedIndex);
        }
    }
    arrange(width(), true);
    updateGeometry();
}

QList<KivoTableRow*> KivoTableBody::rows() const
{
    QList<KivoTableRow*> out;
    for (int i : rowItems_) {
        if (items_[i].widget) {
            out << static_cast<KivoTableRow*>(items_[i].widget);
        }
    }
    return out;
}

KivoTableRow* KivoTableBody::rowAt(int index)
{
    if (index < 0 || index >= rowItems_.size()) {
        return nullptr;
    }
    KivoTableRow* row = build(items_[rowItems_[index]]);
    arrange(width(), true);
    updateGeometry();
    return row;
}

void KivoTableBody::setColumnMinimumWidths(QList<int> widths)
{
    columnMinimumWidths_ = std::move(widths);
    for (KivoTableRow* row : rows()) {
        row->setColumnMinimumWidths(columnMinimumWidths_);
    }
}

KivoTableRow* KivoTableBody::build(Item& item)
{
    if (!item.widget) {
        RowScrollController* controller = nullptr;
        if (item.group < controllers_.size() && item.entry < controllers_[item.group].size()) {
            controller = controllers_[item.group][item.entry];
        }
        auto* row = new KivoTableRow(groups_[item.group].entries[item.entry], controller, builder_, {},
                                     selectedIndex_, this);
        row->setColumnMinimumWidths(columnMinimumWidths_);
        // Sized before it is shown, so showing it does not ask for a size at a made-up width.
        row->setGeometry(0, item.y, width(), estimatedRowHeight_);
        row->show();
        item.widget = row;
        item.measured = false;
    }
    return static_cast<KivoTableRow*>(item.widget);
}

int KivoTableBody::itemHeight(const Item& item, int width) const
{
    switch (item.kind) {
    case Item::Kind::gap:
    case Item::Kind::separator:
        return item.height;
    case Item::Kind::title:
        return std::max(0, item.widget->heightForWidth(width));
    case Item::Kind::row:
        return item.widget ? std::max(0, item.widget->heightForWidth(width)) : estimatedRowHeight_;
    }
    return 0;
}

int KivoTableBody::arrange(int width, bool apply)
{
    int y = 0;
    for (Item& item : items_) {
        const int h = itemHeight(item, width);
        if (apply) {
            item.y = y;
            item.height = h;
            if (item.widget) {
                item.widget->setGeometry(0, y, width, h);
            }
        }
        y += h;
    }
    return y;
}

int KivoTableBody::heightForWidth(int width) const
{
    int y = 0;
    for (const Item& item : items_) {
        y += itemHeight(item, width);
    }
    return y;
}

QSize KivoTableBody::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QSize KivoTableBody::minimumSizeHint() const
{
    return {0, 0};
}

void KivoTableBody::resizeEvent(QResizeEvent*)
{
    const int h = arrange(width(), true);
    inResize_ = true;
    realizeVisible();
    inResize_ = false;
    // A row that grew while this resize was on its way has its new height applied here, before
    // its own layout request arrives and finds nothing changed: the page is told now, or the last
    // rows stay cut off under the next part of the page.
    if (h != height()) {
        updateGeometry();
    }
}

void KivoTableBody::showEvent(QShowEvent*)
{
    watchScrollAreas();
    realizeVisible();
    // Parents finish their own layout after this; look again once they have.
    scheduleRealize();
}

bool KivoTableBody::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest) {
        const int before = items_.isEmpty() ? 0 : items_.last().y + items_.last().height;
        const int after = arrange(width(), true);
        if (after != before || after != height()) {
            updateGeometry();
        }
    } else if (e->type() == QEvent::ParentChange) {
        watching_ = false;
    }
    return QWidget::event(e);
}

void KivoTableBody::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRgb color = movraOf(this).color.divider;
    bool unbuiltInView = false;
    for (const Item& item : items_) {
        const bool inView = event->rect().intersects(QRect(0, item.y, width(), item.height));
        if (item.kind == Item::Kind::separator && inView) {
            p.fillRect(QRect(0, item.y + 4, width(), 1), QColor::fromRgba(color));
        }
        unbuiltInView = unbuiltInView || (inView && item.kind == Item::Kind::row && !item.widget);
    }
    // Whatever brought this part into view (scrolling, a parent moving it), its rows come next.
    if (unbuiltInView) {
        scheduleRealize();
    }
}

void KivoTableBody::watchScrollAreas()
{
    if (watching_) {
        return;
    }
    watching_ = true;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleRealize(); });
        }
    }
}

void KivoTableBody::scheduleRealize()
{
    if (realizePending_) {
        return;
    }
    realizePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            realizePending_ = false;
            realizeVisible();
        },
        Qt::QueuedConnection);
}

void KivoTableBody::realizeVisible()
{
    if (!isVisible() || width() <= 0) {
        return;
    }
    const int heightBefore = items_.isEmpty() ? 0 : items_.last().y + items_.last().height;
    // Rows a little above and below the visible part are built too, so scrolling finds them.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect visible = visibleRegion().boundingRect().adjusted(0, -120, 0, 120);
        if (visible.isEmpty()) {
            break;
        }
        bool built = false;
        for (int index : rowItems_) {
            Item& item = items_[index];
            if (!item.widget && item.y < visible.bottom() && item.y + item.height > visible.top()) {
                build(item);
                built = true;
            }
        }
        if (!built) {
            break;
        }
        // Rows not built yet are assumed as high as the first real one.
        for (int index : rowItems_) {
            if (items_[index].widget) {
                estimatedRowHeight_ = std::max(1, items_[index].widget->heightForWidth(width()));
                break;
            }
        }
        arrange(width(), true);
        updateGeometry();
    }
    // The rows just built replaced estimated heights: the page around the table takes the new
    // height now, before the frame that is due paints the old one and a second frame paints it
    // all again.
    const int heightAfter = items_.isEmpty() ? 0 : items_.last().y + items_.last().height;
    if (heightAfter != heightBefore && !inResize_) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

KivoTable::KivoTable(QList<TableGroup> groups, TableEntry headerEntry, ConfigurationBuilder configurationBuilder,
                     std::optional<TableInformation> information, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), headerEntry_(std::move(headerEntry)),
      builder_(std::move(configurationBuilder)), information_(std::move(information))
{
    grid_ = new GridContainer(nullptr, GridPadding{true, true, true, true});
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grid_);
    connect(grid_, &GridContainer::configChanged, this, [this](const GridConfig& c) { rebuild(c); });
    rebuild(grid_->config());
}

void KivoTable::rebuild(const GridConfig& config)
{
    // Only the header row depends on the display size; column widths reach the rows by layout.
    if (builtFor_ && *builtFor_ == config.displaySize && content_) {
        return;
    }
    builtFor_ = config.displaySize;
    if (!content_) {
        content_ = new QWidget;
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        body_ = new KivoTableBody(groups_, {}, builder_, std::nullopt);
        // Measured once: the header built for another display size needs the same widths.
        minimumWidths_ = columnMinimumWidths(headerEntry_, groups_, this);
        body_->setColumnMinimumWidths(minimumWidths_);
        column->addWidget(body_);
        // A column aligned to the start: height the table is given beyond its content stays
        // below the rows instead of opening a gap under the header.
        column->addStretch(1);
        grid_->setChild(content_);
    }
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    if (header_) {
        column->removeWidget(header_);
        delete header_;
    }
    header_ = new KivoTableHeader(information_, headerEntry_, builder_, nullptr, {}, std::nullopt,
                                  config.displaySize == DisplaySize::large, nullptr);
    if (KivoTableRow* headerRow = header_->headerRow()) {
        headerRow->setColumnMinimumWidths(minimumWidths_);
    }
    column->insertWidget(0, header_);
}

} // namespace movra::kivo_table
