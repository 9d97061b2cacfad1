#pragma once

#include "core/components/charts/chart_values.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractAxis;
class QChart;
class QChartView;

namespace movra {

class ChartPlot;
class MovraText;

// The chart element without its x type: x values are axis positions (numbers, or milliseconds
// since the epoch on a date-time axis). The title, the legend and the tooltip are its own; the plot
// is drawn by Qt Charts in data/app_charts.so, opened when the first chart is built, so that the
// start of the application does not load Qt Charts. Without that library the chart shows its
// title and legend and no plot (chart() is then nullptr).
class KivoChartBase : public QWidget
{
    Q_OBJECT
public:
    struct PlainPoint
    {
        double x = 0;
        double y = 0;
        std::optional<PointRange> range;
    };
    struct PlainSeries
    {
        QList<PlainPoint> points;
        ChartType type = ChartType::linePlot;
        std::optional<QString> label;
        std::optional<QColor> colour;
        bool hasRange = false;
    };
    struct PlainInformation
    {
        QString title;
        std::optional<double> minX, maxX, minY, maxY;
        bool legendVisible = false;
        QString xAxisTitle;
        QString yAxisTitle;
    };

    KivoChartBase(bool isDateTimeAxis, PlainInformation information, QList<PlainSeries> series,
                  QWidget* parent = nullptr);
    ~KivoChartBase() override;

    QChart* chart() const;
    QChartView* chartView() const;
    QAbstractAxis* xAxis() const;
    QAbstractAxis* yAxis() const;
    // The names shown in the legend (only marker series show one).
    QStringList legendNames() const { return m_legendNames; }
    QWidget* legend() const { return m_legend; }
    // The two lines of the tooltip for a tapped point.
    QStringList tooltipLines(double x, double y) const;
    QLabel* tooltip() const { return m_tooltip; }
    void showTooltip(double x, double y, const QPointF& at);

protected:
    bool event(QEvent* event) override;

private:
    void build(const QList<PlainSeries>& series);

    bool m_isDateTime;
    PlainInformation m_information;
    MovraText* m_title = nullptr;
    std::unique_ptr<ChartPlot> m_plot;
    QPointer<QWidget> m_view;
    QWidget* m_legend = nullptr;
    QStringList m_legendNames;
    QPointer<QLabel> m_tooltip;
};

// A cartesian chart of series under a title; X is double (numeric axis) or QDateTime (date-time
// axis). Series are drawn in list order.
template<class X>
class KivoChart : public KivoChartBase
{
public:
    KivoChart(ChartInformation<X> information, QList<KivoChartSeries<X>> series, QWidget* parent = nullptr)
        : KivoChartBase(std::is_same_v<X, QDateTime>, plain(information), plain(series), parent)
    {
    }

private:
    static PlainInformation plain(const ChartInformation<X>& information)
    {
        PlainInformation result;
        result.title = information.title;
        result.minX = information.minX();
        result.maxX = information.maxX();
        result.minY = information.minY();
        result.maxY = information.maxY();
        result.legendVisible = information.legendVisible;
        result.xAxisTitle = information.xAxisTitle;
        result.yAxisTitle = information.yAxisTitle;
        return result;
    }
    static QList<PlainSeries> plain(const QList<KivoChartSeries<X>>& series)
    {
        QList<PlainSeries> result;
        for (const KivoChartSeries<X>& one : series) {
            PlainSeries plainSeries;
            for (const Point<X>& point : one.points) {
                plainSeries.points << PlainPoint{chartAxisValue(point.x), point.y, point.range};
            }
            plainSeries.type = one.type;
            plainSeries.label = one.label;
            plainSeries.colour = one.colour;
            plainSeries.hasRange = one.hasRange();
            result << plainSeries;
        }
        return result;
    }
};

} // namespace movra
