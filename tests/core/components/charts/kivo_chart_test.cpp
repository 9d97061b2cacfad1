/*
 * Builds whole charts and looks into the Qt Charts objects they produce: axes, series, legend,
 * tooltip and text items. Some tests only construct a chart and read its series and axes, while
 * those about labels also show it and wait until the layout has settled. Several inputs hold gaps,
 * single points or nothing, and a shared helper checks that only finite numbers reach the drawing.
 * Language and theme are global, so the fixture sets both before each test.
 */
#include "core/components/charts/kivo_chart.h"

#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QAreaSeries>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QVBoxLayout>
#include <QTest>
#include <QLayout>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace movra;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class KivoChartTest : public ::testing::Test
{
protected:
    // One test leaves German loaded, and date formats and texts depend on the language, so each
    // test begins by loading English and the light theme again.
    void SetUp() override
    {
        L10n::load(u"en");
        setApplicationTheme(std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    }
};

// Every point of every series is a finite number: nothing NaN reaches the drawing.
void expectFiniteGeometry(const QChart& chart)
{
    for (QAbstractSeries* series : chart.series()) {
        QList<QXYSeries*> parts;
        // An area series has no points of its own. They lie in its upper and lower boundary lines,
        // so both are unpacked here.
        if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            parts << area->upperSeries() << area->lowerSeries();
        } else if (auto* xy = qobject_cast<QXYSeries*>(series)) {
            parts << xy;
        }
        for (QXYSeries* part : parts) {
            // An area may have no lower line, in which case Qt returns null.
            if (!part) {
                continue;
            }
            for (const QPointF& p : part->points()) {
                EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << series->name().toStdString();
            }
        }
    }
    for (QAbstractAxis* axis : chart.axes()) {
        if (auto* value = qobject_cast<QValueAxis*>(axis)) {
            EXPECT_TRUE(std::isfinite(value->min()) && std::isfinite(value->max()));
            // Equal ends would leave the axis no length to spread values over, so finite ends
            // alone are not enough. Date axes are not covered by this loop.
            EXPECT_LT(value->min(), value->max());
        }
    }
}

// Keeps the order in which the chart holds its series, and the tests index into the result. Marker
// columns are line series and are included; dots are scatter series and are left out.
QList<QLineSeries*> linesOf(const QChart& chart)
{
    QList<QLineSeries*> lines;
    for (QAbstractSeries* series : chart.series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            lines << line;
        }
    }
    return lines;
}

} // namespace

