/*
 * Checks the plain calculations behind the charts, without making any chart or widget. The value
 * tests cover points, their ranges and the limits of a chart; the mapping tests cover what is
 * derived from them, such as axis ranges, tick steps, marker colours, texts and the splitting of
 * lines at gaps. Most are tables whose rows name the case that failed. Missing, zero and NaN
 * values come up throughout, because the results must still be usable for drawing.
 */
#include "core/components/charts/chart_mapping.h"
#include "core/components/charts/chart_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace movra;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(ChartPoint, InRangeIncludesBothBounds)
{
    const PointRange fourToEight{4.0, 8.0};
    struct Case
    {
        const char* what;
        double y;
        std::optional<PointRange> range;
        // The answer has three values: true, false, or empty when a bound is missing. The colour
        // follows it as green, red or grey. NaN with a full range counts as outside, not as
        // unknown.
        std::optional<bool> inRange;
        QRgb colour;
    } cases[] = {
        {"upper bound", 8.0, fourToEight, true, qRgb(0x64, 0xC7, 0x74)},
        {"lower bound", 4.0, fourToEight, true, qRgb(0x64, 0xC7, 0x74)},
        {"just above", 8.01, fourToEight, false, qRgb(0xDC, 0x58, 0x6E)},
        {"below", 3.99, fourToEight, false, qRgb(0xDC, 0x58, 0x6E)},
        {"not a number", kNaN, fourToEight, false, qRgb(0xDC, 0x58, 0x6E)},
        {"only a lower value", 5.0, PointRange{4.0, std::nullopt}, std::nullopt, qRgb(0xAE, 0xAE, 0xAE)},
        {"no range", 5.0, std::nullopt, std::nullopt, qRgb(0xAE, 0xAE, 0xAE)},
    };
    for (const Case& c : cases) {
        const Point<double> point{1.0, c.y, c.range};
        EXPECT_EQ(point.isInRange(), c.inRange) << c.what;
        EXPECT_EQ(linePointColour(point.isInRange()), c.colour) << c.what;
    }
    // One missing bound is enough to make a range empty.
    EXPECT_TRUE(PointRange({4.0, std::nullopt}).isEmpty());
    EXPECT_FALSE(fourToEight.isEmpty());
}

TEST(ChartSeries, HasRangeWithAnyRangedPoint)
{
    KivoChartSeries<double> series{{{1, 2, std::nullopt}, {2, 3, std::nullopt}}, ChartType::linePlot, {}, {}};
    EXPECT_FALSE(series.hasRange());
    series.points << Point<double>{3, 4, PointRange{std::nullopt, std::nullopt}};
    EXPECT_TRUE(series.hasRange()); // even one whose values are missing
}

TEST(ChartInformation, ZeroLimitsAreNotSet)
{
    ChartInformation<double> info;
    // A limit of 0 reads as not given, for x and y alike. Each coordinate is judged by itself: in
    // the later point (-2, NaN), x keeps its limit and y has none.
    info.minimumPoint = Point<double>{0, 0, {}};
    info.maximumPoint = Point<double>{10, 50, {}};
    EXPECT_FALSE(info.hasMinX());
    EXPECT_EQ(info.minX(), std::nullopt);
    EXPECT_EQ(info.minY(), std::nullopt);
    EXPECT_TRUE(info.hasMaxX());
    EXPECT_EQ(info.maxX(), 10.0);
    EXPECT_EQ(info.maxY(), 50.0);
    info.minimumPoint = Point<double>{-2, kNaN, {}};
    EXPECT_EQ(info.minX(), -2.0);
    EXPECT_EQ(info.minY(), std::nullopt); // a NaN limit never reaches an axis
    info.minimumPoint.reset();
    EXPECT_EQ(info.minX(), std::nullopt);
}

TEST(ChartMapping, AxisRangesAreFiniteAndNotEmpty)
{
    struct Case
    {
        const char* what;
        // A given limit is kept and a missing end comes from the data, rounded outwards: 3 to 7.5
        // with a lower limit of 2 gives 2 to 8. With an upper limit only, the axis starts at zero,
        // or at the data's lower end if that is negative, as with -5.
        std::optional<double> dataMin, dataMax, limitMin, limitMax;
        AxisRange expected;
    } cases[] = {
        {"data only", 1, 5, {}, {}, {1, 5}},
        {"data only, rounded out to the tick step", 0.3, 1.8, {}, {}, {0, 2}},
        // A device's scale that gives only its top: the data stand on it from zero.
        {"upper limit, lower from zero", 1, 5, {}, 10, {0, 10}},
        {"a cloud of cells on a 0..100 scale", 40, 44, {}, 100, {0, 100}},
        {"upper limit over data that cross zero", -5, 5, {}, 10, {-5, 10}},
        {"lower limit below zero, upper up to zero", -8, -2, -10, {}, {-10, 0}},
        {"lower limit, upper from data", 3, 7.5, 2, {}, {2, 8}},
        {"both limits", 1, 5, -3, 10, {-3, 10}},
        {"no data at all", {}, {}, {}, {}, {0, 1}},
        {"one value is widened", 4, 4, {}, {}, {3, 5}},
        {"limit only", {}, {}, {}, 50, {0, 50}},
        {"reversed limits are swapped", 1, 5, 10, 2, {2, 10}},
        {"non-finite data ignored", kNaN, std::numeric_limits<double>::infinity(), {}, {}, {0, 1}},
    };
    for (const Case& c : cases) {
        const AxisRange range = resolveAxisRange(c.dataMin, c.dataMax, c.limitMin, c.limitMax);
        EXPECT_EQ(range, c.expected) << c.what;
        // Checked for every row, because an axis of no width could not place a point. That is why
        // a single value of 4 becomes 3 to 5 and no data becomes 0 to 1.
        EXPECT_LT(range.min, range.max) << c.what;
    }
}

