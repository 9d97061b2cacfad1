/*
 * Checks the functions that turn a medical treatment and its lab results into table rows, titles
 * and chart series, without creating a widget. Treatments and lines come mostly from the shared
 * fixtures; a test alters single fields, calls one function and compares the returned values with
 * literals. The tests follow the data on its way: whether results show at all, how lines are
 * sorted and grouped, how one line becomes a row of fields, how titles are put together, and how
 * curves and scatters become series. Many expected texts are English, so the fixture class loads
 * that language before each test.
 */
#include "core/components/features/lab_results/lab_result_table_model.h"
#include "core/components/features/lab_results/medical_treatment_lab_result_chart.h"
#include "kivo_localization/l10n.h"
#include "tests/core/components/features/lab_results/lab_results_fixtures.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace lab_results;
using namespace testing_lab_results;
using kivo_table::TableFieldType;

// Holds no data of its own. It exists for the language setup, so each test builds its own input
// and none depends on another having run first.
class LabResultTableModelTest : public ::testing::Test
{
protected:
    // Titles such as "Other", "Lab result" and "Order number" are compared literally below, so
    // another language would fail those tests without any change in the table logic.
    void SetUp() override { L10n::load(u"en"); }
};

// Reduces lines to their descriptions in list order, so that an order can be compared as one
// string list and a failure prints readable names. The descriptions in the tests therefore have to
// be distinct within a list.
QStringList descriptions(const QList<LabResultLine>& lines)
{
    QStringList out;
    for (const LabResultLine& l : lines) {
        out << l.lineDescription;
    }
    return out;
}

// While a treatment is unfinished its progress alone decides: notStarted and proceeding carry a
// negative rating here and still give pending and progress. Once it is completed or
// partialCompleted the rating decides, and a neutral one gives unknown, not success.
TEST_F(LabResultTableModelTest, ProcessStateFollowsProgressAndRating)
{
    struct Case
    {
        MedicalTreatmentProgressState progress;
        MedicalTreatmentResultRating rating;
        MovraProcessStateType expected;
    };
    using P = MedicalTreatmentProgressState;
    using R = MedicalTreatmentResultRating;
    using S = MovraProcessStateType;
    const Case cases[] = {
        {P::notStarted, R::negative, S::pending}, {P::proceeding, R::negative, S::progress},
        {P::completed, R::positive, S::success},  {P::partialCompleted, R::positive, S::success},
        {P::completed, R::neutral, S::unknown},   {P::partialCompleted, R::negative, S::negative},
    };
    for (const Case& c : cases) {
        MedicalTreatment t;
        t.progressState = c.progress;
        t.resultRating = c.rating;
        EXPECT_EQ(processStateOf(t), c.expected)
            << toString(c.progress).toStdString() << " " << toString(c.rating).toStdString();
    }
}

// Three conditions must hold together: the treatment is completed or partly completed, it has
// results, and the second argument is true. Each negative case breaks exactly one of them, so a
// failure points at the condition concerned.
TEST_F(LabResultTableModelTest, ResultsShowOnlyForCompletedTreatmentsWithResultsOutsideOrderMode)
{
    LabResult result;
    result.labResultLines << line(QStringLiteral("a"), 1, 1);
    EXPECT_TRUE(showsResults(internalTreatment({result}), true));
    EXPECT_TRUE(showsResults(internalTreatment({result}, MedicalTreatmentProgressState::partialCompleted), true));
    EXPECT_FALSE(showsResults(internalTreatment({result}, MedicalTreatmentProgressState::proceeding), true));
    EXPECT_FALSE(showsResults(internalTreatment({result}), false));
    // With an empty list the fixture leaves labOrderResult unset, so this is a completed treatment
    // for which no result has arrived.
    EXPECT_FALSE(showsResults(internalTreatment({}), true));
}

// Each line is compared by one string: group key, underscore, sort key, with an unset key written
// as "null". A numeric comparison would move group10 behind group2 and fail here.
TEST_F(LabResultTableModelTest, LinesSortByTheirKeyTextNotByNumber)
{
    const QList<LabResultLine> lines{
        line(QStringLiteral("group2"), 2, 1),       line(QStringLiteral("noGroupKey"), std::nullopt, 1),
        line(QStringLiteral("group10"), 10, 1),     line(QStringLiteral("group1-noSort"), 1, std::nullopt),
        line(QStringLiteral("group1-sort5"), 1, 5),
    };
    // "10_1" < "1_5" < "1_null" < "2_1" < "null_1": digits sort before "_" and "n".
    EXPECT_EQ(descriptions(sortedLines(lines)),
              (QStringList{"group10", "group1-sort5", "group1-noSort", "group2", "noGroupKey"}));
}