TEST_F(KivoChartTest, NumericChartWithLineDotsAndMarkers)
{
    ChartInformation<double> info;
    info.title = QStringLiteral("Glucose");
    // A minimum of (0, 0) counts as no limit, so the lower end of x has to come from the rule for
    // axes with an upper limit only.
    info.minimumPoint = Point<double>{0, 0, {}};
    info.maximumPoint = Point<double>{10, 50, {}};
    info.legendVisible = true;
    const PointRange range{4.0, 8.0};
    // The three line points cover the three range results: 8.0 on the upper bound, 8.01 just above
    // it, and one point without a range. The two markers differ in having a name or not.
    QList<KivoChartSeries<double>> series{
        {{{1, 8.0, range}, {2, 8.01, range}, {3, 5, std::nullopt}}, ChartType::linePlot, QStringLiteral("value"), {}},
        {{{1, 3}, {2, 4}}, ChartType::dotPlot, QStringLiteral("dots"), QColor(Qt::blue)},
        {{{4, 0}}, ChartType::markerPlot, QStringLiteral("end"), {}},
        {{{6, 0}}, ChartType::markerPlot, {}, {}},
    };
    KivoChart<double> chart(info, series);
    expectFiniteGeometry(*chart.chart());

    auto* x = qobject_cast<QValueAxis*>(chart.xAxis());
    auto* y = qobject_cast<QValueAxis*>(chart.yAxis());
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(x->max(), 10.0); // the limit
    EXPECT_EQ(x->min(), 0.0);  // a limit of 0 is not set: the data lie between zero and the limit
    EXPECT_EQ(y->max(), 50.0);

    const QList<QLineSeries*> lines = linesOf(*chart.chart());
    ASSERT_EQ(lines.size(), 3); // the value line and one column per marker point
    QLineSeries* value = lines[0];
    EXPECT_TRUE(value->pointsVisible()); // a ranged point shows markers on every point
    // Each point has its own colour: green for 8.0, since the bound belongs to the range, red for
    // 8.01 and grey where there is no range.
    EXPECT_EQ(value->pointConfiguration(0).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
              QColor(0x64, 0xC7, 0x74));
    EXPECT_EQ(value->pointConfiguration(1).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
              QColor(0xDC, 0x58, 0x6E));
    EXPECT_EQ(value->pointConfiguration(2).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
              QColor(0xAE, 0xAE, 0xAE));
    // A named marker is shown by its name; an unnamed one by its number among the markers.
    EXPECT_EQ(lines[1]->name(), QStringLiteral("end"));
    // This is the fourth series but the second marker. The named marker before it uses up number 1
    // although the number is not shown.
    EXPECT_EQ(lines[2]->name(), QStringLiteral("Marker 2"));
    // The marker's point has y = 0, yet its column rises to the chart's maximum of 50, so a
    // marker's own y does not set its height.
    EXPECT_EQ(lines[1]->points().last().y(), 50.0); // up to maxY
    EXPECT_NE(lines[1]->pen().color(), lines[2]->pen().color());
    // Only the markers are listed here, not the value line or the dots.
    EXPECT_EQ(chart.legendNames(), (QStringList{"end", "Marker 2"}));
    // The legend wraps its items when the width runs out.
    ASSERT_NE(chart.legend(), nullptr);
    ASSERT_NE(chart.legend()->layout(), nullptr);
    // At 1000 pixels the items fit in one row. At 60 they cannot, so the layout must ask for more
    // height.
    const int oneRow = chart.legend()->layout()->heightForWidth(1000);
    EXPECT_GT(oneRow, 0);
    EXPECT_GT(chart.legend()->layout()->heightForWidth(60), oneRow);

    // The y value comes first, then x, both as chart number text with at least one decimal.
    EXPECT_EQ(chart.tooltipLines(2, 8.0), (QStringList{"8.0", "2.0"}));
    chart.showTooltip(2, 8.0, QPointF(10, 10));
    ASSERT_NE(chart.tooltip(), nullptr);
    EXPECT_TRUE(chart.tooltip()->text().contains(QStringLiteral("8.0")));
}

TEST_F(KivoChartTest, LineWithoutRangesHasNoMarkersAndGapsSplitIt)
{
    // The NaN at x = 2 cuts the line in two: one piece holds only the point at 1, the other the
    // points at 3 and 4. No point has a range, so no markers are shown on the line.
    QList<KivoChartSeries<double>> series{
        {{{1, 1}, {2, kNaN}, {3, 3}, {4, 4}}, ChartType::linePlot, QStringLiteral("value"), {}},
    };
    KivoChart<double> chart(ChartInformation<double>{}, series);
    const QList<QLineSeries*> lines = linesOf(*chart.chart());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[0]->pointsVisible());
    EXPECT_EQ(lines[1]->count(), 2);
    EXPECT_EQ(chart.legend(), nullptr); // no legend unless asked
    expectFiniteGeometry(*chart.chart());
}

