/*
 * Checks how raw lab results become what the history screens show. Entries written as short
 * literals are turned into a LabHistory, which PatientHistory::fromLabHistory sorts into dates,
 * parameters and groups. From there the table content is built, while the graph model and the side
 * table are built directly from results. The value axis and the inline text rule are tested on
 * their own with tables of cases. The fixture loads the English texts before each of its tests,
 * because some expected titles are translated.
 */
#include "core/components/features/patient_history/domain/parameter_history_graph_model.h"
#include "core/components/features/patient_history/domain/patient_history.h"
#include "core/components/features/patient_history/presentation/history_tables.h"
#include "kivo_localization/l10n.h"

#include <gtest/gtest.h>

#include <limits>

namespace movra {
namespace {

// The identifiers differ so that a test can tell from labParameterId which parameter landed at an
// index. The naming test also relies on kGlucose being one the catalogue has no name for.
const QString kGlucose = QStringLiteral("3f1a0c2e-0000-4000-8000-000000000001");
const QString kUrea = QStringLiteral("3f1a0c2e-0000-4000-8000-000000000002");
const QString kSodium = QStringLiteral("3f1a0c2e-0000-4000-8000-000000000003");
const QString kChemistry = QStringLiteral("aa000000-0000-4000-8000-000000000001");

// Shorthand for one result, filled by position in the tests. The order of the fields therefore
// matters: swapping min and max, or groupSort and sort, would still compile and quietly change
// every case. Fields left out at the end take the defaults, so an entry without limits or
// identifiers can stop after its value.
struct Entry
{
    QString key;
    DateTime at;
    std::optional<double> value;
    std::optional<double> min = std::nullopt;
    std::optional<double> max = std::nullopt;
    qint64 groupSort = 0;
    qint64 sort = 0;
    QString parameterId = {};
    QString groupId = {};
    QString unit = QStringLiteral("mmol/l");
};

// Names are derived from the key, which the naming and table tests count on: "glucose" gives the
// name "glucose name" and the short name "GLU".
LabResultHistory make(const Entry& e)
{
    LabResultHistory r;
    r.groupingKey = e.key;
    r.dateTimeUtc = e.at;
    r.valueNumeric = e.value;
    r.min = e.min;
    r.max = e.max;
    r.parameterGroupSortKey = e.groupSort;
    r.sortKey = e.sort;
    r.labParameterId = LabProfileParameterReferenceId(e.parameterId);
    r.parameterGroupId = ParameterGroupReferenceId(e.groupId);
    r.unit = e.unit;
    r.labParameterName = e.key + QStringLiteral(" name");
    r.labParameterShortName = e.key.left(3).toUpper();
    return r;
}

// Keeps the order of the list, so a test can pass entries unsorted and see the sorting done by the
// code under test.
LabHistory historyOf(std::initializer_list<Entry> entries)
{
    LabHistory h;
    for (const Entry& e : entries) {
        h.entries.append(make(e));
    }
    return h;
}

// Days are in UTC, so expected dates do not depend on the time zone of the machine.
DateTime march(int day, int hour = 0)
{
    return DateTime::utc(2026, 3, day, hour);
}

class PatientHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }
};

