#include "core/design/grid/grid.h"

#include "core/design/theme/toolkit_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace movra {

namespace {
QEvent::Type gridChangeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QString shortestDouble(double v)
{
    QString s = QString::number(v, 'g', 17);
    // Shortest round-trip form, with ".0" for whole numbers (16.0, 8.0).
    for (int prec = 1; prec <= 17; ++prec) {
        const QString t = QString::number(v, 'g', prec);
        if (t.toDouble() == v) {
            s = t;
            break;
        }
    }
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('n'))) {
        s += QStringLiteral(".0");
    }
    return s;
}

const GridContainer* enclosingContainer(const QWidget* w)
{
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* c = qobject_cast<const GridContainer*>(p)) {
            return c;
        }
    }
    return nullptr;
}

// Qt lays a widget's children out for its new size before the widget's own resize handler
// runs; a container that measured itself only there would let its cells arrange with the
// column width of the previous size. This layout takes the measure first.
//
// Layouts ask a widget with a layout for its height at a width through that layout, not through
// the widget: so the layout is also where the cells get the column width of the width asked.
class MeasuringLayout : public QVBoxLayout
{
public:
    using Probe = std::function<int(int containerWidth, const std::function<int()>& measure)>;
    MeasuringLayout(QWidget* parent, std::function<void()> measure, Probe probe)
        : QVBoxLayout(parent)
        , m_measure(std::move(measure))
        , m_probe(std::move(probe))
    {
    }
    void setGeometry(const QRect& rect) override
    {
        m_measure();
        QVBoxLayout::setGeometry(rect);
    }
    int heightForWidth(int width) const override
    {
        return m_probe(containerWidth(width), [&] { return QVBoxLayout::heightForWidth(width); });
    }
    int minimumHeightForWidth(int width) const override
    {
        return m_probe(containerWidth(width), [&] { return QVBoxLayout::minimumHeightForWidth(width); });
    }

private:
    // A box layout is asked for the width its margins are still part of (it takes them off
    // itself); only the container widget's own margins are already gone. Adding the layout's
    // padding here measured a padded grid with the columns of a wider one: its rows came out too
    // low and their last lines were cut.
    int containerWidth(int width) const
    {
        const QMargins m = parentWidget() ? parentWidget()->contentsMargins() : QMargins();
        return width + m.left() + m.right();
    }

    std::function<void()> m_measure;
    Probe m_probe;
};
} // namespace

QString GridConfig::toString() const
{
    return QStringLiteral(
               "GridConfig(outerSpacing: %1, columns: %2, columnWidth: %3, innerSpacing: %4, displaySize: %5)")
        .arg(shortestDouble(outerSpacing))
        .arg(columns)
        .arg(shortestDouble(columnWidth), shortestDouble(innerSpacing), displaySizeName(displaySize));
}

double GridConfig::columnWidthFor(double width, double padding)
{
    return std::floor((((width - padding) - 88.0) / 12.0) * 100.0) / 100.0;
}

GridConfig GridConfig::of(const QWidget* widget)
{
    if (const GridContainer* c = enclosingContainer(widget)) {
        return c->config();
    }
    throw std::logic_error("GridConfig::of needs an enclosing GridContainer");
}

size_t qHash(const GridConfig& c, size_t seed)
{
    return qHashMulti(seed, c.columnWidth, static_cast<int>(c.displaySize));
}

int gridSpanFor(DisplaySize size, int small, std::optional<int> medium, std::optional<int> large)
{
    switch (size) {
    case DisplaySize::small: return small;
    case DisplaySize::medium: return medium.value_or(small);
    case DisplaySize::large: return large ? *large : medium.value_or(small);
    }
    return small;
}

double gridCellWidth(int span, const GridConfig& config)
{
    if (span < 1 || config.columnWidth <= 0) {
        return 0;
    }
    // A grid narrower than its gutters gives a column width <= 0; cells then take no room.
    return qMax(0.0, span * config.columnWidth + (span - 1) * config.innerSpacing);
}

