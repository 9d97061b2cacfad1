/*
 * Translates lab orders between protobuf messages and domain values, and lab order results from
 * the messages only. Both nest: an order contains a report and a report its lines, while an order
 * result contains lab results with their charts and lines, so the outer mappers delegate to the
 * inner ones. Reading checks has_ where absence matters, whereas toDto writes the wrappers through
 * mutable_, which marks them as present even if the value is empty. The mappers hold no state and
 * can be created where they are needed.
 */
#include "core/repositories/lab_data/data/lab_order_mappers.h"

#include "core/repositories/lab_data/data/lab_result_mappers.h"
#include "core/repositories/lab_data/data/shared_text.h"
#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"

namespace movra {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// An absent wrapper and an empty string both mean no id, so callers never hold an optional that
// contains an empty id.
template<class Id>
std::optional<Id> presentId(bool present, const google::protobuf::StringValue& value)
{
    if (!present || value.value().empty()) {
        return std::nullopt;
    }
    return Id(sharedText(value.value()));
}

google::protobuf::StringValue wrapped(const QString& value)
{
    return ProtoStringValue::toStringValue(value);
}

} // namespace

QString LabReportLine::parameterName() const
{
    // Prefers the translation of the catalogued parameter; a line without labParameterId shows the
    // device's own identifier instead. toDto sends this text as the parameter name, while toEntity
    // does not read it back.
    return labParameterId ? labParameterId->translation() : labDeviceTypeSpecificLabParameterIdentifier;
}

LabReportLine LabReportLineMapper::toEntity(const LabReportLine_LabDataServiceDto& dto) const
{
    LabReportLine line;
    line.lineDescription = sharedText(dto.line_description());
    line.labDeviceTypeSpecificLabParameterIdentifier =
        sharedText(dto.lab_device_type_specific_lab_parameter_identifier());
    line.labParameterId = presentId<LabProfileParameterReferenceId>(dto.has_lab_parameter_id(), dto.lab_parameter_id());
    line.parameterGroupId =
        presentId<ParameterGroupReferenceId>(dto.has_parameter_group_id(), dto.parameter_group_id());
    // Unlike the ids above, a short name that is present but empty is kept as empty text.
    if (dto.has_parameter_short_name()) {
        line.parameterShortName = sharedText(dto.parameter_short_name().value());
    }
    line.unit = sharedText(dto.unit().value());
    // An absent sort key stays unset here, so 0 remains a real key. In toDto the distinction is
    // lost: an unset key is sent as 0, and since the wrapper is then present, it would be read
    // back as 0.
    if (dto.has_parameter_group_sort_key()) {
        line.parameterGroupSortKey = dto.parameter_group_sort_key().value();
    }
    if (dto.has_sort_key()) {
        line.sortKey = dto.sort_key().value();
    }
    return line;
}

LabReportLine_LabDataServiceDto LabReportLineMapper::toDto(const LabReportLine& line) const
{
    LabReportLine_LabDataServiceDto dto;
    dto.set_line_description(line.lineDescription.toStdString());
    dto.set_lab_device_type_specific_lab_parameter_identifier(
        line.labDeviceTypeSpecificLabParameterIdentifier.toStdString());
    *dto.mutable_lab_parameter_id() = IdStringValue::toStringValue(line.labParameterId);
    *dto.mutable_parameter_group_id() = IdStringValue::toStringValue(line.parameterGroupId);
    *dto.mutable_parameter_name() = wrapped(line.parameterName());
    *dto.mutable_parameter_short_name() = ProtoStringValue::toStringValue(line.parameterShortName);
    *dto.mutable_unit() = wrapped(line.unit);
    *dto.mutable_parameter_group_sort_key() = ProtoInt64Value::toInt64Value(line.parameterGroupSortKey.value_or(0));
    *dto.mutable_sort_key() = ProtoInt64Value::toInt64Value(line.sortKey.value_or(0));
    return dto;
}

LabReport LabReportMapper::toEntity(const LabReport_LabDataServiceDto& dto) const
{
    LabReport report;
    report.id = LabReportId(text(dto.id().value()));
    if (dto.has_name()) {
        report.name = text(dto.name().value());
    }
    // Both profile ids are read independently, so a report can end up with either, both or
    // neither.
    report.labProfileId = presentId<LabProfileReferenceId>(dto.has_profile_id(), dto.profile_id());
    report.kivoProfileId = presentId<KivoProfileReferenceId>(dto.has_kivo_profile_id(), dto.kivo_profile_id());
    report.labReportLines = mapAll(LabReportLineMapper{}, dto.lab_report_lines());
    return report;
}

LabReport_LabDataServiceDto LabReportMapper::toDto(const LabReport& report) const
{
    LabReport_LabDataServiceDto dto;
    *dto.mutable_id() = wrapped(report.id.value());
    *dto.mutable_name() = ProtoStringValue::toStringValue(report.name);
    *dto.mutable_profile_id() = IdStringValue::toStringValue(report.labProfileId);
    *dto.mutable_kivo_profile_id() = IdStringValue::toStringValue(report.kivoProfileId);
    const LabReportLineMapper lineMapper;
    // add_ appends, so the lines keep their order in the message.
    for (const LabReportLine& line : report.labReportLines) {
        *dto.add_lab_report_lines() = lineMapper.toDto(line);
    }
    return dto;
}

