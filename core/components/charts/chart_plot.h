#pragma once

// What the chart element hands the library that draws its plot with Qt Charts (data/app_charts.so):
// plain values only, every colour, name and tick already resolved. Qt Charts and Qt OpenGL
// beneath it are some 2,400 symbol bindings and several megabytes of code that the start of the
// application does not need; the library is opened when the first chart is built. Both sides are
// built from this header by the same compiler against the same Qt.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class QAbstractAxis;
class QChart;
class QChartView;
class QWidget;

namespace movra {

struct ChartPlotAxis
{
    double min = 0;
    double max = 1;
    QString title;
    // A numeric axis: ticks at anchor + n * interval, labelled with this printf format.
    double tickAnchor = 0;
    double tickInterval = 1;
    QString labelFormat = QStringLiteral("%.0f");
    // A date-time axis (x only): its Qt date format; tickCount 0 leaves Qt's own.
    bool dateTime = false;
    QString dateFormat;
    int tickCount = 0;
};

struct ChartPlotSeries
{
    enum class Kind {
        dots, // a scatter of round dots
        line, // a line through the points
        area, // the band between `points` (upper) and `lower`
    };
    Kind kind = Kind::line;
    QString name;
    QColor colour;
    QList<QPointF> points;
    QList<QPointF> lower;
    // A line: its pen's width (0 for Qt's own) and, when not empty, one colour per point, each
    // point then shown as a marker.
    double penWidth = 0;
    QList<QColor> pointColours;
    // A tap on a point shows its tooltip.
    bool tappable = false;
};

struct ChartPlotStyle
{
    QColor text;
    QColor grid;
};

struct ChartPlotDrawing
{
    ChartPlotAxis x;
    ChartPlotAxis y;
    QList<ChartPlotSeries> series;
    ChartPlotStyle style;
    int minimumHeight = 0;
};

// The plot: a chart view with its chart, axes and series. The view is a widget without a parent;
// whoever places it owns it. The plot itself only refers to it.
class ChartPlot
{
public:
    // A tapped point (x, y) at this position in the view.
    using Tapped = std::function<void(double x, double y, QPointF at)>;

    virtual ~ChartPlot() = default;
    virtual QWidget* view() const = 0;
    virtual QChartView* chartView() const = 0;
    virtual QChart* chart() const = 0;
    virtual QAbstractAxis* xAxis() const = 0;
    virtual QAbstractAxis* yAxis() const = 0;
    // The axes' colours anew (a theme switch).
    virtual void restyle(const ChartPlotStyle& style) = 0;
};

// The library's one entry point: a new plot, or nullptr when it cannot be built.
using MakeChartPlotFn = ChartPlot* (*)(const ChartPlotDrawing& drawing, ChartPlot::Tapped tapped);
#define MOVRA_MAKE_CHART_PLOT_SYMBOL "movra_make_chart_plot"

} // namespace movra