// A realistic history: three parameters of two groups, backend order mixed, a missing value
// on one date, a value outside its range.
TEST_F(PatientHistoryTest, GroupsSortsAndSpreadsOverEveryDate)
{
    const LabHistory labHistory = historyOf({
        {QStringLiteral("sodium"), march(3), 150.0, 135.0, 145.0, 2, 1, kSodium, kChemistry},
        {QStringLiteral("glucose"), march(3), 6.1, 3.9, 6.4, 1, 2, kGlucose, kChemistry},
        {QStringLiteral("urea"), march(1), 5.0, 2.5, 7.5, 1, 1, kUrea, QString()},
        {QStringLiteral("glucose"), march(1), 5.0, 4.0, 6.0, 1, 2, kGlucose, kChemistry},
        {QStringLiteral("urea"), march(2), std::nullopt, std::nullopt, std::nullopt, 1, 1, kUrea, QString()},
    });
    const PatientHistory history = PatientHistory::fromLabHistory(labHistory);

    ASSERT_EQ(history.dates, (QList<DateTime>{march(3), march(2), march(1)}));
    ASSERT_EQ(history.parameterHistories.size(), 3);
    // Group sort key first, then the parameter's own sort key.
    EXPECT_EQ(history.parameterHistories[0].labParameterId.value(), kUrea);
    // Urea and glucose share group sort key 1 and are split by their own keys, 1 before 2. Sodium
    // has the lowest own key together with urea but group sort key 2, so it comes last.
    EXPECT_EQ(history.parameterHistories[1].labParameterId.value(), kGlucose);
    EXPECT_EQ(history.parameterHistories[2].labParameterId.value(), kSodium);
    // Oldest first within a parameter.
    const ParameterHistory& glucose = history.parameterHistories[1];
    ASSERT_EQ(glucose.results.size(), 2);
    EXPECT_EQ(glucose.results[0].dateTimeUtc, march(1));
    // The inner band is the range common to both results: the higher minimum of 3.9 and 4.0, and
    // the lower maximum of 6.4 and 6.0. The outer band below takes the widest limits, 3.9 and 6.4.
    EXPECT_EQ(glucose.innerRange, (ReferenceBand{4.0, 6.0}));
    EXPECT_EQ(glucose.outerRange, (ReferenceBand{3.9, 6.4}));

    // Groups in the order the ordered parameters reach them; the urea group has no identifier.
    ASSERT_EQ(history.groupedHistories.size(), 2);
    EXPECT_TRUE(history.groupedHistories[0].parameterGroupId.value().isEmpty());
    // Sodium joins this group although its group sort key is 2 and glucose has 1: membership
    // follows the group identifier, and the sort key only orders.
    EXPECT_EQ(history.groupedHistories[1].parameterGroupId.value(), kChemistry);
    const QList<HistoryParameterRow>& chemistry = history.groupedHistories[1].parameters;
    ASSERT_EQ(chemistry.size(), 2);
    EXPECT_EQ(chemistry[0].labParameterId.value(), kGlucose);
    // Every row has every date, newest first, with nothing on dates without a result.
    for (const HistoryParameterRow& row : chemistry) {
        ASSERT_EQ(row.cells.size(), 3);
        EXPECT_EQ(row.cells[0].date, march(3));
        EXPECT_EQ(row.cells[2].date, march(1));
    }
    EXPECT_TRUE(chemistry[0].cells[0].result.has_value());
    // 2 March is a column only because urea has an entry there; glucose was measured on 1 and 3
    // March.
    EXPECT_FALSE(chemistry[0].cells[1].result.has_value());
    EXPECT_FALSE(chemistry[1].cells[2].result.has_value());
    // Sodium at 150 is above its maximum of 145, while glucose at 6.1 lies within the 3.9 to 6.4
    // of that same result.
    EXPECT_TRUE(isOutsideRange(*chemistry[1].cells[0].result));
    EXPECT_FALSE(isOutsideRange(*chemistry[0].cells[0].result));
    // The urea row keeps its entry without a number.
    const HistoryParameterRow& urea = history.groupedHistories[0].parameters[0];
    ASSERT_TRUE(urea.cells[1].result.has_value());
    EXPECT_FALSE(urea.cells[1].result->valueNumeric.has_value());
    // Without a number there is nothing to compare, so the result does not count as outside.
    EXPECT_FALSE(isOutsideRange(*urea.cells[1].result));
}

TEST_F(PatientHistoryTest, EmptyHistoryIsEmpty)
{
    const PatientHistory history = PatientHistory::fromLabHistory(LabHistory{});
    EXPECT_TRUE(history.dates.isEmpty());
    EXPECT_TRUE(history.parameterHistories.isEmpty());
    EXPECT_TRUE(history.groupedHistories.isEmpty());
}