TEST(ChartMapping, ReadableTickSteps)
{
    struct Case
    {
        // The steps leave a handful of ticks: a span of 100 gives five steps of 20, and 60 gives
        // three. A span of zero or NaN falls back to a step of 1.
        double span;
        double step;
        int decimals;
        const char* format;
    } cases[] = {
        {100, 20, 0, "%.0f"}, {60, 20, 0, "%.0f"},    {2, 0.5, 1, "%.1f"}, {1, 0.2, 1, "%.1f"},
        {10, 2, 0, "%.0f"},   {1.2, 0.25, 2, "%.2f"}, {0, 1, 0, "%.0f"},   {kNaN, 1, 0, "%.0f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_DOUBLE_EQ(niceTickStep(c.span), c.step);
        // The decimals and the format are taken from the expected step, not from the computed one,
        // so a wrong step does not make these two checks fail too. A step of 0.25 needs two
        // decimals, one of 20 none.
        EXPECT_EQ(tickDecimals(c.step), c.decimals);
        EXPECT_EQ(tickLabelFormat(c.step), QString::fromLatin1(c.format));
    }
}

TEST(ChartMapping, MarkersAreNumberedAndCycleThroughThePalette)
{
    using T = ChartType;
    // Only markers are counted, starting at 1; other kinds of series get 0 and do not interrupt
    // the count.
    EXPECT_EQ(markerNumbers({T::linePlot, T::markerPlot, T::dotPlot, T::markerPlot, T::markerPlot}),
              (QList<int>{0, 1, 0, 2, 3}));
    const std::array<QRgb, 5> palette{1, 2, 3, 4, 5};
    EXPECT_EQ(markerColour(1, palette), QRgb(1));
    EXPECT_EQ(markerColour(3, palette), QRgb(3));
    EXPECT_EQ(markerColour(5, palette), QRgb(5));
    // The palette starts over after its last colour: number 6 takes index (6 - 1) % 5 = 0, the
    // first entry.
    EXPECT_EQ(markerColour(6, palette), QRgb(1));
    EXPECT_EQ(markerColour(0, palette), QRgb(1)); // never out of bounds
}

TEST(ChartMapping, SmallRules)
{
    EXPECT_TRUE(usesDayInterval({3, 1}));
    EXPECT_FALSE(usesDayInterval({1, 2}));
    EXPECT_FALSE(usesDayInterval({}));

    EXPECT_EQ(chartNumberText(4.5), QStringLiteral("4.5"));
    // A whole number keeps one decimal, while other values show only the digits they need.
    EXPECT_EQ(chartNumberText(8.0), QStringLiteral("8.0"));
    EXPECT_EQ(chartNumberText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(chartNumberText(-12.25), QStringLiteral("-12.25"));

    EXPECT_EQ(qtDateFormat(QStringLiteral("dd.MM.yyyy")), QStringLiteral("dd.MM.yyyy"));
    // Qt's date formats know a two-digit and a four-digit year but no single y, so that one is
    // widened. A y inside quotes is literal text and stays.
    EXPECT_EQ(qtDateFormat(QStringLiteral("M/d/y")), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(qtDateFormat(QStringLiteral("d.M.yy 'y'")), QStringLiteral("d.M.yy 'y'"));

    EXPECT_EQ(legendTagText(QStringLiteral("Marker 1")), QStringLiteral(" Marker 1 \u200B"));

    // A NaN in either coordinate ends the current piece and is dropped. The one at 2 separates {1,
    // 1} from the pair at 3 and 4, and the one at the end leaves no empty piece behind.
    const QList<XY> withGap{{1, 1}, {2, kNaN}, {3, 3}, {4, 4}, {kNaN, 5}};
    EXPECT_EQ(splitAtGaps(withGap), (QList<QList<XY>>{{{1, 1}}, {{3, 3}, {4, 4}}}));
    EXPECT_TRUE(splitAtGaps({{1, kNaN}}).isEmpty());
}