GridContainer::GridContainer(QWidget* child, Padding padding, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_watcher(new DisplaySizeWatcher(this))
{
    auto* layout = new MeasuringLayout(
        this, [this] { recompute(); },
        [this](int containerWidth, const std::function<int()>& measure) {
            // The cells read the config through GridConfig::of while the layout measures them:
            // for the time of this question it is the config of the width asked.
            const std::optional<GridConfig> outer = m_probe;
            m_probe = configForWidth(containerWidth);
            const int height = measure();
            m_probe = outer;
            return height;
        });
    layout->setContentsMargins(m_padding.left ? 16 : 0, m_padding.top ? 16 : 0, m_padding.right ? 16 : 0,
                               m_padding.bottom ? 16 : 0);
    layout->setSpacing(0);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this] { recompute(); });
    recompute();
    setChild(child);
}

GridContainer* GridContainer::builder(const std::function<QWidget*(QWidget*, const GridConfig&)>& build,
                                      QWidget* parent)
{
    auto* container = new GridContainer(nullptr, {}, parent);
    container->setChild(build(container, container->config()));
    return container;
}

void GridContainer::setChild(QWidget* child)
{
    if (m_child) {
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child) {
        layout()->addWidget(m_child);
        notifyCells();
    }
}

void GridContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    recompute();
}

GridConfig GridContainer::configForWidth(int width) const
{
    const double p = (m_padding.left ? 16 : 0) + (m_padding.right ? 16 : 0);
    GridConfig config;
    config.columnWidth = GridConfig::columnWidthFor(width, p);
    config.displaySize = displaySizeOf(this);
    return config;
}

bool GridContainer::hasHeightForWidth() const
{
    return layout() != nullptr && layout()->hasHeightForWidth();
}

int GridContainer::heightForWidth(int width) const
{
    // The layout takes the config of the width asked (MeasuringLayout).
    return hasHeightForWidth() ? layout()->totalHeightForWidth(width) : -1;
}

void GridContainer::recompute()
{
    const GridConfig next = configForWidth(width());
    if (next == m_config) {
        return;
    }
    m_config = next;
    notifyCells();
    emit configChanged(m_config);
}

void GridContainer::notifyCells()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<GridItem*>(w) || qobject_cast<GridWrap*>(w) || qobject_cast<GridRow*>(w)) {
            w->updateGeometry();
            QEvent e(gridChangeEventType());
            QCoreApplication::sendEvent(w, &e);
        }
    }
}

GridItem::GridItem(int small, std::optional<int> medium, std::optional<int> large, QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_small(small)
    , m_medium(medium)
    , m_large(large)
    , m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child) {
        layout->addWidget(m_child);
    }
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(m_child && m_child->hasHeightForWidth());
    setSizePolicy(policy);
}

int GridItem::currentSpan() const
{
    return spanFor(GridConfig::of(this).displaySize);
}

double GridItem::cellWidth() const
{
    const GridConfig c = GridConfig::of(this);
    return gridCellWidth(spanFor(c.displaySize), c);
}

QSize GridItem::sizeHint() const
{
    const int w = static_cast<int>(std::floor(cellWidth()));
    if (w <= 0) {
        return {0, 0};
    }
    const int h = !m_child                       ? 0
                  : m_child->hasHeightForWidth() ? m_child->heightForWidth(w)
                                                 : m_child->sizeHint().expandedTo(m_child->minimumSize()).height();
    return {w, h};
}

QSize GridItem::minimumSizeHint() const
{
    return sizeHint();
}

int GridItem::leastContentWidth() const
{
    if (!m_child || m_child->isHidden()) {
        return 0;
    }
    return qMax(m_child->minimumSizeHint().width(), m_child->minimumWidth());
}

