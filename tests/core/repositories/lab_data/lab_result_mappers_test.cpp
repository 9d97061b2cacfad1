/*
 * Checks how the parts of a lab result are read from protobuf messages: result lines, images,
 * charts and text elements, along with the shared text pool. Tables of cases drive the range,
 * colour and malformed-table suites, and each case builds a fresh message, maps it and inspects
 * the entity. Unknown enum numbers are tolerated and fall back to a default kind, whereas table
 * counts that do not fit the cells throw std::out_of_range. The pool keeps state between calls, so
 * its test asks for the same texts repeatedly.
 */
#include "core/repositories/lab_data/data/lab_result_mappers.h"
#include "core/repositories/lab_data/data/shared_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace movra {
namespace {

google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// A wrapper holding 0.0 is still present, which lets the tests separate a zero that was sent from
// a number that was not.
google::protobuf::DoubleValue number(double value)
{
    google::protobuf::DoubleValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// --- Result lines: the range, presence and type rules --------------------------------------

struct RangeCase
{
    // Becomes the last part of the generated test name, so it has to be unique within the suite
    // and made of letters and digits without spaces.
    const char* name;
    // An empty optional on the wire side means that the wrapper is left unset in the message, not
    // that it holds 0.
    std::optional<double> wireMin;
    std::optional<double> wireMax;
    std::optional<double> min;
    std::optional<double> max;
};

class LabResultLineRangeTest : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(LabResultLineRangeTest, MinAndMax)
{
    const RangeCase& c = GetParam();
    LabResultLine_LabDataServiceDto dto;
    // The condition matters because merely calling mutable_min() creates the wrapper, which would
    // turn an absent bound into a present 0.
    if (c.wireMin) {
        *dto.mutable_min() = number(*c.wireMin);
    }
    if (c.wireMax) {
        *dto.mutable_max() = number(*c.wireMax);
    }
    const LabResultLine line = LabResultLineMapper{}.toEntity(dto);
    EXPECT_EQ(line.min, c.min);
    EXPECT_EQ(line.max, c.max);
}

// The rule is one-sided: a maximum of 9.0 alone gives 0.0 to 9.0, but a minimum of 1.5 alone
// leaves the maximum absent. With neither bound sent no 0 is filled in, and a minimum of 0.0 that
// was sent is kept, so the mapper has to look at presence and not at the value.
INSTANTIATE_TEST_SUITE_P(Ranges, LabResultLineRangeTest,
                         ::testing::Values(RangeCase{"both", 1.5, 9.0, 1.5, 9.0},
                                           // An upper bound alone reads as a range from 0.
                                           RangeCase{"onlyMax", std::nullopt, 9.0, 0.0, 9.0},
                                           RangeCase{"onlyMin", 1.5, std::nullopt, 1.5, std::nullopt},
                                           RangeCase{"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                                           RangeCase{"zeroMinPresent", 0.0, std::nullopt, 0.0, std::nullopt},
                                           RangeCase{"negative", -3.0, -1.0, -3.0, -1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LabResultLineMapperTest, OptionalTextsAndIdentifiersFollowWrapperPresence)
{
    LabResultLine_LabDataServiceDto dto;
    *dto.mutable_unit() = wrap("");                 // present, empty: stays the empty text
    *dto.mutable_lab_parameter_id() = wrap("");     // present, empty: no identifier
    *dto.mutable_parameter_group_id() = wrap("g1"); // present: identifier
    *dto.mutable_indicator() = wrap("H");
    dto.set_lab_parameter_short_name("GLU");
    *dto.mutable_value_numeric() = number(0.0);
    const LabResultLine line = LabResultLineMapper{}.toEntity(dto);
    // For the same empty wrapper a text and an identifier differ: the unit stays a present empty
    // text, while the parameter id above becomes no value.
    EXPECT_EQ(line.unit, std::optional<QString>(QString()));
    EXPECT_FALSE(line.labParameterId.has_value());
    ASSERT_TRUE(line.parameterGroupId.has_value());
    EXPECT_EQ(line.parameterGroupId->value(), QStringLiteral("g1"));
    EXPECT_EQ(line.indicator, std::optional<QString>(QStringLiteral("H")));
    // A measured 0.0 is a real value; testing the number instead of the wrapper would drop it.
    EXPECT_EQ(line.valueNumeric, std::optional<double>(0.0));
    EXPECT_EQ(line.labParameterShortName, QStringLiteral("GLU"));
    // Absent wrappers give absent values; absent plain wrappers the empty text.
    EXPECT_FALSE(line.minMax.has_value());
    EXPECT_FALSE(line.sampleMaterial.has_value());
    EXPECT_FALSE(line.image.has_value());
    EXPECT_TRUE(line.employee.isEmpty());
    EXPECT_FALSE(line.sortKey.has_value());
}

TEST(LabResultLineMapperTest, LineTypeAndSortKey)
{
    LabResultLine_LabDataServiceDto dto;
    dto.set_result_line_type(MICROBIOLOGY);
    EXPECT_EQ(LabResultLineMapper{}.toEntity(dto).resultLineType, ResultLineType::microbiology);
    // A line type the enum does not define is read as an ordinary test line and does not fail the
    // mapping.
    dto.set_result_line_type(static_cast<ResultLineType_LabDataServiceDto>(42));
    EXPECT_EQ(LabResultLineMapper{}.toEntity(dto).resultLineType, ResultLineType::test);

    LabResultLine line;
    // The group key comes first and the line's own key second, joined by an underscore, with the
    // word null standing in for a missing one. Setting 12 gives null_12, and adding group 3 gives
    // 3_12.
    EXPECT_EQ(line.groupAndParameterSortKey(), QStringLiteral("null_null"));
    line.sortKey = 12;
    EXPECT_EQ(line.groupAndParameterSortKey(), QStringLiteral("null_12"));
    line.parameterGroupSortKey = 3;
    EXPECT_EQ(line.groupAndParameterSortKey(), QStringLiteral("3_12"));
}

TEST(LabResultLineMapperTest, ImageBytesAreCopied)
{
    LabResultLine_LabDataServiceDto dto;
    auto* image = dto.mutable_image();
    image->set_width(640);
    image->set_height(480);
    image->set_color_dept(24);
    image->set_size_in_bytes(4);
    // The length is passed explicitly because the fourth byte is zero; built from the bare
    // literal, the string would end after three bytes.
    image->mutable_imaging_data()->mutable_still_image_data()->set_value(std::string("\x89PN\0G", 5));
    const LabResultLine line = LabResultLineMapper{}.toEntity(dto);
    // Overwriting the message after mapping shows that the entity owns its bytes. A view into the
    // message's buffer would now show other data or point at freed memory.
    dto.mutable_image()->mutable_imaging_data()->mutable_still_image_data()->set_value("changed");
    ASSERT_TRUE(line.image.has_value());
    EXPECT_EQ(line.image->width, 640);
    EXPECT_EQ(line.image->colorDept, 24);
    EXPECT_EQ(line.image->imageData.stillImageData, QByteArray("\x89PN\0G", 5));

    // A present image without imaging data has empty bytes.
    LabResultLine_LabDataServiceDto bare;
    // Setting the width is enough to make the image present while its imaging data stays absent.
    bare.mutable_image()->set_width(1);
    EXPECT_TRUE(LabResultLineMapper{}.toEntity(bare).image->imageData.stillImageData.isEmpty());
}

// --- Charts --------------------------------------------------------------------------------

struct ColorCase
{
    long long wire;
    int red, green, blue;

    // GoogleTest calls this to print the parameter, so a failing colour appears in hex; -1 is
    // printed as sixteen f digits.
    friend void PrintTo(const ColorCase& c, std::ostream* out) { *out << std::hex << c.wire; }
};

class ScatterColorTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(ScatterColorTest, LowTwentyFourBitsOpaque)
{
    LabResultScatterSeries_LabDataServiceDto dto;
    dto.set_color(GetParam().wire);
    const QColor color = LabResultScatterSeriesMapper{}.toEntity(dto).color;
    EXPECT_EQ(color.red(), GetParam().red);
    EXPECT_EQ(color.green(), GetParam().green);
    EXPECT_EQ(color.blue(), GetParam().blue);
    // The byte above the three colour bytes must not be taken as alpha, or a plain 0xFF8000 would
    // come out fully transparent.
    EXPECT_EQ(color.alpha(), 255);
}

// For 0x12345678 the top byte 0x12 is dropped, leaving 0x34 = 52, 0x56 = 86 and 0x78 = 120.
// 0x7F000000 has nothing in its low 24 bits and gives black, and -1 has all bits set and gives
// white.
INSTANTIATE_TEST_SUITE_P(Colors, ScatterColorTest,
                         ::testing::Values(ColorCase{0xFF8000, 255, 128, 0}, ColorCase{0x12345678, 52, 86, 120},
                                           ColorCase{0x7F000000LL, 0, 0, 0}, ColorCase{-1, 255, 255, 255},
                                           ColorCase{0, 0, 0, 0}));

// Both chart kinds are read into the same entity type. A curve fills points and markers and leaves
// the series empty; a scatter fills the series and leaves points and markers empty.
TEST(LabResultChartMapperTest, CurveAndScatter)
{
    LabResultCurve_LabDataServiceDto curve;
    curve.set_curve_name("Reaction");
    curve.set_unit_x("s");
    curve.set_unit_y("OD");
    *curve.mutable_range_min_x() = number(-1);
    *curve.mutable_range_max_y() = number(2.5);
    auto* marker = curve.add_lab_result_curve_markers();
    marker->set_name("end");
    marker->set_x(60);
    for (int i = 0; i < 3; ++i) {
        auto* point = curve.add_points();
        point->set_x(i);
        point->set_y(i * 2);
    }
    const LabResultChartData chart = LabResultChartDataCurveMapper{}.toEntity(curve);
    EXPECT_EQ(chart.type, LabResultChartDataType::curve);
    EXPECT_EQ(chart.minX, -1.0);
    EXPECT_EQ(chart.maxX, 0.0); // absent
    EXPECT_EQ(chart.maxY, 2.5);
    EXPECT_EQ(chart.markers, (QList<LabResultCurveMarker>{{QStringLiteral("end"), 60}}));
    EXPECT_EQ(chart.points, (QList<LabResultChartPoint>{{0, 0}, {1, 2}, {2, 4}}));
    EXPECT_TRUE(chart.scatterSeries.isEmpty());

    LabResultScatter_LabDataServiceDto scatter;
    scatter.set_scatter_name("WBC");
    scatter.set_description_x_axis("size");
    *scatter.mutable_max_x() = number(100);
    scatter.add_lab_result_scatter_series()->set_scatter_series_name("Neutrophils");
    const LabResultChartData plot = LabResultChartDataScatterMapper{}.toEntity(scatter);
    EXPECT_EQ(plot.type, LabResultChartDataType::scatter);
    // The entity has no separate place for the axis description in this check: a scatter's
    // description of the x axis arrives in the field that holds a curve's x unit.
    EXPECT_EQ(plot.unitX, QStringLiteral("size"));
    EXPECT_EQ(plot.maxX, 100.0);
    ASSERT_EQ(plot.scatterSeries.size(), 1);
    EXPECT_TRUE(plot.points.isEmpty());
    EXPECT_TRUE(plot.markers.isEmpty());
}

// A curve and a scatter with otherwise equal data compare equal, so code that has to tell them
// apart must look at the type itself.
TEST(LabResultChartMapperTest, EqualityIgnoresTypeOnly)
{
    LabResultChartData curve;
    curve.name = QStringLiteral("x");
    LabResultChartData scatter = curve;
    scatter.type = LabResultChartDataType::scatter;
    EXPECT_EQ(curve, scatter);
    scatter.maxY = 1.0;
    EXPECT_NE(curve, scatter);
}

// --- Text elements -------------------------------------------------------------------------

TextElement_LabDataServiceDto table(int columns, std::optional<int> rows, std::initializer_list<const char*> cells)
{
    TextElement_LabDataServiceDto dto;
    dto.set_text_element_type(TABLE);
    dto.mutable_column_count()->set_value(columns);
    // Without a value the row count wrapper stays absent, which is a case of its own among the
    // malformed tables.
    if (rows) {
        dto.mutable_row_count()->set_value(*rows);
    }
    for (const char* cell : cells) {
        dto.add_cell_text(cell);
    }
    return dto;
}

TEST(TextElementMapperTest, TableSplitsCellsIntoHeaderAndRows)
{
    // The row count includes the header: 2 columns x 3 rows use six cells, a and b for the header,
    // then c, d and e, f. The seventh cell, g, is surplus and is dropped without an error.
    const TextElement element = TextElementMapper{}.toEntity(table(2, 3, {"a", "b", "c", "d", "e", "f", "g"}));
    const TextElementTable expected{{"a", "b"}, {{"c", "d"}, {"e", "f"}}};
    EXPECT_EQ(element, TextElement(expected));

    const TextElement headerOnly = TextElementMapper{}.toEntity(table(2, 1, {"a", "b"}));
    EXPECT_EQ(headerOnly, TextElement(TextElementTable{{"a", "b"}, {}}));

    // No columns: every row is empty.
    const TextElement noColumns = TextElementMapper{}.toEntity(table(0, 3, {}));
    // Three rows of no columns need 0 cells, so the empty cell list is enough: one row becomes the
    // empty header and two remain as empty rows.
    EXPECT_EQ(noColumns, TextElement(TextElementTable{{}, {{}, {}}}));
}

struct BadTable
{
    const char* name;
    int columns;
    std::optional<int> rows;
    // The number of filler cells really sent, independent of what the two counts claim.
    int cells;
};

class BadTableTest : public ::testing::TestWithParam<BadTable>
{
};

// Counts from the wire are checked before anything is indexed or allocated.
TEST_P(BadTableTest, IsARangeError)
{
    const BadTable& c = GetParam();
    TextElement_LabDataServiceDto dto = table(c.columns, c.rows, {});
    for (int i = 0; i < c.cells; ++i) {
        dto.add_cell_text("x");
    }
    EXPECT_THROW(TextElementMapper{}.toEntity(dto), std::out_of_range);
}

// Comparing the product with the cell count is not enough. -2 x 2 = -4 is below the 4 cells sent
// and would pass, 2,000,000,000 squared overflows 32 bits, and 0 columns x 2,000,000,000 rows need
// no cells yet would build a huge list of empty rows. The plain shortage is 2 x 3 = 6 cells wanted
// with 5 sent.
INSTANTIATE_TEST_SUITE_P(Shapes, BadTableTest,
                         ::testing::Values(BadTable{"rowCountZero", 2, 0, 4},
                                           BadTable{"rowCountAbsent", 2, std::nullopt, 4},
                                           BadTable{"rowCountNegative", 2, -5, 4},
                                           BadTable{"columnCountNegative", -2, 2, 4},
                                           BadTable{"fewerCellsThanRowsTimesColumns", 2, 3, 5},
                                           BadTable{"hugeCounts", 2'000'000'000, 2'000'000'000, 4},
                                           BadTable{"hugeRowCountWithoutColumns", 0, 2'000'000'000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextElementMapperTest, LinesParagraphsAndUnknownKinds)
{
    TextElement_LabDataServiceDto dto;
    *dto.mutable_line() = wrap("text");
    dto.set_text_element_type(PARAGRAPH);
    const TextElement paragraph = TextElementMapper{}.toEntity(dto);
    dto.set_text_element_type(UNFORMATTED_LINE);
    const TextElement line = TextElementMapper{}.toEntity(dto);
    // A kind the enum does not define is read as an unformatted line, so its text is kept.
    dto.set_text_element_type(static_cast<TextElementType_LabDataServiceDto>(99));
    const TextElement unknown = TextElementMapper{}.toEntity(dto);

    EXPECT_EQ(paragraph, TextElement(TextElementParagraph{QStringLiteral("text")}));
    EXPECT_EQ(line, TextElement(TextElementUnformattedLine{QStringLiteral("text")}));
    EXPECT_EQ(unknown, line);
    // The text is the same in both, so the kind of element has to take part in equality.
    EXPECT_NE(paragraph, line);
}

// The pool behind the mappers' repeated texts must hand back exactly the text it was given, also
// across collisions, pool resets and texts too long to pool.
TEST(SharedTextTest, AlwaysTheGivenText)
{
    // The second round asks for the same texts again, when the pool may already hold them or have
    // replaced them with others.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 10'000; ++i) {
            // The texts share a 24-character prefix and differ in the digits at the end, so a pool
            // that matched on the beginning or the length would hand back the wrong one.
            const std::string text = "9a7a0000-0000-4000-8000-" + std::to_string(i);
            ASSERT_EQ(sharedText(text), QString::fromStdString(text)) << i;
        }
    }
    // In UTF-8 the first character takes two bytes, so the byte length of the input differs from
    // the character count of the result.
    EXPECT_EQ(sharedText("µmol/l"), QStringLiteral("µmol/l"));
    EXPECT_TRUE(sharedText("").isEmpty());
    const std::string longText(500, 'x');
    EXPECT_EQ(sharedText(longText), QString::fromStdString(longText));
}

} // namespace
} // namespace movra