// Covers the two ways of grouping. The second argument of tableGroups and groupedLines tells
// whether the lines come from a reference lab: true leaves order and grouping alone, false sorts
// first and then collects lines by their group id.
TEST_F(LabResultTableModelTest, GroupsAndTheirTitles)
{
    // A reference-lab result keeps the lab's order in one untitled group.
    const QList<LabResultLine> lab{line(QStringLiteral("b"), 2, 1, QStringLiteral("g1")),
                                   line(QStringLiteral("a"), 1, 1, QStringLiteral("g2"))};
    // Sorting would put "a" (key 1_1) before "b" (key 2_1), and grouping would split g1 from g2.
    // One group that still starts with "b" shows that neither took place.
    const QList<kivo_table::TableGroup> kept = tableGroups(lab, true);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(kept[0].title.has_value());
    EXPECT_EQ(kept[0].entries.size(), 2);
    EXPECT_EQ(kept[0].entries[0].fields[0].text(), QStringLiteral("b"));

    // Internal: grouped after sorting, groups in the order of their first line; lines without
    // group form "Other".
    const QList<LabResultLine> internal{line(QStringLiteral("x"), 3, 1),
                                        line(QStringLiteral("g1-b"), 1, 2, QStringLiteral("g1")),
                                        line(QStringLiteral("g2-a"), 2, 1, QStringLiteral("g2")),
                                        line(QStringLiteral("g1-a"), 1, 1, QStringLiteral("g1"))};
    // The sort keys are 3_1, 1_2, 2_1 and 1_1, so the sorted order is g1-a, g1-b, g2-a, x. The
    // line without a group ends up last because its group key is 3, not because it lacks a group.
    const QList<LineGroup> groups = groupedLines(internal, false);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(descriptions(groups[0].lines), (QStringList{"g1-a", "g1-b"}));
    EXPECT_EQ(descriptions(groups[1].lines), (QStringList{"g2-a"}));
    EXPECT_EQ(descriptions(groups[2].lines), (QStringList{"x"}));
    // The second argument is the number of groups in the table. The expected title is the
    // reference key built from the id, the text that appears when the catalogue has no name for
    // the group.
    EXPECT_EQ(groupTitle(groups[0], 3), QStringLiteral("reference_data_g1"));
    EXPECT_EQ(groupTitle(groups[2], 3), QStringLiteral("Other"));

    // All lines without group: one untitled group.
    const QList<kivo_table::TableGroup> single =
        tableGroups({line(QStringLiteral("a"), 1, 1), line(QStringLiteral("b"), 1, 2)}, false);
    // The size is asserted, not just expected, because the next check indexes into the list and
    // must not run on an empty one.
    ASSERT_EQ(single.size(), 1);
    EXPECT_FALSE(single[0].title.has_value());
}