bool GridItem::hasHeightForWidth() const
{
    return m_child && m_child->hasHeightForWidth();
}

int GridItem::heightForWidth(int width) const
{
    return m_child ? m_child->heightForWidth(width) : 0;
}

GridWrap::GridWrap(const QList<GridItem*>& children, std::optional<double> runSpacing, QWidget* parent)
    : QWidget(parent)
    , m_items(children)
    , m_runSpacing(runSpacing.value_or(8))
{
    for (GridItem* item : m_items) {
        item->setParent(this);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void GridWrap::setUniformCells(bool uniform)
{
    m_uniformCells = uniform;
    updateGeometry();
}

int GridWrap::arrange(int width, bool apply) const
{
    return arrange(width, apply, GridConfig::of(this));
}

int GridWrap::arrange(int width, bool apply, const GridConfig& config) const
{
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    bool lineEmpty = true;
    const auto spanOf = [&config](const GridItem* item) { return item->spanFor(config.displaySize); };
    // A cell narrower than the least its content needs would cut it (a chosen entry's avatars,
    // texts and buttons side by side): it takes the whole line. In a grid of like cells (cards)
    // the count per line drops from what the spans give until every cell holds the widest need,
    // all cells keeping one width.
    double uniformWidth = 0;
    if (m_uniformCells && width > 0) {
        int perLine = 12;
        int least = 0;
        for (GridItem* item : m_items) {
            if (spanOf(item) > 0) {
                perLine = qMin(perLine, qMax(1, 12 / spanOf(item)));
                least = qMax(least, item->leastContentWidth());
            }
        }
        for (; perLine >= 1; --perLine) {
            uniformWidth = std::floor((width - 8.0 * (perLine - 1)) / perLine);
            if (uniformWidth >= least) {
                break;
            }
        }
        uniformWidth = qMax(1.0, uniformWidth);
    }
    for (GridItem* item : m_items) {
        if (spanOf(item) == 0) {
            if (apply) {
                item->hide();
            }
            continue;
        }
        double w = gridCellWidth(spanOf(item), config);
        if (uniformWidth > 0) {
            w = uniformWidth;
        } else if (w < item->leastContentWidth() && w < width) {
            w = width;
        }
        const int iw = static_cast<int>(std::floor(w));
        if (!lineEmpty && x + w > width + 0.5) {
            y += lineHeight + m_runSpacing;
            x = 0;
            lineHeight = 0;
            lineEmpty = true;
        }
        const int h = item->hasHeightForWidth() ? item->heightForWidth(iw) : item->sizeHint().height();
        if (apply) {
            item->setGeometry(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)), iw, h);
            item->show();
        }
        x += w + 8;
        lineHeight = qMax<double>(lineHeight, h);
        lineEmpty = false;
    }
    return static_cast<int>(std::ceil(y + lineHeight));
}

// The size hints depend on the cells and on the width of the grid container, never on the
// wrap's own current size: a hint that followed the last layout would hand a layout trying
// another width (a scroll bar coming or going) the answer for the old one.
QSize GridWrap::sizeHint() const
{
    const GridConfig config = GridConfig::of(this);
    const int nominal = qMax(1, static_cast<int>(std::floor(gridCellWidth(config.columns, config))));
    return {nominal, arrange(nominal, false, config)};
}

QSize GridWrap::minimumSizeHint() const
{
    // The height follows the width through heightForWidth.
    return {0, 0};
}

int GridWrap::heightForWidth(int width) const
{
    return arrange(width, false);
}

void GridWrap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

