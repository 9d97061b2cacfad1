/*
 * Turns the chart data of a lab result into the frame and the series of a KivoChart and places
 * that chart in a grid container. Two free functions do the conversion without any widget, and the
 * constructor combines them once. The data is read during construction and no reference to it is
 * stored in the class, so new data needs a new widget.
 */
#include "core/components/features/lab_results/medical_treatment_lab_result_chart.h"

#include "core/components/charts/kivo_chart.h"
#include "core/design/grid/grid.h"

#include <QVBoxLayout>

namespace movra {

namespace lab_results {

ChartInformation<double> chartInformation(const LabResultChartData& data)
{
    ChartInformation<double> information;
    information.title = data.name;
    information.minimumPoint = Point<double>{data.minX, data.minY};
    information.maximumPoint = Point<double>{data.maxX, data.maxY};
    information.legendVisible = true;
    information.xAxisTitle = data.unitX;
    information.yAxisTitle = data.unitY;
    return information;
}

QList<KivoChartSeries<double>> chartSeries(const LabResultChartData& data, std::optional<QColor> curveColour)
{
    QList<KivoChartSeries<double>> series;
    if (data.type == LabResultChartDataType::scatter) {
        for (const LabResultScatterSeries& scatter : data.scatterSeries) {
            KivoChartSeries<double> one;
            one.type = ChartType::dotPlot;
            for (const LabResultChartPoint& point : scatter.points) {
                one.points << Point<double>{point.x, point.y};
            }
            one.label = scatter.name;
            // A series without a valid colour leaves the field untouched, so the chart sees no
            // colour set by the data.
            if (scatter.color.isValid()) {
                one.colour = scatter.color;
            }
            series << one;
        }
        // Scatter data ends here: its markers and its plain point list are not read, even when
        // they are filled.
        return series;
    }
    for (const LabResultCurveMarker& marker : data.markers) {
        KivoChartSeries<double> one;
        one.type = ChartType::markerPlot;
        // A marker carries just an x value; one at x = 120 becomes the single point (120, 0) with
        // its name as the label.
        one.points << Point<double>{marker.x, 0.0};
        one.label = marker.name;
        series << one;
    }
    KivoChartSeries<double> line;
    line.type = ChartType::linePlot;
    for (const LabResultChartPoint& point : data.points) {
        line.points << Point<double>{point.x, point.y};
    }
    line.label = data.name;
    line.colour = curveColour;
    // The line comes after the markers, so with two markers it is the third series, at index 2. It
    // is appended even when there are no points, so curve data gives at least one series.
    series << line;
    return series;
}

} // namespace lab_results

MedicalTreatmentLabResultChart::MedicalTreatmentLabResultChart(const LabResultChartData& data, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labResultChart"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chart's own palette supplies the curve colour of the current theme. It is a block of
    // the result's grid: it keeps the grid's side margins, so its title stands under the table's.
    auto* chart =
        new KivoChart<double>(lab_results::chartInformation(data), lab_results::chartSeries(data, std::nullopt));
    layout->addWidget(new GridContainer(chart, GridPadding{false, true, true, false}, this));
}

} // namespace movra