TEST_F(KivoChartTest, EmptyAndDegenerateInputsMakeFiniteAxes)
{
    struct Case
    {
        const char* what;
        QList<KivoChartSeries<double>> series;
    } cases[] = {
        {"no series", {}},
        {"empty series", {{{}, ChartType::linePlot, {}, {}}}},
        {"one point", {{{{5, 5}}, ChartType::dotPlot, {}, {}}}},
        {"only missing values", {{{{kNaN, kNaN}, {1, kNaN}}, ChartType::linePlot, {}, {}}}},
        {"range band with holes",
         {{{{1, 0, PointRange{1, 2}},
            {2, 0, PointRange{1, std::nullopt}},
            {3, 0, PointRange{kNaN, 3}},
            {4, 0, PointRange{2, 3}}},
           ChartType::rangeArea,
           {},
           {}}}},
        {"marker without a maximum", {{{{3, 0}}, ChartType::markerPlot, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KivoChart<double> chart(ChartInformation<double>{}, c.series);
        expectFiniteGeometry(*chart.chart());
    }
    // Takes the band by its position in the table, so a row added or moved before it would need a
    // new index here.
    KivoChart<double> band(ChartInformation<double>{}, cases[4].series);
    int areas = 0;
    for (QAbstractSeries* series : band.chart()->series()) {
        areas += qobject_cast<QAreaSeries*>(series) ? 1 : 0;
    }
    // Points 1 and 4 have both bounds. Point 2 lacks the upper one and point 3 has NaN as the
    // lower one, so two separate areas remain.
    EXPECT_EQ(areas, 2); // split where a bound is missing
}

TEST_F(KivoChartTest, DateTimeAxisWithASinglePointSpansDays)
{
    const QDateTime day(QDate(2024, 3, 1), QTime(10, 0));
    QList<KivoChartSeries<QDateTime>> one{{{{day, 5.0, {}}}, ChartType::linePlot, {}, {}}};
    KivoChart<QDateTime> single(ChartInformation<QDateTime>{}, one);
    auto* axis = qobject_cast<QDateTimeAxis*>(single.xAxis());
    ASSERT_NE(axis, nullptr);
    EXPECT_LT(axis->min(), day);
    EXPECT_GT(axis->max(), day);
    // The axis must span whole days, here counted in milliseconds. A clock change within the span
    // would leave a remainder, so the date matters as well.
    EXPECT_EQ(axis->min().msecsTo(axis->max()) % (24 * 3600 * 1000), 0);
    EXPECT_EQ(axis->format(), QStringLiteral("M/d/yyyy"));

    // Loaded before the second chart is built, so that its axis takes the German date format.
    L10n::load(u"de");
    QList<KivoChartSeries<QDateTime>> two{{{{day, 5.0, {}}, {day.addDays(3), 6.0, {}}}, ChartType::linePlot, {}, {}}};
    KivoChart<QDateTime> pair(ChartInformation<QDateTime>{}, two);
    auto* pairAxis = qobject_cast<QDateTimeAxis*>(pair.xAxis());
    // With two different days the axis ends exactly on the data. Only a single point is given
    // extra room around it.
    EXPECT_EQ(pairAxis->min(), day);
    EXPECT_EQ(pairAxis->max(), day.addDays(3));
    EXPECT_EQ(pairAxis->format(), QStringLiteral("dd.MM.yyyy"));
}

// The tick labels of a lab-result curve as a case's timeline lays it out: at the widths the
// timeline has in an 800, 1280 and 1920 pixel wide window, the chart takes its natural height
// and every tick label shows its value (the chart elides labels it has no room for).
TEST_F(KivoChartTest, TickLabelsShowTheirValuesAtTheTimelinesWidths)
{
    ChartInformation<double> information;
    information.title = QStringLiteral("Reaction");
    information.minimumPoint = Point<double>{0, 0};
    information.maximumPoint = Point<double>{60, 2};
    information.legendVisible = true;
    information.xAxisTitle = QStringLiteral("s");
    information.yAxisTitle = QStringLiteral("OD");
    KivoChartSeries<double> marker;
    marker.type = ChartType::markerPlot;
    marker.points << Point<double>{60, 0};
    marker.label = QStringLiteral("end");
    KivoChartSeries<double> line;
    line.type = ChartType::linePlot;
    // The line ends at 0.3 * 6 = 1.8, below the limit of 2, so the label "2.0" expected later
    // comes from the limit and not from a data point.
    for (int i = 0; i <= 6; ++i) {
        line.points << Point<double>{i * 10.0, 0.3 * i};
    }
    for (const int width : {340, 430, 900}) {
        SCOPED_TRACE(width);
        // The timeline's list gives each entry the width it has and the height the entry prefers.
        QWidget timeline;
        auto* column = new QVBoxLayout(&timeline);
        // Adding the chart to the layout makes the timeline widget its parent, so it is deleted
        // with the timeline at the end of each round.
        auto* chart = new KivoChart<double>(information, {marker, line});
        column->addWidget(chart);
        // A layout that reports a height for its width is asked for the height at this width.
        // Otherwise the plain size hint is used.
        const int height = timeline.hasHeightForWidth() ? timeline.heightForWidth(width) : timeline.sizeHint().height();
        timeline.resize(width, height);
        timeline.show();
        QStringList labels;
        // Reads the list as it is at the time of the call, so it is only meaningful after the list
        // has been refilled. Both three dots and the single ellipsis character count as shortened.
        const auto elided = [&labels] {
            return std::any_of(labels.cbegin(), labels.cend(), [](const QString& label) {
                return label.contains(QStringLiteral("...")) || label.contains(QChar(0x2026));
            });
        };
        // The chart lays its axes out after it is shown: wait until that has settled.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The wait calls this repeatedly, and without clearing, shortened labels from an
                // earlier layout would stay in the list and keep the condition false.
                labels.clear();
                for (QGraphicsItem* item : chart->chartView()->scene()->items()) {
                    // Graphics items are not all QObjects, so the text items are found with
                    // dynamic_cast instead of qobject_cast.
                    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && !text->toPlainText().isEmpty()) {
                        labels << text->toPlainText();
                    }
                }
                // Requiring the axis title as well keeps an empty or half-built scene from passing
                // as one without shortened labels.
                return labels.contains(QStringLiteral("OD")) && !elided();
            },
            5000))
            << labels.join(u' ').toStdString() << " view " << chart->chartView()->width() << "x"
            << chart->chartView()->height();
        // The y axis spans 2 with a step of 0.5, so its labels have one decimal. The x axis spans
        // 60 with a step of 20, so its labels have none.
        for (const char* value : {"0.0", "1.0", "2.0", "0", "20", "60"}) {
            EXPECT_TRUE(labels.contains(QString::fromLatin1(value)))
                << value << " in " << labels.join(u' ').toStdString();
        }
    }
}

