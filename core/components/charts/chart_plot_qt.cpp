// data/app_charts.so: the chart element's plot drawn with Qt Charts. Opened on demand by the
// first chart built (chart_plot_loader.cpp); it knows nothing of the design system or the texts,
// everything it draws comes resolved in the description it is handed.
#include "core/components/charts/chart_plot.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace movra {

namespace {

// Axis lines and labels in the theme's text colour, grid lines in its grid colour: a dark
// theme's grid stays in the background instead of crossing the plot in white.
void styleAxis(QAbstractAxis* axis, const QString& title, const ChartPlotStyle& style)
{
    QFont titleFont = axis->titleFont();
    titleFont.setPixelSize(12);
    titleFont.setBold(false);
    axis->setTitleFont(titleFont);
    axis->setTitleText(title);
    axis->setTitleBrush(style.text);
    axis->setLabelsColor(style.text);
    axis->setLinePen(QPen(style.text, 1.0));
    QPen grid(style.grid, 0.7);
    axis->setGridLinePen(grid);
    grid.setWidthF(0.5);
    axis->setMinorGridLinePen(grid);
}

QAbstractAxis* makeAxis(const ChartPlotAxis& drawing)
{
    if (drawing.dateTime) {
        auto* axis = new QDateTimeAxis;
        axis->setFormat(drawing.dateFormat);
        if (drawing.tickCount > 0) {
            axis->setTickCount(drawing.tickCount);
        }
        axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(drawing.min)),
                       QDateTime::fromMSecsSinceEpoch(qint64(drawing.max)));
        return axis;
    }
    auto* axis = new QValueAxis;
    axis->setRange(drawing.min, drawing.max);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(drawing.tickAnchor);
    axis->setTickInterval(drawing.tickInterval);
    axis->setLabelFormat(drawing.labelFormat);
    return axis;
}

class QtChartPlot final : public ChartPlot
{
public:
    QtChartPlot(const ChartPlotDrawing& drawing, Tapped tapped)
        : m_xTitle(drawing.x.title)
        , m_yTitle(drawing.y.title)
        , m_tapped(std::move(tapped))
    {
        m_chart = new QChart;
        m_chart->setBackgroundVisible(false);
        m_chart->setAnimationOptions(QChart::NoAnimation);
        m_chart->legend()->hide();
        m_view = new QChartView(m_chart);
        m_view->setRenderHint(QPainter::Antialiasing);
        m_view->setMinimumHeight(drawing.minimumHeight);
        m_view->setStyleSheet(QStringLiteral("background: transparent"));

        m_xAxis = makeAxis(drawing.x);
        m_yAxis = makeAxis(drawing.y);
        restyle(drawing.style);
        // The last x label is centred on the end of the axis: the margin on the right is at least
        // half of it, so that it is not cut at the chart's edge.
        QString lastLabel;
        if (auto* dates = qobject_cast<QDateTimeAxis*>(m_xAxis)) {
            lastLabel = dates->max().toString(dates->format());
        } else {
            lastLabel = QString::asprintf(qPrintable(drawing.x.labelFormat), drawing.x.max);
        }
        const QFontMetrics metrics(m_xAxis->labelsFont());
        const int half = (metrics.horizontalAdvance(lastLabel) + 1) / 2 + 4;
        m_chart->setMargins(QMargins(0, 0, std::max(16, half), 0));
        m_chart->addAxis(m_xAxis, Qt::AlignBottom);
        m_chart->addAxis(m_yAxis, Qt::AlignLeft);

        for (const ChartPlotSeries& one : drawing.series) {
            add(one);
        }
    }

    QWidget* view() const override { return m_view; }
    QChartView* chartView() const override { return m_view; }
    QChart* chart() const override { return m_chart; }
    QAbstractAxis* xAxis() const override { return m_xAxis; }
    QAbstractAxis* yAxis() const override { return m_yAxis; }

    void restyle(const ChartPlotStyle& style) override
    {
        styleAxis(m_xAxis, m_xTitle, style);
        styleAxis(m_yAxis, m_yTitle, style);
    }

private:
    void attach(QAbstractSeries* series)
    {
        m_chart->addSeries(series);
        series->attachAxis(m_xAxis);
        series->attachAxis(m_yAxis);
    }

    void tappable(QXYSeries* series)
    {
        // The view outlives every series of its chart: the connection ends with the series.
        QObject::connect(series, &QXYSeries::clicked, m_view,
                         [chart = m_chart, series, tapped = m_tapped](const QPointF& point) {
                             if (tapped) {
                                 tapped(point.x(), point.y(), chart->mapToPosition(point, series));
                             }
                         });
    }

    void add(const ChartPlotSeries& one)
    {
        switch (one.kind) {
        case ChartPlotSeries::Kind::dots: {
            auto* dots = new QScatterSeries;
            dots->setName(one.name);
            dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
            dots->setMarkerSize(8);
            dots->setColor(one.colour);
            dots->setBorderColor(one.colour);
            dots->append(one.points);
            attach(dots);
            if (one.tappable) {
                tappable(dots);
            }
            break;
        }
        case ChartPlotSeries::Kind::line: {
            auto* line = new QLineSeries;
            line->setName(one.name);
            if (one.penWidth > 0) {
                line->setPen(QPen(one.colour, one.penWidth));
            } else {
                line->setColor(one.colour);
            }
            line->append(one.points);
            if (!one.pointColours.isEmpty()) {
                line->setPointsVisible(true);
                line->setMarkerSize(6);
                for (qsizetype i = 0; i < one.pointColours.size() && i < one.points.size(); ++i) {
                    line->setPointConfiguration(int(i), QXYSeries::PointConfiguration::Color, one.pointColours[i]);
                }
            }
            attach(line);
            if (one.tappable) {
                tappable(line);
            }
            break;
        }
        case ChartPlotSeries::Kind::area: {
            auto* upper = new QLineSeries;
            auto* lower = new QLineSeries;
            upper->append(one.points);
            lower->append(one.lower);
            auto* area = new QAreaSeries(upper, lower);
            // The area does not own its bounding lines.
            upper->setParent(area);
            lower->setParent(area);
            area->setName(one.name);
            area->setBrush(one.colour);
            area->setPen(QPen(Qt::transparent));
            attach(area);
            break;
        }
        }
    }

    QString m_xTitle;
    QString m_yTitle;
    Tapped m_tapped;
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QAbstractAxis* m_xAxis = nullptr;
    QAbstractAxis* m_yAxis = nullptr;
};

} // namespace

} // namespace movra

extern "C" __attribute__((visibility("default"))) movra::ChartPlot* movra_make_chart_plot(
    const movra::ChartPlotDrawing& drawing, movra::ChartPlot::Tapped tapped)
{
    // Nothing crosses back into the caller but a plot or nullptr.
    try {
        return new movra::QtChartPlot(drawing, std::move(tapped));
    } catch (const std::exception&) {
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&movra_make_chart_plot), movra::MakeChartPlotFn>,
              "the entry point is the one the chart element looks up");
