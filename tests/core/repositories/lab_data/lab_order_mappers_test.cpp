/*
 * Feeds hand-built protobuf messages for lab orders, lab reports and order results through
 * temporary mapper objects and compares the entities that come out. Orders, reports and report
 * lines are also written back to messages, while results are read in one direction here. A
 * recurring subject is wrapper presence: absent, empty and filled wrappers are three different
 * inputs, and writing back does not always restore the one that was read. The order tests start
 * from one shared sample message, and each test changes its own copies, so the tests do not depend
 * on the order they run in.
 */
#include "core/repositories/lab_data/data/lab_order_mappers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace movra {
namespace {

// Assigning the returned wrapper through a mutable_ accessor makes the field present even when the
// text is empty, which is how the tests tell an empty value from an absent one.
google::protobuf::StringValue wrap(const std::string& value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// Several optional fields stay unset here: the report name and, on the line, the short name and
// the parameter group sort key. The round-trip test depends on these gaps, so filling one of them
// changes what it has to expect.
LabDeviceOrder_LabDataServiceDto orderMessage()
{
    LabDeviceOrder_LabDataServiceDto dto;
    *dto.mutable_id() = wrap("order-1");
    *dto.mutable_order_number() = wrap("A-17");
    *dto.mutable_box_configured_name() = wrap("Reception box");
    dto.set_box_serial_number("BX-1");
    dto.set_initiator("Dr. Meyer");
    dto.set_lab_device_type_specific_lab_profile_identifier("CHEM10");
    dto.set_lab_device_type_identifier("device-type");
    dto.set_lab_device_configured_name("Analyser");
    dto.set_patient_owner_id("owner-1");
    dto.set_patient_id("animal-1");
    auto* report = dto.mutable_lab_report();
    *report->mutable_id() = wrap("report-1");
    *report->mutable_profile_id() = wrap("profile-1");
    auto* line = report->add_lab_report_lines();
    line->set_line_description("Glucose");
    line->set_lab_device_type_specific_lab_parameter_identifier("GLU");
    *line->mutable_lab_parameter_id() = wrap("param-1");
    *line->mutable_unit() = wrap("mmol/l");
    // The key is 3 rather than 0 because an absent key is written as 0; a lost key would otherwise
    // look the same as a kept one.
    line->mutable_sort_key()->set_value(3);
    return dto;
}

TEST(LabOrderMapperTest, RoundTripKeepsTheOrder)
{
    const LabOrder order = LabOrderMapper{}.toEntity(orderMessage());
    EXPECT_EQ(order.id.value(), QStringLiteral("order-1"));
    EXPECT_EQ(order.orderNumber, QStringLiteral("A-17"));
    EXPECT_EQ(order.labDeviceTypeId.value(), QStringLiteral("device-type"));
    ASSERT_EQ(order.labReport.labReportLines.size(), 1);
    EXPECT_EQ(order.labReport.labReportLines[0].sortKey, std::optional<qint64>(3));
    EXPECT_FALSE(order.labReport.labReportLines[0].parameterGroupSortKey.has_value());

    const LabDeviceOrder_LabDataServiceDto dto = LabOrderMapper{}.toDto(order);
    EXPECT_TRUE(dto.has_id());
    EXPECT_EQ(dto.id().value(), "order-1");
    // These two absent identifiers stay absent when written, unlike the profile identifiers of a
    // report, which go out as present empty wrappers.
    EXPECT_FALSE(dto.has_unique_lab_specific_test_id());
    EXPECT_FALSE(dto.has_reference_lab_id());
    const LabOrder back = LabOrderMapper{}.toEntity(dto);
    // Written back, absent sort keys go out as 0 and read back as 0, and an absent report name
    // (and short name) as present empty wrappers; everything else survives.
    EXPECT_EQ(back.labReport.labReportLines[0].parameterGroupSortKey, std::optional<qint64>(0));
    // Starting from a copy and patching just the three fields that change keeps every other
    // compared field under test, including fields added to the equality later.
    LabOrder expected = order;
    expected.labReport.labReportLines[0].parameterGroupSortKey = 0;
    expected.labReport.name = QString();
    expected.labReport.labReportLines[0].parameterShortName = QString();
    EXPECT_EQ(back, expected);
    // Needs its own check because order equality skips the identifier, so the comparison above
    // would pass even if the id had been lost.
    EXPECT_EQ(back.id, order.id);
}

TEST(LabOrderMapperTest, PatientIsReadWithoutLivestockFlag)
{
    const LabOrder order = LabOrderMapper{}.toEntity(orderMessage());
    // Nothing in the sample message states the flag, so the false comes from the mapper and not
    // from the wire.
    EXPECT_EQ(order.patientId, TypedAnimalId(QStringLiteral("animal-1"), false));
}

// Two orders with the same content but different ids compare equal, so code that needs to know
// whether it holds the same order has to compare the ids as well.
TEST(LabOrderMapperTest, EqualityLeavesOutTheIdentifierOnly)
{
    const LabOrder order = LabOrderMapper{}.toEntity(orderMessage());
    LabOrder otherId = order;
    otherId.id = LabOrderId(QStringLiteral("order-2"));
    EXPECT_EQ(order, otherId);
    // The change sits two levels down, in a line of the report, which shows that equality goes
    // into the nested list.
    LabOrder otherLine = order;
    otherLine.labReport.labReportLines[0].unit = QStringLiteral("mg/dl");
    EXPECT_NE(order, otherLine);
    // The exemption covers the order's own id and does not extend to the id of the report inside
    // it.
    LabOrder otherReport = order;
    otherReport.labReport.id = LabReportId(QStringLiteral("report-2"));
    EXPECT_NE(order, otherReport);
}

// Reading treats the fields differently: an empty name is kept as an empty text, while an empty
// profile id becomes no value. Writing turns a missing value of either kind into a present empty
// wrapper. A missing name therefore changes to an empty one after a round trip, while a missing
// profile id is still missing.
TEST(LabReportMapperTest, WrapperPresenceRules)
{
    LabReport_LabDataServiceDto dto;
    *dto.mutable_profile_id() = wrap(""); // present but empty
    const LabReport report = LabReportMapper{}.toEntity(dto);
    EXPECT_FALSE(report.name.has_value());
    EXPECT_FALSE(report.labProfileId.has_value());
    EXPECT_FALSE(report.kivoProfileId.has_value());

    const LabReport_LabDataServiceDto back = LabReportMapper{}.toDto(report);
    EXPECT_TRUE(back.has_name());
    EXPECT_EQ(back.name().value(), "");
    EXPECT_TRUE(back.has_profile_id());
    EXPECT_EQ(back.profile_id().value(), "");
    EXPECT_TRUE(back.has_kivo_profile_id());

    LabReport_LabDataServiceDto named;
    *named.mutable_name() = wrap("");
    // Qt compares a null QString equal to an empty one, so this checks that a value exists and has
    // no characters, not which of the two forms it has.
    EXPECT_EQ(LabReportMapper{}.toEntity(named).name, std::optional<QString>(QString()));
}

TEST(LabReportLineMapperTest, ParameterNameFallsBackToTheDeviceIdentifier)
{
    LabReportLine_LabDataServiceDto dto;
    dto.set_lab_device_type_specific_lab_parameter_identifier("GLU");
    *dto.mutable_parameter_short_name() = wrap("");
    const LabReportLine line = LabReportLineMapper{}.toEntity(dto);
    // The name is worked out from what the line holds: no parameter name was sent and the short
    // name is empty, so the device's own identifier is returned.
    EXPECT_EQ(line.parameterName(), QStringLiteral("GLU"));
    EXPECT_EQ(line.parameterShortName, std::optional<QString>(QString()));
    const LabReportLine_LabDataServiceDto back = LabReportLineMapper{}.toDto(line);
    // Writing uses the worked-out name, so a fallback that was implicit when read becomes an
    // explicit parameter name in the message.
    EXPECT_EQ(back.parameter_name().value(), "GLU");
    // Two missing values follow different rules here: the parameter id goes out as a present empty
    // wrapper, the SI unit stays absent.
    EXPECT_TRUE(back.has_lab_parameter_id());
    EXPECT_EQ(back.lab_parameter_id().value(), "");
    EXPECT_FALSE(back.has_si_unit());
}

// --- Results -------------------------------------------------------------------------------

TEST(LabOrderResultMapperTest, TransactionIdentifier)
{
    LabDeviceOrderResult_LabDataServiceDto dto;
    // An absent transaction id reads as "0", so the entity cannot tell it from a transaction id of
    // 0 that was really sent.
    EXPECT_EQ(LabOrderResultMapper{}.toEntity(dto).transactionId.value(), QStringLiteral("0"));
    dto.mutable_transaction_id()->set_value(-42);
    EXPECT_EQ(LabOrderResultMapper{}.toEntity(dto).transactionId.value(), QStringLiteral("-42"));
    // This is 2^53 + 1, which a double cannot hold; a detour through floating point would give a
    // text ending in 992.
    dto.mutable_transaction_id()->set_value(9'007'199'254'740'993LL);
    EXPECT_EQ(LabOrderResultMapper{}.toEntity(dto).transactionId.value(), QStringLiteral("9007199254740993"));
}

TEST(LabOrderResultMapperTest, ResultTypeAndUnitTables)
{
    const struct
    {
        // Kept as a plain int so that the tables can also list numbers the enum does not define,
        // such as 77 and 9.
        int wire;
        LabResultType type;
    } types[] = {{FINAL_RESULT, LabResultType::finalResult},           {PARTIAL_RESULT, LabResultType::partialResult},
                 {TEMPORARY_RESULT, LabResultType::temporaryResult},   {ARCHIVE_RESULT, LabResultType::archiveResult},
                 {ADDITIONAL_DEMAND, LabResultType::additionalDemand}, {77, LabResultType::finalResult}};
    for (const auto& c : types) {
        // The leading :: picks the protobuf enum from the global namespace; without it the name
        // would mean the entity enum of the same name. An undefined number such as 77 is read as a
        // final result and does not raise an error.
        EXPECT_EQ(LabResultTypeMapper{}.toEntity(static_cast<::LabResultType>(c.wire)), c.type) << c.wire;
    }

    const struct
    {
        int wire;
        LabOrderResultUnit unit;
    } units[] = {{UNKNOWN_UNIT, LabOrderResultUnit::unknownUnit},
                 {CONVENTIONAL_UNIT, LabOrderResultUnit::conventionalUnit},
                 {SI_UNIT, LabOrderResultUnit::siUnit},
                 {9, LabOrderResultUnit::unknownUnit}};
    for (const auto& c : units) {
        LabResult_LabDataServiceDto dto;
        dto.set_unit(static_cast<LabResultUnit>(c.wire));
        // The unit is checked through a whole result message; an undefined number such as 9 ends
        // up as the unknown unit.
        EXPECT_EQ(LabResultMapper{}.toEntity(dto).unit, c.unit) << c.wire;
    }
}

TEST(LabOrderResultMapperTest, CurvesComeBeforeScattersAndTextsAreMapped)
{
    LabDeviceOrderResult_LabDataServiceDto dto;
    *dto.mutable_id() = wrap("result-1");
    dto.set_number(12);
    *dto.mutable_name() = wrap("Chemistry");
    dto.mutable_date_time_utc()->set_seconds(1'700'000'000);
    dto.mutable_date_time_utc()->set_nanos(123'456'000);
    auto* note = dto.add_order_notes();
    note->set_text_element_type(PARAGRAPH);
    *note->mutable_line() = wrap("repeat in four weeks");
    auto* lab = dto.add_lab_results();
    // The scatter is added first, but scatters and curves live in separate repeated fields, so the
    // message holds no order between them. The mapper sets it: C1 and C2 at 0 and 1, then S at 2.
    lab->add_lab_result_scatters()->set_scatter_name("S");
    lab->add_lab_result_curves()->set_curve_name("C1");
    lab->add_lab_result_curves()->set_curve_name("C2");
    lab->add_lab_result_lines()->set_lab_parameter_short_name("GLU");
    lab->add_lab_result_microbiology()->set_name("culture");

    const LabOrderResult result = LabOrderResultMapper{}.toEntity(dto);
    EXPECT_EQ(result.id.value(), QStringLiteral("result-1"));
    EXPECT_EQ(result.number, 12);
    // 1,700,000,000 s give 1,700,000,000,000,000 µs, and 123,456,000 ns add 123,456 µs.
    EXPECT_EQ(result.dateTimeUtc.microsecondsSinceEpoch(), 1'700'000'000'123'456LL);
    EXPECT_EQ(result.orderNotes, (QList<TextElement>{TextElementParagraph{QStringLiteral("repeat in four weeks")}}));
    ASSERT_EQ(result.labResults.size(), 1);
    const LabResult& first = result.labResults[0];
    ASSERT_EQ(first.chartData.size(), 3);
    EXPECT_EQ(first.chartData[0].name, QStringLiteral("C1"));
    EXPECT_EQ(first.chartData[1].name, QStringLiteral("C2"));
    EXPECT_EQ(first.chartData[2].name, QStringLiteral("S"));
    EXPECT_EQ(first.chartData[2].type, LabResultChartDataType::scatter);
    // The microbiology entry has its own field in the message and is not counted among the result
    // lines.
    EXPECT_EQ(first.labResultLines.size(), 1);
}

// The table claims 3 x 3 = 9 cells and carries one. The exception leaves the order result mapper,
// so a caller gets no partial result without the bad note.
TEST(LabOrderResultMapperTest, MalformedTableInANoteFailsTheWholeResult)
{
    LabDeviceOrderResult_LabDataServiceDto dto;
    auto* note = dto.add_order_notes();
    note->set_text_element_type(TABLE);
    note->mutable_row_count()->set_value(3);
    note->mutable_column_count()->set_value(3);
    note->add_cell_text("only one");
    EXPECT_THROW(LabOrderResultMapper{}.toEntity(dto), std::out_of_range);
}

} // namespace
} // namespace movra
