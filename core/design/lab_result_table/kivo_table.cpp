#include "core/design/lab_result_table/kivo_table.h"

#include "core/design/theme/toolkit_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace movra::kivo_table {

KivoTableBody::KivoTableBody(const QList<TableGroup>& groups,
                             const QList<QList<RowScrollController*>>& rowScrollControllers,
                             ConfigurationBuilder configurationBuilder, std::optional<int> selectedIndex,
                             QWidget* parent)
    : QWidget(parent)
    , m_groups(withinPictureBudget(groups))
    , m_controllers(rowScrollControllers)
    , m_builder(std::move(configurationBuilder))
    , m_selectedIndex(selectedIndex)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        if (g > 0) {
            m_items << Item{Item::Kind::separator, 9};
        }
        const TableGroup& group = m_groups[g];
        if (group.title && !group.title->isEmpty()) {
            m_items << Item{Item::Kind::gap, 12};
            auto* title = new MovraText(MovraTextDef::bodySmall(*group.title), this);
            m_items << Item{Item::Kind::title, 0, title};
            m_items << Item{Item::Kind::gap, 12};
        }
        for (qsizetype j = 0; j < group.entries.size(); ++j) {
            if (j > 0) {
                m_items << Item{Item::Kind::separator, 9};
            }
            Item row{Item::Kind::row};
            row.group = static_cast<int>(g);
            row.entry = static_cast<int>(j);
            m_rowItems << static_cast<int>(m_items.size());
            m_items << row;
        }
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        switch (m_items[i].kind) {
        case Item::Kind::gap:
        case Item::Kind::separator: m_fixedHeight += m_items[i].height; break;
        case Item::Kind::title: m_measuredItems << int(i); break;
        case Item::Kind::row: ++m_unbuiltRows; break;
        }
    }
    // Short tables (and the small tables inside descriptions) are built at once; only long
    // results wait for their rows to come into view.
    if (m_rowItems.size() <= kEagerRowCount) {
        for (int index : m_rowItems) {
            build(m_items[index]);
        }
    }
}

void KivoTableBody::setSelectedIndex(std::optional<int> selectedIndex)
{
    if (selectedIndex == m_selectedIndex) {
        return;
    }
    m_selectedIndex = selectedIndex;
    for (int i : m_rowItems) {
        if (m_items[i].widget) {
            static_cast<KivoTableRow*>(m_items[i].widget)->setSelectedIndex(selectedIndex);
        }
    }
    arrange(width(), true);
    updateGeometry();
}

QList<KivoTableRow*> KivoTableBody::rows() const
{
    QList<KivoTableRow*> out;
    for (int i : m_rowItems) {
        if (m_items[i].widget) {
            out << static_cast<KivoTableRow*>(m_items[i].widget);
        }
    }
    return out;
}

KivoTableRow* KivoTableBody::rowAt(int index)
{
    if (index < 0 || index >= m_rowItems.size()) {
        return nullptr;
    }
    KivoTableRow* row = build(m_items[m_rowItems[index]]);
    arrange(width(), true);
    updateGeometry();
    return row;
}

void KivoTableBody::setColumnMinimumWidths(QList<int> widths)
{
    m_columnMinimumWidths = std::move(widths);
    for (KivoTableRow* row : rows()) {
        row->setColumnMinimumWidths(m_columnMinimumWidths);
    }
}

KivoTableRow* KivoTableBody::build(Item& item)
{
    if (!item.widget) {
        RowScrollController* controller = nullptr;
        if (item.group < m_controllers.size() && item.entry < m_controllers[item.group].size()) {
            controller = m_controllers[item.group][item.entry];
        }
        auto* row = new KivoTableRow(m_groups[item.group].entries[item.entry], controller, m_builder, {},
                                     m_selectedIndex, this);
        row->setColumnMinimumWidths(m_columnMinimumWidths);
        // Sized before it is shown, so showing it does not ask for a size at a made-up width.
        row->setGeometry(0, item.y, width(), m_estimatedRowHeight);
        row->show();
        item.widget = row;
        item.measured = false;
        --m_unbuiltRows;
        const int index = int(&item - m_items.constData());
        m_measuredItems.insert(std::lower_bound(m_measuredItems.begin(), m_measuredItems.end(), index), index);
    }
    return static_cast<KivoTableRow*>(item.widget);
}

int KivoTableBody::itemHeight(const Item& item, int width) const
{
    switch (item.kind) {
    case Item::Kind::gap:
    case Item::Kind::separator: return item.height;
    case Item::Kind::title:
        if (item.titleWidth != width) {
            item.titleHeight = std::max(0, item.widget->heightForWidth(width));
            item.titleWidth = width;
        }
        return item.titleHeight;
    case Item::Kind::row: return item.widget ? std::max(0, item.widget->heightForWidth(width)) : m_estimatedRowHeight;
    }
    return 0;
}