// One row of the band test: each pair in limits becomes the minimum and maximum of one result, and
// inner and outer are the bands expected over all of them.
struct RangeCase
{
    const char* name;
    QList<std::pair<std::optional<double>, std::optional<double>>> limits;
    std::optional<ReferenceBand> inner;
    std::optional<ReferenceBand> outer;
};

TEST_F(PatientHistoryTest, ReferenceBands)
{
    // In the overlapping case the inner band runs from max(4, 5) = 5 to min(8, 10) = 8. The same
    // rule on disjoint limits gives max(1, 3) = 3 and min(2, 4) = 2, a lower end above the upper
    // one, so code using the inner band must cope with crossed ends. A result with only a lower
    // limit is skipped whole; if its 6 counted, the inner band would start at 6 instead of 4.
    const RangeCase cases[] = {
        {"overlapping", {{4.0, 8.0}, {5.0, 10.0}}, ReferenceBand{5.0, 8.0}, ReferenceBand{4.0, 10.0}},
        {"disjoint keeps the crossed inner band",
         {{1.0, 2.0}, {3.0, 4.0}},
         ReferenceBand{3.0, 2.0},
         ReferenceBand{1.0, 4.0}},
        {"lower limit alone takes no part",
         {{4.0, 8.0}, {6.0, std::nullopt}},
         ReferenceBand{4.0, 8.0},
         ReferenceBand{4.0, 8.0}},
        {"upper limit alone comes with 0", {{4.0, 8.0}, {0.0, 6.0}}, ReferenceBand{4.0, 6.0}, ReferenceBand{0.0, 8.0}},
        {"no limits at all", {{std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}}, std::nullopt, std::nullopt},
    };
    for (const RangeCase& c : cases) {
        LabHistory labHistory;
        int day = 1;
        for (const auto& [min, max] : c.limits) {
            // Each result gets its own day, since two on one date would collapse into one cell.
            // Sort key 0 puts this parameter before the second one, which has 1, so the indexes
            // below are fixed.
            labHistory.entries.append(make({QStringLiteral("p"), march(day++), 5.0, min, max, 0, 0, kGlucose}));
        }
        // A second parameter with limits is unaffected by the first.
        labHistory.entries.append(make({QStringLiteral("q"), march(1), 1.0, 0.5, 1.5, 0, 1, kUrea}));
        const PatientHistory history = PatientHistory::fromLabHistory(labHistory);
        ASSERT_EQ(history.parameterHistories.size(), 2) << c.name;
        EXPECT_EQ(history.parameterHistories[0].innerRange, c.inner) << c.name;
        EXPECT_EQ(history.parameterHistories[0].outerRange, c.outer) << c.name;
        EXPECT_EQ(history.parameterHistories[1].innerRange, (ReferenceBand{0.5, 1.5})) << c.name;
    }
}

TEST_F(PatientHistoryTest, NamesFromIdentifierOrOwnName)
{
    // The sort keys 0, 1 and 2 hold the three entries in this order, so each index below stands
    // for one kind of identifier: nil, not in the catalogue, and empty.
    const LabHistory labHistory = historyOf({
        {QStringLiteral("nil"), march(1), 1.0, std::nullopt, std::nullopt, 0, 0, UniqueId::nilUuid()},
        {QStringLiteral("unknown"), march(1), 1.0, std::nullopt, std::nullopt, 0, 1, kGlucose},
        {QStringLiteral("own"), march(1), 1.0, std::nullopt, std::nullopt, 0, 2, QString()},
    });
    LabHistory withoutOwnName = labHistory;
    // Only the copy loses its name, so the same entry can be checked with and without one. What
    // remains is the short name that make() cut from the key: "unknown" gives "UNK".
    withoutOwnName.entries[1].labParameterName.clear();
    const PatientHistory history = PatientHistory::fromLabHistory(labHistory);
    ASSERT_EQ(history.parameterHistories.size(), 3);
    // The nil identifier yields an empty name even though the result carries "nil name"; an empty
    // identifier, at index 2, does fall back to the own name.
    EXPECT_EQ(history.parameterHistories[0].name, QString());
    // An identifier the catalogue has no name for: the result's own name, else its code, never
    // the reference key.
    EXPECT_EQ(history.parameterHistories[1].name, QStringLiteral("unknown name"));
    EXPECT_EQ(PatientHistory::fromLabHistory(withoutOwnName).parameterHistories[1].name, QStringLiteral("UNK"));
    EXPECT_EQ(history.parameterHistories[2].name, QStringLiteral("own name"));
}

