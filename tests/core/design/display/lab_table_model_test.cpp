/*
 * These tests pin the display and layout rules of a lab result table: range and value texts, value
 * states, column spans, gauge positions, folded process slots, swipe paging and the mapping of
 * text elements. Rules that depend on single inputs are checked as rows of a local Case table run
 * through one loop. Paging is checked as a sequence of calls on a controller group, so each step
 * there starts from the selected index and offsets left by the steps before it. The tests share
 * nothing but the constant separator text, so they can run in any order.
 */
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/table_model.h"
#include "core/design/lab_result_table/text_element_adapter.h"
#include "core/design/progress/movra_gauge.h"
#include "core/design/progress/movra_process_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace movra;
using namespace movra::kivo_table;

namespace {

// Spelled out here instead of being taken from the table code, so a changed separator there makes
// the range test fail.
const QString kDash = QStringLiteral("  \u2013  ");

TEST(LabTableRange, DisplayTextsUseTwoBlanksAroundTheDashAndNaForMissingBounds)
{
    // One missing bound already makes a range empty, although the other bound is still displayed.
    // A text in the third member replaces the numeric display and makes the range non-empty even
    // without bounds, as "< 5" shows. The decimals are not fixed: 4.0 is written as 4.00, but
    // 1500.0 as 1500.
    struct Case
    {
        Range range;
        QString display;
        bool isEmpty;
    } cases[] = {
        {{4.0, 8.0, std::nullopt}, QStringLiteral("4.00") + kDash + QStringLiteral("8.00"), false},
        {{2.0, std::nullopt, std::nullopt}, QStringLiteral("2.00") + kDash + QStringLiteral("N/A"), true},
        {{std::nullopt, 1500.0, std::nullopt}, QStringLiteral("N/A") + kDash + QStringLiteral("1500"), true},
        {{}, QStringLiteral("N/A") + kDash + QStringLiteral("N/A"), true},
        {{1.0, 2.0, QStringLiteral("negative")}, QStringLiteral("negative"), false},
        {{std::nullopt, std::nullopt, QStringLiteral("< 5")}, QStringLiteral("< 5"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.range.display(), c.display);
        // QString has no stream output for std::ostream, hence the conversion for the failure
        // message.
        EXPECT_EQ(c.range.isEmpty(), c.isEmpty) << c.display.toStdString();
        EXPECT_EQ(c.range.isNotEmpty(), !c.isEmpty);
    }
    // Exactly: one blank, blank–dash–blank, one more blank.
    EXPECT_EQ(Range({1.0, 3.0, std::nullopt}).display().mid(4, 5), QStringLiteral("  \u2013  "));
}

// Both bounds belong to the range: 4.0 and 8.0 are ok in 4 to 8, while 3.999 and 8.001 are
// critical. A range with only one bound does not judge at all, so 1e9 is ok against a lone maximum
// of 8. A missing number and NaN are ok too.
TEST(LabTableValue, StatesAtTheBoundsAndWithPartialRanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        Range range;
        std::optional<double> number;
        ValueState state;
    } cases[] = {
        {{4.0, 8.0, {}}, 4.0, ValueState::ok},          {{4.0, 8.0, {}}, 8.0, ValueState::ok},
        {{4.0, 8.0, {}}, 3.999, ValueState::critical},  {{4.0, 8.0, {}}, 8.001, ValueState::critical},
        {{std::nullopt, 8.0, {}}, 1e9, ValueState::ok}, {{4.0, std::nullopt, {}}, -1e9, ValueState::ok},
        {{4.0, 8.0, {}}, nan, ValueState::ok},          {{4.0, 8.0, {}}, std::nullopt, ValueState::ok},
    };
    for (const Case& c : cases) {
        const Value v{c.number, std::nullopt, QStringLiteral("mmol/l"), std::nullopt};
        // The two factories take range and value in opposite order but must give the same state
        // for the same pair.
        EXPECT_EQ(TableField::value(c.range, v).valueState(), c.state);
        EXPECT_EQ(TableField::scrollableValue(v, c.range).valueState(), c.state);
    }
    // A gauge field reports no state at all, even though 1.0 lies below the range 4 to 8 and would
    // be critical in a value field.
    EXPECT_FALSE(TableField::rangeGauge({4.0, 8.0, {}}, {1.0, {}, {}, {}}).valueState().has_value());
}

TEST(LabTableValue, TextFormsPreferTheRoundedNumber)
{
    // The number wins over the text "pos", which is used only when there is no number, as the next
    // check shows. With neither, the result is an empty optional and not an empty string.
    EXPECT_EQ(Value({5.5, QStringLiteral("pos"), {}, {}}).valueAsString(), QStringLiteral("5.50"));
    EXPECT_EQ(Value({std::nullopt, QStringLiteral("pos"), {}, {}}).valueAsString(), QStringLiteral("pos"));
    EXPECT_FALSE(Value{}.valueAsString().has_value());
    // The combined form writes 12 without decimals, then unit and last member, separated by single
    // blanks.
    EXPECT_EQ(Value({12.0, {}, QStringLiteral("g/l"), QStringLiteral("H")}).toString(), QStringLiteral("12 g/l H"));
}

// Images and descriptions go to the column fields, the other kinds used here to the row fields.
// Both lists keep the order of the entry, and an empty field keeps its place among the row fields.
TEST(LabTableEntry, SplitsRowAndColumnFieldsInOrder)
{
    const TableEntry entry{{TableField::parameter(QStringLiteral("ALT")), TableField::value({}, {}),
                            TableField::empty(), TableField::rangeGauge({}, {}), TableField::image(std::nullopt),
                            TableField::description({})}};
    QList<TableFieldType> rows, columns;
    for (const auto& f : entry.rowFields()) {
        rows << f.type();
    }
    for (const auto& f : entry.columFields()) {
        columns << f.type();
    }
    EXPECT_EQ(rows, (QList<TableFieldType>{TableFieldType::parameter, TableFieldType::value, TableFieldType::empty,
                                           TableFieldType::rangeGauge}));
    EXPECT_EQ(columns, (QList<TableFieldType>{TableFieldType::image, TableFieldType::description}));
}

TEST(LabTableField, ConfigurationsPerKindAndDisplaySize)
{
    // Expected spans for the three display sizes. The second header case shows that a
    // configuration passed to the factory replaces the default 3, 3, 3, and that a span of 0 is
    // kept as given.
    struct Case
    {
        TableField field;
        int small, medium, large;
    } cases[] = {
        {TableField::empty(), 0, 2, 2},
        {TableField::description({}), 12, 12, 12},
        {TableField::image(std::nullopt), 12, 5, 5},
        {TableField::value({}, {}), 4, 2, 2},
        {TableField::range({}), 0, 2, 2},
        {TableField::parameter(QStringLiteral("x")), 6, 6, 5},
        {TableField::rangeGauge({}, {}), 2, 2, 3},
        {TableField::header(QStringLiteral("h")), 3, 3, 3},
        {TableField::header(QStringLiteral("h"), TableFieldConfiguration{0, 0, 2}), 0, 0, 2},
        {TableField::scrollableValue({}), 4, 2, 2},
        {TableField::widget({}), 2, 2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.field.config().spanFor(DisplaySize::small), c.small);
        EXPECT_EQ(c.field.config().spanFor(DisplaySize::medium), c.medium);
        EXPECT_EQ(c.field.config().spanFor(DisplaySize::large), c.large);
    }
    // A builder's configuration wins; none falls back to the cell's own.
    ConfigurationBuilder builder = [](int rowIndex,
                                      std::optional<bool> selected) -> std::optional<TableFieldConfiguration> {
        if (rowIndex == 0) {
            return TableFieldConfiguration{12, 4, 3};
        }
        if (selected.value_or(false)) {
            // Only the small span is set, to test how the larger sizes are filled in.
            return TableFieldConfiguration{6, std::nullopt, std::nullopt};
        }
        return std::nullopt;
    };
    EXPECT_EQ(effectiveConfiguration(builder, 0, std::nullopt, {1, 1, 1}), (TableFieldConfiguration{12, 4, 3}));
    // The large span is missing in the builder's result, so the small one, 6, is used. The cell's
    // own 1 does not fill the gap: the fallback to the cell applies only when the builder returns
    // nothing.
    EXPECT_EQ(effectiveConfiguration(builder, 2, true, {1, 1, 1}).spanFor(DisplaySize::large), 6);
    EXPECT_EQ(effectiveConfiguration(builder, 2, false, {1, 1, 1}), (TableFieldConfiguration{1, 1, 1}));
    // Text tables: 12 ÷ header count, a table without header cells takes the full width.
    EXPECT_EQ(textTableSpan(3), 4);
    // The division is integral, so 12 / 13 gives 0: more than twelve headers leave no width per
    // cell.
    EXPECT_EQ(textTableSpan(13), 0);
    EXPECT_EQ(textTableSpan(0), 12);
}

TEST(Gauge, PositionsAtTheExampleValuesAndGuardedRanges)
{
    // For a normal range the place is 25 + (value - min) / (max - min) * 50, limited to 0 to 100.
    // For 9 in 4 to 8 that is 25 + 5 / 4 * 50 = 87.5; for 1 it would be -12.5 and becomes 0. The
    // infinite maximum does not follow this formula, which would give 25 instead of the expected
    // 50.
    struct Case
    {
        double value, min, max;
        double percent;
        bool inRange;
    } cases[] = {
        {4, 4, 8, 25, true},
        {6, 4, 8, 50, true},
        {10, 4, 8, 100, false},
        {1, 4, 8, 0, false},
        {8.0, 4, 8, 75, true},
        {9, 4, 8, 87.5, false},
        {3, 4, 8, 12.5, false},
        // Zero width: the middle for the bound itself, an end otherwise.
        {5, 5, 5, 50, true},
        {4, 5, 5, 0, false},
        {6, 5, 5, 100, false},
        // Inverted and infinite ranges still give a finite place.
        {6, 8, 4, 50, false},
        {1, 0, std::numeric_limits<double>::infinity(), 50, true},
    };
    for (const Case& c : cases) {
        const auto p = gaugePosition(c.value, c.min, c.max);
        // ASSERT leaves the test here on failure, since the lines below dereference the optional.
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(std::isfinite(p->percent));
        EXPECT_DOUBLE_EQ(p->percent, c.percent) << c.value << " in " << c.min << ".." << c.max;
        EXPECT_EQ(p->inRange, c.inRange) << c.value;
    }
    // NaN has no place on the gauge, so the result is empty instead of a percentage.
    EXPECT_FALSE(gaugePosition(std::nan(""), 4, 8).has_value());
    // Bands: outside, the range in the middle half, outside.
    EXPECT_EQ(kGaugeBands[1].from, 25);
    EXPECT_EQ(kGaugeBands[1].to, 75);
    EXPECT_TRUE(kGaugeBands[1].isRange);
    EXPECT_EQ(gaugeMetrics(GaugeType::normal, 1.5).bandThickness, 24);
    EXPECT_EQ(gaugeMetrics(GaugeType::small), (GaugeMetrics{12, 12, 10}));
}

// There are four slots whatever the number of actions. Up to three actions are shown with the
// highest index first and index 0 last, and empty slots fill the end. With six actions, 2, 1 and 0
// keep their own slots and 3, 4 and 5 share the fold in the first slot.
TEST(ProcessGroup, SlotsFoldOlderActions)
{
    using K = ProcessSlot::Kind;
    auto kinds = [](int n) {
        QList<std::pair<K, int>> out;
        for (const auto& s : processGroupSlots(n)) {
            // For a fold the number in the pair is how many actions it holds, otherwise the slot's
            // index, which is -1 for an empty slot.
            out << std::pair{s.kind, s.kind == K::fold ? static_cast<int>(s.foldIndices.size()) : s.index};
        }
        return out;
    };
    EXPECT_EQ(kinds(0), (QList<std::pair<K, int>>{{K::empty, -1}, {K::empty, -1}, {K::empty, -1}, {K::empty, -1}}));
    EXPECT_EQ(kinds(1), (QList<std::pair<K, int>>{{K::action, 0}, {K::empty, -1}, {K::empty, -1}, {K::empty, -1}}));
    EXPECT_EQ(kinds(3), (QList<std::pair<K, int>>{{K::action, 2}, {K::action, 1}, {K::action, 0}, {K::empty, -1}}));
    EXPECT_EQ(kinds(6), (QList<std::pair<K, int>>{{K::fold, 3}, {K::action, 2}, {K::action, 1}, {K::action, 0}}));
    EXPECT_EQ(processGroupSlots(6)[0].foldIndices, (QList<int>{3, 4, 5}));
}

TEST(PagedTable, SwipeThresholds)
{
    // The speed must exceed 300: exactly 300 either way does nothing. A negative velocity moves
    // forward (1), a positive one back (-1). At selected index 0 there is no step back, and at 5,
    // equal to the third argument, none forward. A missing velocity gives 0.
    struct Case
    {
        std::optional<double> velocity;
        int selected;
        int direction;
    } cases[] = {
        {-300, 1, 0}, {300, 1, 0}, {-301, 1, 1}, {301, 1, -1}, {301, 0, 0}, {std::nullopt, 1, 0}, {-301, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(swipeDirection(c.velocity, c.selected, 5), c.direction) << c.velocity.value_or(0);
    }
}

TEST(PagedTable, PagingOffsetsFollowItemExtentAndClampAtTheEnds)
{
    // Declared before the group because the group's callback refers to it and must not outlive it.
    int notified = 0;
    KivoScrollableTableLinkedScrollControllerGroup group(4, [&] { ++notified; });
    // The offsets are read directly after each paging call, so they must not depend on an
    // animation still running.
    group.setAnimationsEnabled(false);
    RowScrollController* a = group.addController();
    RowScrollController* b = group.addController();
    GridConfig grid;
    grid.columnWidth = 50;
    grid.displaySize = DisplaySize::medium;
    // The three spans are for small, medium and large. The medium display uses 2, so one item is
    // 50 * 2 + 16 = 116 wide, and index 3 lies at offset 348.
    group.updateConfig(grid, {4, 2, 3});
    EXPECT_DOUBLE_EQ(group.itemExtent(), 50 * 2 + 8 + 8);

    group.animateToIndex(3);
    EXPECT_EQ(group.selectedIndex(), 3);
    EXPECT_DOUBLE_EQ(a->offset(), 3 * 116.0);
    EXPECT_DOUBLE_EQ(b->offset(), 3 * 116.0);

    // Forward at the last column keeps it and scrolls there again.
    b->jumpTo(0);
    // The jump to 0 before this call makes the repeated scroll visible; otherwise the offset would
    // already be 348.
    group.animateToNextItem();
    EXPECT_EQ(group.selectedIndex(), 3);
    EXPECT_DOUBLE_EQ(b->offset(), 3 * 116.0);

    group.animateToIndex(0);
    // 7 is not a multiple of the item extent, so a scroll back to the first column would change
    // it.
    a->jumpTo(7);
    // Back at the first column keeps it and does not scroll.
    group.animateToPreviousItem();
    EXPECT_EQ(group.selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(a->offset(), 7);
    // The count equals the four paging calls so far, including the two that left the selected
    // index unchanged.
    EXPECT_EQ(notified, 4);

    // After a change to a large display the next paging uses the large span.
    grid.displaySize = DisplaySize::large;
    group.updateConfig(grid, {4, 2, 3});
    group.animateToIndex(1);
    // The offset is 174 now: the span grows from 2 to 3 and the extra width from 16 to 24.
    EXPECT_DOUBLE_EQ(a->offset(), 50 * 3 + 16 + 8);
}

TEST(PagedTable, WithoutValueColumnsPagingDoesNothing)
{
    int notified = 0;
    KivoScrollableTableLinkedScrollControllerGroup group(0, [&] { ++notified; });
    RowScrollController* c = group.addController();
    // Only the small span is given, and it is 0, which hides the column.
    group.updateConfig(GridConfig{}, {0, std::nullopt, std::nullopt});
    group.animateToNextItem();
    group.animateToPreviousItem();
    // An index beyond the columns is ignored as well: no notification, no new selection, no
    // scrolling.
    group.animateToIndex(3);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(group.selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(c->offset(), 0);
    // A hidden column has no extent (not a negative one).
    EXPECT_DOUBLE_EQ(group.itemExtent(), 0);
}

// The shape of the lab-data text elements, without depending on them.
struct FakeTable
{
    QStringList header;
    QList<QStringList> rows;
};
struct FakeParagraph
{
    QString text;
};
// Has the same single member as FakeParagraph, so the members alone cannot tell the two apart. The
// test expects the adapter to keep them as different kinds.
struct FakeLine
{
    QString text;
};

TEST(LabTableTexts, AdapterKeepsKindOrderAndCells)
{
    using Element = std::variant<FakeTable, FakeParagraph, FakeLine>;
    // Paragraph and line come before the table, unlike the order of the variant's alternatives, so
    // the result must follow the list and not the type order.
    const QList<Element> elements{
        FakeParagraph{QStringLiteral("p")}, FakeLine{QStringLiteral("l")},
        FakeTable{{QStringLiteral("a"), QStringLiteral("b")}, {{QStringLiteral("1"), QStringLiteral("2")}}}};
    const QList<TableTextElement> mapped = toTableTextElements(elements);
    EXPECT_EQ(mapped, (QList<TableTextElement>{TableTextElement::paragraph(QStringLiteral("p")),
                                               TableTextElement::line(QStringLiteral("l")),
                                               TableTextElement::table({QStringLiteral("a"), QStringLiteral("b")},
                                                                       {{QStringLiteral("1"), QStringLiteral("2")}})}));
}

} // namespace