// The grid lies behind the plot in the chart theme's grid colour in both themes, and a chart
// already on screen takes the colours of a theme it is switched to.
TEST_F(KivoChartTest, GridLinesUseTheThemesGridColourAndFollowASwitch)
{
    ChartInformation<double> info;
    info.title = QStringLiteral("Reaction");
    QList<KivoChartSeries<double>> series{{{{0, 0.1}, {60, 1.8}}, ChartType::linePlot, QStringLiteral("OD"), {}}};
    const auto gridColour = [](const KivoChart<double>& chart) {
        return qobject_cast<QValueAxis*>(chart.yAxis())->gridLinePen().color();
    };
    // Returns the chart theme by value, so the dark copy taken below stays as it was when the
    // widget changes to the light theme.
    const auto themeOf = [](const QWidget& widget) { return ui::theme(&widget).controlTheme.chartTheme; };

    QWidget dark;
    // The theme is set on the parent before the chart is created. The application theme is still
    // the light one, so dark colours in the chart show that it follows the widget it stands in.
    setWidgetTheme(&dark, std::make_shared<const ToolkitTheme>(QuarroThemeData().dark()));
    auto* chart = new KivoChart<double>(info, series, &dark);
    const StandardChartTheme darkTheme = themeOf(dark);
    EXPECT_EQ(gridColour(*chart), QColor::fromRgba(darkTheme.gridLineColor));
    EXPECT_EQ(qobject_cast<QValueAxis*>(chart->xAxis())->gridLinePen().color(),
              QColor::fromRgba(darkTheme.gridLineColor));
    EXPECT_EQ(qobject_cast<QValueAxis*>(chart->yAxis())->minorGridLinePen().color(),
              QColor::fromRgba(darkTheme.gridLineColor));
    EXPECT_LT(gridColour(*chart).alpha(), 255); // never an opaque white line across a dark plot
    EXPECT_EQ(chart->yAxis()->labelsColor(), QColor::fromRgba(darkTheme.tooltipText));

    // The same chart object is checked right after the switch, without running the event loop, so
    // the new colours must be in place when this call returns.
    setWidgetTheme(&dark, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    const StandardChartTheme lightTheme = themeOf(dark);
    EXPECT_EQ(chart->yAxis()->labelsColor(), QColor::fromRgba(lightTheme.tooltipText));
    EXPECT_EQ(gridColour(*chart), QColor::fromRgba(lightTheme.gridLineColor));
}

// A scatter of cells as a haematology device sends it: the top of its 0..100 scale on both axes,
// the cloud at 40..44 × 56..60. The cloud stands where it lies on the scale (not crowded into a
// corner by axes that start at the data), and every tick label, the last one included, lies whole
// inside the view.
TEST_F(KivoChartTest, AScatterOnADeviceScaleStandsWhereItLiesAndItsLabelsAreWhole)
{
    ChartInformation<double> information;
    information.title = QStringLiteral("WBC");
    information.minimumPoint = Point<double>{0, 0};
    information.maximumPoint = Point<double>{100, 100};
    information.legendVisible = true;
    information.xAxisTitle = QStringLiteral("size");
    information.yAxisTitle = QStringLiteral("granularity");
    KivoChartSeries<double> cells;
    cells.type = ChartType::dotPlot;
    cells.label = QStringLiteral("Neutrophils");
    cells.colour = QColor(0xFF, 0x80, 0x00);
    for (int i = 0; i < 5; ++i) {
        // The points run from (40, 60) to (44, 56), which puts the middle of the cloud at (42,
        // 58), the point measured at the end of the test.
        cells.points << Point<double>{40.0 + i, 60.0 - i};
    }
    for (const int width : {340, 430, 900}) {
        SCOPED_TRACE(width);
        KivoChart<double> chart(information, {cells});
        chart.resize(width, 360);
        chart.show();
        auto* x = qobject_cast<QValueAxis*>(chart.xAxis());
        auto* y = qobject_cast<QValueAxis*>(chart.yAxis());
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        // The zero minimum is not taken as a limit. The axis starts at 0 because there is an upper
        // limit and the data, from 40 up, do not go below zero.
        EXPECT_EQ(x->min(), 0.0);
        EXPECT_EQ(x->max(), 100.0);
        EXPECT_EQ(y->min(), 0.0);
        EXPECT_EQ(y->max(), 100.0);

        // These pointers belong to the chart's scene and may go stale when it lays out its labels
        // again. They are refilled on each poll and used below without returning to the event
        // loop.
        QList<QGraphicsTextItem*> labels;
        const auto labelTexts = [&labels] {
            QStringList texts;
            for (QGraphicsTextItem* label : labels) {
                texts << label->toPlainText();
            }
            return texts;
        };
        // This has to be an assertion: with an empty list the loop over the labels below would
        // check nothing and still pass.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                labels.clear();
                for (QGraphicsItem* item : chart.chartView()->scene()->items()) {
                    // Hidden text items stay in the scene, so visibility is tested too. Otherwise
                    // a label that is not drawn could satisfy the wait or fail the position check.
                    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                        text && text->isVisible() && !text->toPlainText().isEmpty()) {
                        labels << text;
                    }
                }
                return labelTexts().contains(QStringLiteral("100")) && labelTexts().contains(QStringLiteral("size"));
            },
            5000))
            << labelTexts().join(u' ').toStdString();
        const QRectF view = QRectF(chart.chartView()->viewport()->rect());
        for (QGraphicsTextItem* label : std::as_const(labels)) {
            // Scene coordinates are mapped to the view, since the viewport's rectangle is given in
            // those. The mapping yields a polygon, of which the bounding box is compared.
            const QRectF shown = chart.chartView()->mapFromScene(label->sceneBoundingRect()).boundingRect();
            // The item's box carries a little padding around its text.
            EXPECT_TRUE(view.adjusted(-3, -3, 3, 3).contains(shown))
                << label->toPlainText().toStdString() << " at " << shown.x() << "," << shown.y() << " " << shown.width()
                << "x" << shown.height() << " in " << view.width() << "x" << view.height();
        }
        const QRectF plot = chart.chart()->plotArea();
        const QPointF centre = chart.chart()->mapToPosition(QPointF(42, 58));
        // On a 0 to 100 scale x = 42 lies at 0.42 of the plot's width. An axis fitted to the data,
        // 40 to 44, would put it at 0.5.
        EXPECT_NEAR((centre.x() - plot.left()) / plot.width(), 0.42, 0.01);
        // Pixel rows grow downwards, so the height is measured from the plot's bottom edge: y = 58
        // must lie at 0.58, give or take one hundredth of the plot.
        EXPECT_NEAR((plot.bottom() - centre.y()) / plot.height(), 0.58, 0.01);
    }
}