TEST_F(PatientHistoryTest, SameDateTwiceKeepsTheLaterEntryAndEqualInstantsCountOnce)
{
    LabHistory labHistory = historyOf({
        {QStringLiteral("p"), march(1), 1.0, std::nullopt, std::nullopt, 0, 0, kGlucose},
        {QStringLiteral("p"), march(1), 2.0, std::nullopt, std::nullopt, 0, 0, kGlucose},
    });
    // The same instant read in another zone is still one date.
    labHistory.entries.append(
        make({QStringLiteral("q"), march(1).toLocal(), 3.0, std::nullopt, std::nullopt, 0, 1, kUrea}));
    const PatientHistory history = PatientHistory::fromLabHistory(labHistory);
    EXPECT_EQ(history.dates.size(), 1);
    const HistoryParameterRow& row = history.groupedHistories[0].parameters[0];
    ASSERT_EQ(row.cells.size(), 1);
    // Both entries fall on 1 March, and the second in input order, 2.0, replaces 1.0.
    EXPECT_EQ(row.cells[0].result->valueNumeric, 2.0);
    EXPECT_TRUE(history.groupedHistories[0].parameters[1].cells[0].result.has_value());
}

TEST_F(PatientHistoryTest, GraphSpanAndBandOrder)
{
    const auto one = make({QStringLiteral("p"), march(10, 12), 5.0, 4.0, 6.0});
    const ParameterHistoryGraphModel single =
        ParameterHistoryGraphModel::build(QStringLiteral("p"), {one}, ReferenceBand{4, 6}, ReferenceBand{3, 7});
    // A single instant has no length, so the span is widened by a day on both sides: noon on 10
    // March gives noon on 9 to noon on 11 March.
    EXPECT_EQ(single.start, march(9, 12));
    EXPECT_EQ(single.end, march(11, 12));
    ASSERT_EQ(single.bands.size(), 2);
    // The order of the bands is not fixed: the inner one leads here, the outer one in the next
    // case. Code that reads bands should look at kind and not at the index.
    EXPECT_EQ(single.bands[0].kind, HistoryBandKind::inner);
    EXPECT_EQ(single.bands[1].kind, HistoryBandKind::outer);

    // 20 days apart: a pad of one day either side; the outer band first.
    auto noValue = make({QStringLiteral("p"), march(21), std::nullopt});
    const ParameterHistoryGraphModel twenty = ParameterHistoryGraphModel::build(
        QStringLiteral("p"), {make({QStringLiteral("p"), march(1), 9.0, 4.0, 6.0}), noValue}, std::nullopt,
        std::nullopt);
    EXPECT_EQ(twenty.start, DateTime::utc(2026, 2, 28));
    EXPECT_EQ(twenty.end, march(22));
    EXPECT_EQ(twenty.bands[0].kind, HistoryBandKind::outer);
    // A band without limits keeps its place in the list, with its kind but no range.
    EXPECT_FALSE(twenty.bands[0].band.has_value());
    // The result without a number is no point but still widened the span.
    ASSERT_EQ(twenty.points.size(), 1);
    // No ranges were passed in, so this comes from the limits of the result itself: 9.0 is above
    // 6.0.
    EXPECT_TRUE(twenty.points[0].isOutside());

    // Ten seconds apart: no pad.
    const ParameterHistoryGraphModel close =
        ParameterHistoryGraphModel::build(QStringLiteral("p"),
                                          {make({QStringLiteral("p"), march(1), 1.0}),
                                           make({QStringLiteral("p"), DateTime::utc(2026, 3, 1, 0, 0, 10), 2.0})},
                                          std::nullopt, std::nullopt);
    EXPECT_EQ(close.start, march(1));
    EXPECT_EQ(close.end, DateTime::utc(2026, 3, 1, 0, 0, 10));

    // Many results of one instant (a device that sends a run again): a day either side, so the
    // graph has an axis to draw every point on.
    QList<LabResultHistory> sameInstant;
    // Values run from 100 to 299, all at 09:00 on 10 March, so only the value tells the points
    // apart.
    for (int i = 0; i < 200; ++i) {
        sameInstant.append(make({QStringLiteral("p"), march(10, 9), 100.0 + i, 0.0, 98.0}));
    }
    const ParameterHistoryGraphModel repeated =
        ParameterHistoryGraphModel::build(QStringLiteral("p"), sameInstant, ReferenceBand{0, 98}, ReferenceBand{0, 98});
    EXPECT_EQ(repeated.start, march(9, 9));
    EXPECT_EQ(repeated.end, march(11, 9));
    EXPECT_EQ(repeated.points.size(), 200);
}