LabOrder LabOrderMapper::toEntity(const LabDeviceOrder_LabDataServiceDto& dto) const
{
    LabOrder order;
    order.id = LabOrderId(text(dto.id().value()));
    order.orderNumber = text(dto.order_number().value());
    order.boxConfiguredName = text(dto.box_configured_name().value());
    order.boxSerialNumber = BoxSerialNumber(text(dto.box_serial_number()));
    order.initiator = text(dto.initiator());
    order.labDeviceTypeSpecificLabProfileIdentifier = text(dto.lab_device_type_specific_lab_profile_identifier());
    order.labDeviceConfiguredName = text(dto.lab_device_configured_name());
    order.labDeviceTypeId = DeviceTypeId(text(dto.lab_device_type_identifier()));
    order.patientOwnerId = PatientOwnerId(text(dto.patient_owner_id()));
    // The flag is a constant, not read from the message; toDto in turn writes only the id value,
    // so the flag does not survive a round trip.
    order.patientId = TypedAnimalId(text(dto.patient_id()), false);
    // Read without a presence check: an order without a report gets a LabReport with an empty id
    // and no lines.
    order.labReport = LabReportMapper{}.toEntity(dto.lab_report());
    return order;
}

LabDeviceOrder_LabDataServiceDto LabOrderMapper::toDto(const LabOrder& order) const
{
    LabDeviceOrder_LabDataServiceDto dto;
    *dto.mutable_id() = wrapped(order.id.value());
    *dto.mutable_order_number() = wrapped(order.orderNumber);
    *dto.mutable_box_configured_name() = wrapped(order.boxConfiguredName);
    dto.set_box_serial_number(order.boxSerialNumber.value().toStdString());
    dto.set_lab_device_type_identifier(order.labDeviceTypeId.value().toStdString());
    dto.set_patient_owner_id(order.patientOwnerId.value().toStdString());
    dto.set_patient_id(order.patientId.value().toStdString());
    dto.set_initiator(order.initiator.toStdString());
    dto.set_lab_device_type_specific_lab_profile_identifier(
        order.labDeviceTypeSpecificLabProfileIdentifier.toStdString());
    dto.set_lab_device_configured_name(order.labDeviceConfiguredName.toStdString());
    *dto.mutable_lab_report() = LabReportMapper{}.toDto(order.labReport);
    return dto;
}

// The global ::LabResultType is the protobuf enum, movra::LabResultType the domain one; the
// qualifiers keep the two names apart.
movra::LabResultType LabResultTypeMapper::toEntity(::LabResultType wire) const
{
    switch (wire) {
    case PARTIAL_RESULT: return movra::LabResultType::partialResult;
    case TEMPORARY_RESULT: return movra::LabResultType::temporaryResult;
    case ARCHIVE_RESULT: return movra::LabResultType::archiveResult;
    case ADDITIONAL_DEMAND: return movra::LabResultType::additionalDemand;
    // Values this switch does not name, such as one added to the protocol later, count as final
    // results.
    case FINAL_RESULT:
    default: return movra::LabResultType::finalResult;
    }
}

LabResult LabResultMapper::toEntity(const LabResult_LabDataServiceDto& dto) const
{
    LabResult result;
    result.labResultName = text(dto.lab_result_name());
    result.deviceTypeIdentifier = text(dto.device_type_identifier());
    result.dateTimeUtc = ProtoTimestamp::toDateTime(dto.date_time_utc());
    switch (dto.unit()) {
    case CONVENTIONAL_UNIT: result.unit = LabOrderResultUnit::conventionalUnit; break;
    case SI_UNIT: result.unit = LabOrderResultUnit::siUnit; break;
    // An unlisted unit is kept as unknownUnit and not guessed; ParameterConfigurationMapper
    // differs here, as it falls back to SI for the display unit.
    default: result.unit = LabOrderResultUnit::unknownUnit; break;
    }
    // Curves and scatters share one list, curves first: two curves and one scatter reserve three
    // places, with the scatter at index 2. The `type` of each chart tells the two apart.
    result.chartData.reserve(dto.lab_result_curves_size() + dto.lab_result_scatters_size());
    const LabResultChartDataCurveMapper curveMapper;
    for (const auto& curve : dto.lab_result_curves()) {
        result.chartData.push_back(curveMapper.toEntity(curve));
    }
    const LabResultChartDataScatterMapper scatterMapper;
    for (const auto& scatter : dto.lab_result_scatters()) {
        result.chartData.push_back(scatterMapper.toEntity(scatter));
    }
    result.labResultLines = LabResultLineMapper{}.toEntities(dto.lab_result_lines());
    return result;
}

LabOrderResult LabOrderResultMapper::toEntity(const LabDeviceOrderResult_LabDataServiceDto& dto) const
{
    LabOrderResult result;
    result.id = LabOrderResultId(text(dto.id().value()));
    result.number = dto.number();
    result.labResults = mapAll(LabResultMapper{}, dto.lab_results());
    result.dateTimeUtc = ProtoTimestamp::toDateTime(dto.date_time_utc());
    result.creationDateUtc = ProtoTimestamp::toDateTime(dto.creation_date_utc());
    result.labDeviceTypeId = text(dto.lab_device_type_id());
    // The numeric id is turned into its decimal text; a missing one reads as 0 and gives "0", not
    // an empty id.
    result.transactionId = TransactionId(QString::number(dto.transaction_id().value()));
    result.type = text(dto.type().value());
    result.name = text(dto.name().value());
    result.analysisType = text(dto.analysis_type().value());
    result.employer = text(dto.employer().value());
    result.patientName = text(dto.patient_name().value());
    result.ownerName = text(dto.owner_name().value());
    result.orderNotes = mapAll(TextElementMapper{}, dto.order_notes());
    result.labResultType = LabResultTypeMapper{}.toEntity(dto.lab_result_type_obsolete());
    return result;
}

} // namespace movra
