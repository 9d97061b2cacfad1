#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/components/charts/chart_values.h"
#include "core/repositories/lab_data/domain/lab_result_line.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

namespace movra {

namespace lab_results {
// The frame of a chart: title, limits (0 leaves that end automatic), legend, axis titles.
ChartInformation<double> chartInformation(const LabResultChartData& data);
// Scatter: one dot series per scatter series. Curve: one marker series per marker at (x, 0),
// then the line of all points labelled with the title in `curveColour`.
QList<KivoChartSeries<double>> chartSeries(const LabResultChartData& data, std::optional<QColor> curveColour);
} // namespace lab_results

// One curve or scatter plot of a lab result, across the full width below the result's table.
class MedicalTreatmentLabResultChart : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalTreatmentLabResultChart(const LabResultChartData& data, QWidget* parent = nullptr);
};

} // namespace movra