// The first half checks the value state and the range field against the limits, the second half
// the order and type of the fields in a full row. Other checks in this file address fields by the
// same positions, so inserting a field shifts them too.
TEST_F(LabResultTableModelTest, RowFieldsAndCriticalValues)
{
    struct Case
    {
        std::optional<double> value, min, max;
        ValueState expected;
    };
    // Both limits belong to the allowed range: 4.5 and 6.0 are ok for 4.5 to 6.0, while 4.49 and
    // 6.01 are critical. With one limit unset nothing is judged, so 9.0 stays ok although the
    // maximum is 7.0.
    const Case cases[] = {
        {4.5, 4.5, 6.0, ValueState::ok},        {4.49, 4.5, 6.0, ValueState::critical},
        {6.0, 4.5, 6.0, ValueState::ok},        {6.01, 4.5, 6.0, ValueState::critical},
        {-1.0, 0.0, 7.0, ValueState::critical}, {9.0, std::nullopt, 7.0, ValueState::ok},
    };
    for (const Case& c : cases) {
        LabResultLine l = line(QStringLiteral("p"), 1, 1);
        l.valueNumeric = c.value;
        l.min = c.min;
        l.max = c.max;
        const kivo_table::TableEntry entry = lineEntry(l);
        ASSERT_GE(entry.fields.size(), 5);
        EXPECT_EQ(entry.fields[1].valueState(), c.expected) << *c.value;
        // The range field follows the same condition as the judgement: without both limits, and
        // with no range text on the line, it is empty.
        EXPECT_EQ(entry.fields[2].type(), c.min && c.max ? TableFieldType::range : TableFieldType::empty);
    }

    LabResultLine named = line(QStringLiteral("Albumin raw"), 1, 1);
    named.labParameterShortName = QStringLiteral("ALB");
    named.labParameterId = LabProfileParameterReferenceId(QStringLiteral("p-1"));
    // The line has no numeric limits, only this text. That is enough to make field 2 a range, and
    // the text is displayed as it was sent.
    named.minMax = QStringLiteral("< 5");
    const kivo_table::TableEntry entry = lineEntry(named);
    const QList<TableFieldType> types{TableFieldType::parameter, TableFieldType::value, TableFieldType::range,
                                      TableFieldType::rangeGauge, TableFieldType::image};
    // Must stop the test on a mismatch, because the loop below indexes the fields by the length of
    // the expected list.
    ASSERT_EQ(entry.fields.size(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        EXPECT_EQ(entry.fields[i].type(), types[i]) << i;
    }
    EXPECT_EQ(entry.fields[0].text(), QStringLiteral("Albumin raw")) << "the catalogue has no name for p-1";
    EXPECT_EQ(entry.fields[0].abbreviation(), QStringLiteral("ALB"));
    EXPECT_EQ(entry.fields[2].fieldRange().display(), QStringLiteral("< 5"));
}

// A parameter is named by the catalogue where it has a name, else by the result's own
// description or short name: never by its reference key.
TEST_F(LabResultTableModelTest, AParameterWithoutACatalogueNameShowsItsOwnNameOrCode)
{
    struct Case
    {
        const char* name;
        std::optional<QString> parameter;
        QString description;
        QString shortName;
        QString shown;
    };
    // This id has a name in the catalogue, the one below has none. The first case thus depends on
    // the catalogue data: it expects "Individual Slide: NH3" although the line itself says
    // "Ammonia".
    const QString ammonia = QStringLiteral("1bdeff0b-2b4f-4e87-9dc8-93da911b4313");
    const QString unknown = QStringLiteral("9a7a0000-0000-4000-8000-000000000002");
    const Case cases[] = {
        {"named by the catalogue", ammonia, QStringLiteral("Ammonia"), QStringLiteral("NH3"),
         QStringLiteral("Individual Slide: NH3")},
        {"unknown: the description", unknown, QStringLiteral("Creatinine"), QStringLiteral("CREA"),
         QStringLiteral("Creatinine")},
        {"unknown without description: the code", unknown, QString(), QStringLiteral("CREA"), QStringLiteral("CREA")},
        {"no parameter: the description", std::nullopt, QStringLiteral("Creatinine"), QStringLiteral("CREA"),
         QStringLiteral("Creatinine")},
    };
    for (const Case& c : cases) {
        LabResultLine l = line(c.description, 1, 1);
        l.labParameterShortName = c.shortName;
        // Without a parameter the id stays unset, which is a different input from an id that the
        // catalogue does not know. Both must end at the line's description.
        if (c.parameter) {
            l.labParameterId = LabProfileParameterReferenceId(*c.parameter);
        }
        // The text is optional. Falling back to an empty string lets a missing text show up as a
        // failed comparison instead of reading an empty optional.
        const QString shown = lineEntry(l).fields[0].text().value_or(QString());
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_FALSE(shown.startsWith(QStringLiteral("reference_data_"))) << c.name;
    }
}

// A short formatted text takes the place of the value in field 1; a longer one, or a table, moves
// to a row of its own across the full width. The limit is 30 characters inclusive, which is why
// lengths 30 and 31 are both tested.
TEST_F(LabResultTableModelTest, ShortTextsGoToTheValueLongOnesToAFullWidthRow)
{
    struct Case
    {
        TextElement element;
        std::optional<double> number;
        std::optional<QString> valueText;
        bool fullWidthRow;
    };
    const QString thirty(30, QLatin1Char('x'));
    const QString thirtyOne(31, QLatin1Char('x'));
    // The table element goes to the full-width row although its cells hold one letter each, so its
    // kind decides and not its length.
    const Case cases[] = {
        {TextElementUnformattedLine{thirty}, std::nullopt, thirty, false},
        {TextElementParagraph{thirty}, std::nullopt, thirty, false},
        {TextElementUnformattedLine{thirtyOne}, std::nullopt, std::nullopt, true},
        {TextElementTable{{"a"}, {{"b"}}}, std::nullopt, std::nullopt, true},
        // A number wins: the short text is shown nowhere.
        {TextElementUnformattedLine{QStringLiteral("positive")}, 3.25, QStringLiteral("3.25"), false},
    };
    for (const Case& c : cases) {
        LabResultLine l = line(QStringLiteral("p"), 1, 1);
        l.valueNumeric = c.number;
        l.valueTextFormatted = {c.element};
        const kivo_table::TableEntry entry = lineEntry(l);
        EXPECT_EQ(entry.fields[1].fieldValue().valueAsString(), c.valueText);
        // The count is 1 when only the image line is there and 2 when the text row joins it. In
        // the case with 3.25 the count stays 1, which proves that "positive" was dropped and not
        // moved to a row.
        EXPECT_EQ(entry.columFields().size(), c.fullWidthRow ? 2 : 1); // the image line is always there
    }
    LabResultLine remark = line(QStringLiteral("p"), 1, 1);
    remark.remarkFormatted = {TextElementParagraph{QStringLiteral("Haemolytic")}};
    const kivo_table::TableEntry entry = lineEntry(remark);
    // The remark comes after the five regular fields, so it is found at index 5 and the positions
    // before it do not change.
    ASSERT_EQ(entry.fields.size(), 6);
    EXPECT_EQ(entry.fields[5].type(), TableFieldType::description);
    EXPECT_EQ(entry.fields[5].texts().first().text, QStringLiteral("Haemolytic"));
}

// The header has four fields while a line's row has at least five, because the image has no
// heading. Header and cells must agree in their column shares or the headings drift away from
// their columns.
TEST_F(LabResultTableModelTest, HeaderAndCellSpans)
{
    const kivo_table::TableEntry header = headerEntry();
    ASSERT_EQ(header.fields.size(), 4);
    EXPECT_EQ(header.fields[0].text(), QStringLiteral("Parameters"));
    EXPECT_EQ(header.fields[1].text(), QStringLiteral("Result"));
    EXPECT_EQ(header.fields[1].config(), (kivo_table::TableFieldConfiguration{0, 0, 2}));
    EXPECT_EQ(header.fields[2].text(), QStringLiteral("Range"));
    // An unset optional would not equal an empty string, so the fourth heading must hold a text
    // that is empty, not lack one.
    EXPECT_EQ(header.fields[3].text(), QString());
    // The last number is the share of the 12 columns on a large display. The shares 5, 2 and 3
    // checked here leave 2 for the result column, which matches the 2 in its header field above.
    EXPECT_EQ(cellConfiguration(0), (kivo_table::TableFieldConfiguration{12, 12, 5}));
    EXPECT_EQ(cellConfiguration(2), (kivo_table::TableFieldConfiguration{4, 4, 2}));
    EXPECT_EQ(cellConfiguration(3), (kivo_table::TableFieldConfiguration{4, 4, 3}));
    EXPECT_EQ(cellConfiguration(4), (kivo_table::TableFieldConfiguration{0, std::nullopt, std::nullopt}));
}

TEST_F(LabResultTableModelTest, InternalTitlesFromTheLabOrder)
{
    // Without a profile reference the title is what names the measurement, never a placeholder.
    struct Case
    {
        const char* name;
        std::optional<QString> reportName;
        QString shortName;
        bool profile;
        QString title;
        QString subtitleLine;
    };
    const QString rest = QStringLiteral(" | Box A | device-type | Order number: 0123");
    // The texts are compared with their exact spacing. A report name is followed by a space of its
    // own, hence two spaces in "Report  (ALB)" and one at the end of "Report ". When the device
    // type moves up into the title, it disappears from the subtitle, so it is not shown twice.
    const Case cases[] = {
        {"report name and short name", QStringLiteral("Report"), QStringLiteral("ALB"), false,
         QStringLiteral("Report  (ALB)"), rest},
        {"report name alone", QStringLiteral("Report"), QString(), false, QStringLiteral("Report "), rest},
        {"short name alone", std::nullopt, QStringLiteral("ALB"), false, QStringLiteral("ALB"), rest},
        {"blank report name", QStringLiteral("  "), QStringLiteral("ALB"), false, QStringLiteral("ALB"), rest},
        {"nothing names it: the device type leads", std::nullopt, QString(), false, QStringLiteral("device-type"),
         QStringLiteral(" | Box A | Order number: 0123")},
        {"the profile reference wins", QStringLiteral("Report"), QStringLiteral("ALB"), true,
         QStringLiteral("reference_data_l_1  (ALB)"), rest},
    };
    for (const Case& c : cases) {
        MedicalTreatment treatment = internalTreatment();
        // Has to be a reference: with a copy the changes below would never reach the treatment,
        // and each case would be tested with the fixture's own names.
        auto& report = std::get<MedicalTreatmentInternal>(treatment.variant).labOrder.labReport;
        report.name = c.reportName;
        report.labReportLines.first().parameterShortName = c.shortName;
        if (c.profile) {
            // The id "l-1" is expected as "reference_data_l_1", so the hyphen turns into an
            // underscore in the key.
            report.labProfileId = LabProfileReferenceId(QStringLiteral("l-1"));
        }
        const TreatmentTableTitles titles = treatmentTableTitles(treatment, {});
        EXPECT_EQ(titles.heading, QStringLiteral("Lab result")) << c.name;
        EXPECT_EQ(titles.title, c.title) << c.name;
        EXPECT_EQ(titles.subtitleLine, c.subtitleLine) << c.name;
        EXPECT_FALSE(titles.title.contains(QStringLiteral("N/A"))) << c.name;
    }

    // With a maker reference the title starts with it, and the brackets hold the lab profile or,
    // without one, the report name. The short name ALB appears only after the maker reference no
    // longer counts. The three checks share one treatment and build on each other's changes, so
    // their order matters.
    MedicalTreatment standard = internalTreatment();
    auto& report = std::get<MedicalTreatmentInternal>(standard.variant).labOrder.labReport;
    report.kivoProfileId = KivoProfileReferenceId(QStringLiteral("k-1"));
    report.labProfileId = LabProfileReferenceId(QStringLiteral("l-1"));
    EXPECT_EQ(treatmentTableTitles(standard, {}).title, QStringLiteral("reference_data_k_1  (reference_data_l_1)"));
    report.labProfileId.reset();
    EXPECT_EQ(treatmentTableTitles(standard, {}).title, QStringLiteral("reference_data_k_1  (Report)"));
    // A nil maker reference counts as none.
    report.kivoProfileId = KivoProfileReferenceId(UniqueId::nilUuid());
    EXPECT_EQ(treatmentTableTitles(standard, {}).title, QStringLiteral("Report  (ALB)"));
}

// The order from the fixture lists t1 and t3. Title names and codes are picked from the guides by
// these ids, so t2 must not appear: first the names "Thyroxine, Cortisol", then the codes "T4,
// CO".
TEST_F(LabResultTableModelTest, ReferenceLabTitlesWithResultTypeAndBarcode)
{
    const QList<TestGuide> guides{testGuide("t1", "Thyroxine", "T4"), testGuide("t2", "Not ordered", "NO"),
                                  testGuide("t3", "Cortisol", "CO")};
    struct Case
    {
        std::optional<LabResultType> type;
        std::optional<QString> orderNumber;
        QString subtitleLine;
    };
    // Five result types are reduced to two texts, and a treatment without a result has no such
    // part. The number displayed is the barcode B-1, not the 77; the order number only decides
    // whether that part appears, so it is gone where the order number is unset.
    const Case cases[] = {
        {LabResultType::temporaryResult, QStringLiteral("77"), " | Partial result | Order number: B-1"},
        {LabResultType::partialResult, QStringLiteral("77"), " | Partial result | Order number: B-1"},
        {LabResultType::finalResult, std::nullopt, " | Final result"},
        {LabResultType::archiveResult, std::nullopt, " | Final result"},
        {LabResultType::additionalDemand, std::nullopt, " | Final result"},
        {std::nullopt, QStringLiteral("77"), " | Order number: B-1"},
    };
    for (const Case& c : cases) {
        const TreatmentTableTitles titles =
            treatmentTableTitles(externalTreatment(c.type, QStringLiteral("B-1"), c.orderNumber), guides);
        EXPECT_EQ(titles.title, QStringLiteral("Thyroxine, Cortisol T4, CO"));
        EXPECT_EQ(titles.subtitleLine, c.subtitleLine);
    }
    // The ordered tests not known (yet): no title, so the headline drops the separator that
    // would otherwise lead its line alone.
    const TreatmentTableTitles unknown = treatmentTableTitles(
        externalTreatment(LabResultType::finalResult, QStringLiteral("B-1"), QStringLiteral("77")), {});
    EXPECT_TRUE(unknown.title.isEmpty()) << unknown.title.toStdString();
    EXPECT_EQ(unknown.subtitleLine, QStringLiteral(" | Final result | Order number: B-1"));
}

// Each marker becomes a series of its own with a single point on the x axis, and the curve follows
// as the last series. Two markers and one curve therefore give three series.
TEST_F(LabResultTableModelTest, CurveSeriesAreMarkersThenTheLine)
{
    LabResultChartData curve;
    curve.name = QStringLiteral("RBC");
    curve.unitX = QStringLiteral("fl");
    curve.unitY = QStringLiteral("%");
    // The only limit that is set, so the frame below must return 250 for the x maximum and nothing
    // for the other three.
    curve.maxX = 250;
    curve.markers = {{QStringLiteral("low"), 30}, {QStringLiteral("high"), 200}};
    curve.points = {{0, 0}, {10, 3}, {20, 5}};
    const QList<KivoChartSeries<double>> series = chartSeries(curve, QColor(Qt::red));
    ASSERT_EQ(series.size(), 3);
    EXPECT_EQ(series[0].type, ChartType::markerPlot);
    // The marker's value becomes x and y is 0. The label comes from the marker, while the last
    // series is labelled with the name of the chart.
    EXPECT_EQ(series[0].points, (QList<Point<double>>{{30, 0}}));
    EXPECT_EQ(series[0].label, QStringLiteral("low"));
    EXPECT_EQ(series[1].points, (QList<Point<double>>{{200, 0}}));
    EXPECT_EQ(series[2].type, ChartType::linePlot);
    EXPECT_EQ(series[2].points.size(), 3);
    EXPECT_EQ(series[2].label, QStringLiteral("RBC"));
    EXPECT_EQ(series[2].colour, QColor(Qt::red));

    const ChartInformation<double> frame = chartInformation(curve);
    EXPECT_EQ(frame.title, QStringLiteral("RBC"));
    EXPECT_TRUE(frame.legendVisible);
    EXPECT_EQ(frame.xAxisTitle, QStringLiteral("fl"));
    EXPECT_EQ(frame.yAxisTitle, QStringLiteral("%"));
    // Limits that were not sent leave the axis automatic.
    EXPECT_FALSE(frame.minX().has_value());
    EXPECT_FALSE(frame.minY().has_value());
    EXPECT_FALSE(frame.maxY().has_value());
    EXPECT_EQ(frame.maxX(), 250.0);
}

// Every scatter series becomes a dot plot with the colour it came with. No colour is passed to the
// call, so the expected ones can only come from the data.
TEST_F(LabResultTableModelTest, ScatterSeriesKeepTheirColours)
{
    LabResultChartData scatter;
    scatter.type = LabResultChartDataType::scatter;
    scatter.name = QStringLiteral("WBC");
    scatter.points = {{1, 1}}; // a scatter draws its series only
    // "Mon" has no points and must still yield a series, hence the expected size of 3. The chart's
    // own point (1, 1) must not add a fourth.
    scatter.scatterSeries = {{QStringLiteral("Neu"), QColor(Qt::red), {{1, 2}, {3, 4}}},
                             {QStringLiteral("Lym"), QColor(Qt::green), {{5, 6}}},
                             {QStringLiteral("Mon"), QColor(Qt::blue), {}}};
    const QList<KivoChartSeries<double>> series = chartSeries(scatter, std::nullopt);
    ASSERT_EQ(series.size(), 3);
    for (const auto& one : series) {
        EXPECT_EQ(one.type, ChartType::dotPlot);
    }
    EXPECT_EQ(series[0].colour, QColor(Qt::red));
    EXPECT_EQ(series[1].colour, QColor(Qt::green));
    EXPECT_EQ(series[2].colour, QColor(Qt::blue));
    EXPECT_EQ(series[0].points.size(), 2);
    EXPECT_EQ(series[1].label, QStringLiteral("Lym"));
}

} // namespace
} // namespace movra