TEST(HistoryValueAxis, ReadableStepsAndNoNegativeAxisForValuesThatCannotBeNegative)
{
    // low and high are the data to be covered; axis lists the expected min, max and step in that
    // order.
    struct Case
    {
        double low, high;
        HistoryValueAxis axis;
    } cases[] = {
        // A concentration of 142 over a band from 0 to 98: from 0, never below.
        {0.0, 142.0, {0.0, 150.0, 50.0}},
        // One value alone: a narrow axis around it, still not below zero.
        {142.0, 142.0, {120.0, 160.0, 10.0}},
        {0.2, 0.2, {0.0, 1.5, 0.5}},
        {33.4, 160.6, {0.0, 200.0, 50.0}},
        // Values that may be negative (a base excess) keep their negative part.
        {-4.0, 3.0, {-6.0, 4.0, 2.0}},
        {0.0, 0.0, {0.0, 1.25, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high);
        const HistoryValueAxis axis = historyValueAxis(c.low, c.high);
        EXPECT_DOUBLE_EQ(axis.min, c.axis.min);
        EXPECT_DOUBLE_EQ(axis.max, c.axis.max);
        EXPECT_DOUBLE_EQ(axis.step, c.axis.step);
        const QList<double> ticks = axis.ticks();
        // Bounds on the number of ticks keep the axis readable. The case 142 to 142 gives 120 to
        // 160 in steps of 10, which is five ticks; 0 to 142 gives 0, 50, 100 and 150, which is
        // four.
        ASSERT_GE(ticks.size(), 3);
        EXPECT_LE(ticks.size(), 7);
        // The ticks must land on both ends, so the length of the axis has to be a whole number of
        // steps, such as -6 to 4 in five steps of 2.
        EXPECT_DOUBLE_EQ(ticks.first(), axis.min);
        EXPECT_DOUBLE_EQ(ticks.last(), axis.max);
        EXPECT_LE(axis.min, c.low);
        EXPECT_GE(axis.max, c.high);
    }
    // A limit that is not a number gives the default axis. The comparison would fail if NaN had
    // leaked into a field, since NaN is not equal to itself.
    EXPECT_EQ(historyValueAxis(std::numeric_limits<double>::quiet_NaN(), 1.0), HistoryValueAxis{});
}

TEST_F(PatientHistoryTest, InlineTextOfTheSideTable)
{
    // Thirty characters is the longest text still shown inline; the pair of strings sits on both
    // sides of that limit.
    const QString thirty(30, QLatin1Char('x'));
    const QString thirtyOne(31, QLatin1Char('x'));
    struct Case
    {
        const char* name;
        QList<TextElement> texts;
        std::optional<QString> expected;
    } cases[] = {
        {"short line", {TextElementUnformattedLine{thirty}}, thirty},
        {"short paragraph", {TextElementParagraph{QStringLiteral("neg.")}}, QStringLiteral("neg.")},
        {"long line", {TextElementUnformattedLine{thirtyOne}}, std::nullopt},
        {"table", {TextElementTable{{QStringLiteral("a")}, {}}}, std::nullopt},
        {"two lines",
         {TextElementUnformattedLine{QStringLiteral("a")}, TextElementUnformattedLine{QStringLiteral("b")}},
         std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The two-line case holds only one character per line, so it is turned down for having
        // more than one element, not for its length.
        EXPECT_EQ(inlineValueText(c.texts), c.expected) << c.name;
    }

    // Long texts get a description line; short ones do not.
    ParameterHistory parameter;
    auto shortText = make({QStringLiteral("p"), march(1), std::nullopt});
    shortText.valueTextFormatted = {TextElementUnformattedLine{thirty}};
    auto longText = make({QStringLiteral("p"), march(2), std::nullopt});
    longText.valueTextFormatted = {TextElementUnformattedLine{thirtyOne}};
    // Results are given oldest first, the order PatientHistory keeps within a parameter, so entry
    // 0 is the short text and entry 1 the long one.
    parameter.results = {shortText, longText};
    const GraphSideTableContent table = GraphSideTableContent::build(parameter);
    ASSERT_EQ(table.groups.size(), 1);
    ASSERT_EQ(table.groups[0].entries.size(), 2);
    EXPECT_EQ(table.groups[0].entries[0].fields.size(), 3);
    EXPECT_EQ(table.groups[0].entries[0].fields[1].fieldValue().text, thirty);
    // This has to be an ASSERT: the next line reads index 3, which exists only if the description
    // field was added.
    ASSERT_EQ(table.groups[0].entries[1].fields.size(), 4);
    EXPECT_EQ(table.groups[0].entries[1].fields[3].type(), kivo_table::TableFieldType::description);
}

TEST_F(PatientHistoryTest, HistoryTableRows)
{
    const PatientHistory empty = PatientHistory::fromLabHistory({});
    const HistoryTableContent none = HistoryTableContent::build(empty);
    // The parameter column is present even with no dates, so an empty history still has a header.
    ASSERT_EQ(none.header.fields.size(), 1);
    EXPECT_EQ(none.header.fields[0].text(), QStringLiteral("Parameters"));
    EXPECT_TRUE(none.groups.isEmpty());

    // Urea has neither a parameter nor a group identifier, and its group sort key 0 places it
    // ahead of glucose with 1.
    const PatientHistory history = PatientHistory::fromLabHistory(historyOf({
        {QStringLiteral("urea"), march(1), 9.0, 2.5, 7.5, 0, 0, QString(), QString()},
        {QStringLiteral("glucose"), march(2), 5.0, 4.0, 6.0, 1, 0, kGlucose, kChemistry},
    }));
    const HistoryTableContent table = HistoryTableContent::build(history);
    // One column for the parameter name plus one for each of the two dates.
    EXPECT_EQ(table.header.fields.size(), 3);
    ASSERT_EQ(table.groups.size(), 2);
    // A group without an identifier gets this translated title, which is why the English texts
    // must be loaded.
    EXPECT_EQ(table.groups[0].title, QStringLiteral("Other"));
    const kivo_table::TableEntry& urea = table.groups[0].entries[0];
    EXPECT_EQ(urea.fields[0].text(), QStringLiteral("urea name"));
    EXPECT_EQ(urea.fields[0].abbreviation(), QStringLiteral("URE"));
    // Dates newest first: 2 March is empty for urea, 1 March is critical.
    ASSERT_EQ(urea.fields.size(), 3);
    // The missing result still fills its field, keeping the row's cells lined up with the date
    // headers.
    EXPECT_FALSE(urea.fields[1].fieldValue().number.has_value());
    // The value 9.0 is above urea's maximum of 7.5.
    EXPECT_EQ(urea.fields[2].valueState(), ValueState::critical);
}

} // namespace
} // namespace movra
