// Qt Charts comes with the first chart and not before: this program links the chart element as
// the application does, and nothing else that would bring Qt Charts in.
#include "core/components/charts/kivo_chart.h"

#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QGraphicsView>

#include <link.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace movra;

namespace {

bool loaded(const char* name)
{
    struct Search
    {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, search->name) != nullptr) {
                search->found = true;
            }
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

TEST(ChartLibrary, QtChartsIsLoadedWithTheFirstChartAndDrawsIt)
{
    L10n::load(u"en");
    setApplicationTheme(std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    ASSERT_FALSE(loaded("libQt6Charts")) << "linking the chart element must not load Qt Charts";
    ASSERT_FALSE(loaded("app_charts.so"));

    QList<KivoChartSeries<double>> series{{{{0, 1, std::nullopt}, {1, 2, std::nullopt}}, ChartType::linePlot, {}, {}}};
    KivoChart<double> first(ChartInformation<double>{}, series);
    EXPECT_TRUE(loaded("app_charts.so"));
    EXPECT_TRUE(loaded("libQt6Charts"));
    ASSERT_NE(first.chart(), nullptr);
    ASSERT_NE(first.chartView(), nullptr);
    EXPECT_NE(first.findChild<QGraphicsView*>(), nullptr) << "the plot is placed in the element";
    EXPECT_NE(first.xAxis(), nullptr);
    EXPECT_NE(first.yAxis(), nullptr);

    // Later charts use the library already open.
    KivoChart<double> second(ChartInformation<double>{}, series);
    EXPECT_NE(second.chart(), nullptr);
    EXPECT_NE(second.chart(), first.chart());
}
