#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class DisplaySizeWatcher;

// What a grid container publishes to the cells below it. Equal when the column width and the
// display size are equal.
struct GridConfig
{
    double outerSpacing = 16;
    int columns = 12;
    double columnWidth = 0;
    double innerSpacing = 8;
    DisplaySize displaySize = DisplaySize::small;

    bool operator==(const GridConfig& o) const { return columnWidth == o.columnWidth && displaySize == o.displaySize; }
    QString toString() const;

    // floor((((W - P) - 88) / 12) * 100) / 100: eleven 8-pixel gutters, cut to two decimals.
    static double columnWidthFor(double width, double horizontalPadding);
    // The nearest enclosing grid container's config; outside one this throws std::logic_error.
    static GridConfig of(const QWidget* widget);
};
size_t qHash(const GridConfig& config, size_t seed = 0);

// Columns a cell spans for a display size: medium falls back to small, large to medium, then small.
int gridSpanFor(DisplaySize size, int small, std::optional<int> medium, std::optional<int> large);
// Width of a cell of that span; a span below 1 takes no room.
double gridCellWidth(int span, const GridConfig& config);

struct GridPadding
{
    bool top = false;
    bool left = false;
    bool right = false;
    bool bottom = false;
};

// Measures its width and publishes the column width, and the window's display size, to the
// cells below it.
class GridContainer : public QWidget
{
    Q_OBJECT
public:
    using Padding = GridPadding;
    explicit GridContainer(QWidget* child = nullptr, Padding padding = {}, QWidget* parent = nullptr);
    // The content is built once with this container's config available through GridConfig::of.
    static GridContainer* builder(const std::function<QWidget*(QWidget* parent, const GridConfig& config)>& build,
                                  QWidget* parent = nullptr);

    // The config the cells are laid out with: that of the width being measured while a height
    // for a width is asked, else that of the container's own width.
    const GridConfig& config() const { return m_probe ? *m_probe : m_config; }
    // What the container publishes at a width; depends on nothing but the width and the window.
    GridConfig configForWidth(int width) const;
    void setChild(QWidget* child);

    // The height the content needs at `width`, computed with the column width of that very width,
    // so layouts that try several widths (a scroll area deciding on its scroll bar) get answers
    // that do not depend on the last layout.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    // Emitted only when the config changed (column width or display size).
    void configChanged(const movra::GridConfig& config);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void recompute();
    void notifyCells();

    Padding m_padding;
    QPointer<QWidget> m_child;
    GridConfig m_config;
    mutable std::optional<GridConfig> m_probe;
    DisplaySizeWatcher* m_watcher;
};

// A cell spanning a number of columns chosen per display size.
class GridItem : public QWidget
{
    Q_OBJECT
public:
    GridItem(int small, std::optional<int> medium, std::optional<int> large, QWidget* child, QWidget* parent = nullptr);

    int small() const { return m_small; }
    int spanFor(DisplaySize size) const { return gridSpanFor(size, m_small, m_medium, m_large); }
    int currentSpan() const;
    double cellWidth() const;
    // The least width at which the child shows whole (its minimum size hint or minimum width).
    int leastContentWidth() const;
    QWidget* child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    int m_small;
    std::optional<int> m_medium;
    std::optional<int> m_large;
    QWidget* m_child;
};

// Lays grid cells out left to right, wrapping onto new lines (8 pixels between cells,
// runSpacing between lines); cells with span 0 are dropped. A cell narrower than its content's
// least width takes the whole line.
class GridWrap : public QWidget
{
    Q_OBJECT
public:
    explicit GridWrap(const QList<GridItem*>& children, std::optional<double> runSpacing = {},
                      QWidget* parent = nullptr);
    QList<GridItem*> items() const { return m_items; }
    // Cells of one kind (cards): as many share a line as the spans give and the widest need
    // allows, all of one width, so the column count follows the width.
    void setUniformCells(bool uniform);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    int arrange(int width, bool apply, const GridConfig& config) const;

    QList<GridItem*> m_items;
    double m_runSpacing;
    bool m_uniformCells = false;
};

// Grid cells on one line, distributed like space-between by default.
class GridRow : public QWidget
{
    Q_OBJECT
public:
    enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
    explicit GridRow(const QList<GridItem*>& children, MainAxisAlignment alignment = MainAxisAlignment::spaceBetween,
                     QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void arrange();

    QList<GridItem*> m_items;
    MainAxisAlignment m_alignment;
};

// The older size classes of ResponsiveLayout: small below 767, large from 1279.
enum class WidgetDisplaySize { large, medium, small };
WidgetDisplaySize widgetDisplaySizeFor(double width, double smallBreakpoint = 767, double largeBreakpoint = 1279);
QString widgetDisplaySizeName(WidgetDisplaySize size);

// Shows `largeLayout` on large widths and `smallLayout` otherwise, measuring its own width.
class ResponsiveLayout : public QWidget
{
    Q_OBJECT
public:
    ResponsiveLayout(QWidget* largeLayout, QWidget* smallLayout, QWidget* parent = nullptr);
    static constexpr double largeBreakpoint = 1279;
    static constexpr double smallBreakpoint = 767;

    WidgetDisplaySize sizeClass() const { return m_sizeClass; }
    QWidget* currentLayout() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(double width);

    QWidget* m_large;
    QWidget* m_small;
    QStackedLayout* m_stack;
    WidgetDisplaySize m_sizeClass = WidgetDisplaySize::large;
};

} // namespace movra
