#pragma once

#include "core/components/charts/chart_plot.h"

#include <memory>

namespace movra {

// A plot from data/app_charts.so, opened on the first call and kept open for the process (Qt keeps
// the types and meta-objects it registers). nullptr when the library cannot be opened or the plot
// cannot be built; the reason is logged once.
std::unique_ptr<ChartPlot> makeChartPlot(const ChartPlotDrawing& drawing, ChartPlot::Tapped tapped);

} // namespace movra