int KivoTableBody::arrange(int width, bool apply)
{
    if (!apply) {
        return heightForWidth(width);
    }
    int y = 0;
    for (Item& item : m_items) {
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
    // Layouts ask this often: only what has a widget is measured.
    int y = m_fixedHeight + m_unbuiltRows * m_estimatedRowHeight;
    for (int index : m_measuredItems) {
        y += itemHeight(m_items[index], width);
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
    m_inResize = true;
    realizeVisible();
    m_inResize = false;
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
    if (e->type() == QEvent::LayoutRequest || e->type() == themeChangeEventType()) {
        // A title may have changed its height (its theme, its text): measured anew.
        for (int index : std::as_const(m_measuredItems)) {
            m_items[index].titleWidth = -1;
        }
    }
    if (e->type() == QEvent::LayoutRequest) {
        const int before = m_items.isEmpty() ? 0 : m_items.last().y + m_items.last().height;
        const int after = arrange(width(), true);
        if (after != before || after != height()) {
            updateGeometry();
        }
    } else if (e->type() == QEvent::ParentChange) {
        m_watching = false;
    }
    return QWidget::event(e);
}

void KivoTableBody::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRgb color = movraOf(this).color.divider;
    bool unbuiltInView = false;
    for (const Item& item : m_items) {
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
    if (m_watching) {
        return;
    }
    m_watching = true;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleRealize(); });
        }
    }
}

void KivoTableBody::scheduleRealize()
{
    if (m_realizePending) {
        return;
    }
    m_realizePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_realizePending = false;
            realizeVisible();
        },
        Qt::QueuedConnection);
}

void KivoTableBody::realizeVisible()
{
    if (!isVisible() || width() <= 0) {
        return;
    }
    const int heightBefore = m_items.isEmpty() ? 0 : m_items.last().y + m_items.last().height;
    // Rows a little above and below the visible part are built too, so scrolling finds them.
    for (int pass = 0; pass < 4; ++pass) {
        const QRect visible = visibleRegion().boundingRect().adjusted(0, -120, 0, 120);
        if (visible.isEmpty()) {
            break;
        }
        bool built = false;
        for (int index : m_rowItems) {
            Item& item = m_items[index];
            if (!item.widget && item.y < visible.bottom() && item.y + item.height > visible.top()) {
                build(item);
                built = true;
            }
        }
        if (!built) {
            break;
        }
        // Rows not built yet are assumed as high as the first real one.
        for (int index : m_rowItems) {
            if (m_items[index].widget) {
                m_estimatedRowHeight = std::max(1, m_items[index].widget->heightForWidth(width()));
                break;
            }
        }
        arrange(width(), true);
        updateGeometry();
    }
    // The rows just built replaced estimated heights: the page around the table takes the new
    // height now, before the frame that is due paints the old one and a second frame paints it
    // all again.
    const int heightAfter = m_items.isEmpty() ? 0 : m_items.last().y + m_items.last().height;
    if (heightAfter != heightBefore && !m_inResize) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

KivoTable::KivoTable(QList<TableGroup> groups, TableEntry headerEntry, ConfigurationBuilder configurationBuilder,
                     std::optional<TableInformation> information, QWidget* parent)
    : QWidget(parent)
    , m_groups(std::move(groups))
    , m_headerEntry(std::move(headerEntry))
    , m_builder(std::move(configurationBuilder))
    , m_information(std::move(information))
{
    m_grid = new GridContainer(nullptr, GridPadding{true, true, true, true});
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_grid);
    connect(m_grid, &GridContainer::configChanged, this, [this](const GridConfig& c) { rebuild(c); });
    rebuild(m_grid->config());
}

void KivoTable::rebuild(const GridConfig& config)
{
    // Only the header row depends on the display size; column widths reach the rows by layout.
    if (m_builtFor && *m_builtFor == config.displaySize && m_content) {
        return;
    }
    m_builtFor = config.displaySize;
    if (!m_content) {
        m_content = new QWidget;
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_body = new KivoTableBody(m_groups, {}, m_builder, std::nullopt);
        // Measured once: the header built for another display size needs the same widths.
        m_minimumWidths = columnMinimumWidths(m_headerEntry, m_groups, this);
        m_body->setColumnMinimumWidths(m_minimumWidths);
        column->addWidget(m_body);
        // A column aligned to the start: height the table is given beyond its content stays
        // below the rows instead of opening a gap under the header.
        column->addStretch(1);
        m_grid->setChild(m_content);
    }
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    if (m_header) {
        column->removeWidget(m_header);
        delete m_header;
    }
    // The column headings on every display size: without them the values of the smaller layouts
    // stand unlabelled.
    m_header = new KivoTableHeader(m_information, m_headerEntry, m_builder, nullptr, {}, std::nullopt, true, nullptr);
    if (KivoTableRow* headerRow = m_header->headerRow()) {
        headerRow->setColumnMinimumWidths(m_minimumWidths);
    }
    column->insertWidget(0, m_header);
}

} // namespace movra::kivo_table