bool GridWrap::event(QEvent* event)
{
    if (event->type() == gridChangeEventType() || event->type() == QEvent::LayoutRequest) {
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

GridRow::GridRow(const QList<GridItem*>& children, MainAxisAlignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_items(children)
    , m_alignment(alignment)
{
    for (GridItem* item : m_items) {
        item->setParent(this);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize GridRow::sizeHint() const
{
    int w = 0;
    for (GridItem* item : m_items) {
        w += item->currentSpan() < 1 ? 0 : static_cast<int>(std::floor(item->cellWidth()));
    }
    return {w, heightForWidth(w)};
}

QSize GridRow::minimumSizeHint() const
{
    return {0, heightForWidth(0)};
}

int GridRow::heightForWidth(int) const
{
    // The cells keep their spans whatever the row's width: the height follows the column width.
    int h = 0;
    for (GridItem* item : m_items) {
        const int w = item->currentSpan() < 1 ? 0 : static_cast<int>(std::floor(item->cellWidth()));
        if (w > 0) {
            h = qMax(h, item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height());
        }
    }
    return h;
}

void GridRow::arrange()
{
    double used = 0;
    QList<double> widths;
    for (GridItem* item : m_items) {
        widths.append(item->currentSpan() < 1 ? 0 : std::floor(item->cellWidth()));
        used += widths.last();
    }
    const double free = qMax(0.0, width() - used);
    const int n = static_cast<int>(m_items.size());
    double x = 0;
    double gap = 0;
    switch (m_alignment) {
    case MainAxisAlignment::start: break;
    case MainAxisAlignment::end: x = free; break;
    case MainAxisAlignment::center: x = free / 2; break;
    case MainAxisAlignment::spaceBetween: gap = n > 1 ? free / (n - 1) : 0; break;
    case MainAxisAlignment::spaceAround:
        gap = n > 0 ? free / n : 0;
        x = gap / 2;
        break;
    case MainAxisAlignment::spaceEvenly:
        gap = free / (n + 1);
        x = gap;
        break;
    }
    for (int i = 0; i < n; ++i) {
        GridItem* item = m_items[i];
        const int w = static_cast<int>(widths[i]);
        const int h = w > 0 ? (item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height()) : 0;
        item->setGeometry(static_cast<int>(std::round(x)), 0, w, h);
        item->setVisible(w > 0);
        x += widths[i] + gap;
    }
}

void GridRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

bool GridRow::event(QEvent* event)
{
    if (event->type() == gridChangeEventType() || event->type() == QEvent::LayoutRequest) {
        arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

WidgetDisplaySize widgetDisplaySizeFor(double width, double smallBreakpoint, double largeBreakpoint)
{
    if (std::isinf(width) || std::isnan(width)) {
        return WidgetDisplaySize::large;
    }
    if (width < smallBreakpoint) {
        return WidgetDisplaySize::small;
    }
    if (width >= largeBreakpoint) {
        return WidgetDisplaySize::large;
    }
    return WidgetDisplaySize::medium;
}

QString widgetDisplaySizeName(WidgetDisplaySize size)
{
    switch (size) {
    case WidgetDisplaySize::large: return QStringLiteral("WidgetDisplaySize.large");
    case WidgetDisplaySize::medium: return QStringLiteral("WidgetDisplaySize.medium");
    case WidgetDisplaySize::small: return QStringLiteral("WidgetDisplaySize.small");
    }
    return {};
}

ResponsiveLayout::ResponsiveLayout(QWidget* largeLayout, QWidget* smallLayout, QWidget* parent)
    : QWidget(parent)
    , m_large(largeLayout)
    , m_small(smallLayout)
    , m_stack(new QStackedLayout(this))
{
    m_stack->addWidget(m_large);
    m_stack->addWidget(m_small);
    choose(width());
}

QWidget* ResponsiveLayout::currentLayout() const
{
    return m_stack->currentWidget();
}

void ResponsiveLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    choose(event->size().width());
}

void ResponsiveLayout::choose(double width)
{
    m_sizeClass = widgetDisplaySizeFor(width, smallBreakpoint, largeBreakpoint);
    m_stack->setCurrentWidget(m_sizeClass == WidgetDisplaySize::large ? m_large : m_small);
}

} // namespace movra
