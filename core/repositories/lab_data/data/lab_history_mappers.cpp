/*
 * Converts history entries and parameter configurations from their protobuf messages into domain
 * values. LabHistoryMapper runs LabResultHistoryMapper over the entries of a response, and that
 * mapper also derives the lower limit and the grouping key. Wrapper fields read without a has_
 * check fall back to the protobuf default, 0 or an empty string, when they are missing.
 */
#include "core/repositories/lab_data/data/lab_history_mappers.h"

#include "core/repositories/lab_data/data/lab_result_mappers.h"
#include "core/repositories/lab_data/data/shared_text.h"
#include "tulm_api/conversions/proto_date_time.h"

namespace movra {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

LabResultHistory LabResultHistoryMapper::toEntity(const LabDeviceOrderResultHistory_LabDataServiceDto& dto) const
{
    LabResultHistory entry;
    entry.parameterGroupSortKey = dto.parameter_group_sort_key().value();
    entry.sortKey = dto.sort_key().value();
    entry.dateTimeUtc = ProtoTimestamp::toDateTime(dto.date_time_utc());
    // Set only when present; otherwise the field keeps the value a new LabResultHistory starts
    // with.
    if (dto.has_value_numeric()) {
        entry.valueNumeric = dto.value_numeric().value();
    }
    // A range with only an upper bound starts at 0: a max of 5.5 without a min gives 0.0 to 5.5.
    // With neither bound, both fields stay untouched.
    if (dto.has_min()) {
        entry.min = dto.min().value();
    } else if (dto.has_max()) {
        entry.min = 0.0;
    }
    if (dto.has_max()) {
        entry.max = dto.max().value();
    }
    // An empty text counts as no range text, so minMax is set only when there is something to
    // show.
    if (dto.has_min_max() && !dto.min_max().value().empty()) {
        entry.minMax = text(dto.min_max().value());
    }
    entry.unit = sharedText(dto.unit().value());
    entry.valueTextFormatted = mapAll(TextElementMapper{}, dto.value_text_formatted());
    entry.labParameterShortName = sharedText(dto.lab_parameter_short_name());
    entry.labParameterName = sharedText(dto.lab_parameter_name().value());
    // A missing parameter id is not an error: it reads as empty text, and the grouping key below
    // tests for exactly that.
    entry.labParameterId = LabProfileParameterReferenceId(sharedText(dto.lab_parameter_id().value()));
    entry.parameterGroupId = ParameterGroupReferenceId(sharedText(dto.parameter_group_id().value()));
    // Values without a catalogued parameter belong together only when name, short name and
    // unit all agree.
    entry.groupingKey = !entry.labParameterId.value().isEmpty()
                            ? entry.labParameterId.value()
                            : entry.labParameterName + QLatin1Char('-') + entry.labParameterShortName +
                                  QLatin1Char('-') + entry.unit;
    return entry;
}

LabHistory LabHistoryMapper::toEntity(const ReadLabDeviceOrderResultHistoryForTreatmentResponse& dto) const
{
    return {mapAll(LabResultHistoryMapper{}, dto.history())};
}

ParameterConfiguration ParameterConfigurationMapper::toEntity(const ParameterConfiguration_LabDataServiceDto& dto) const
{
    ParameterConfiguration configuration;
    configuration.labParameterId = LabProfileParameterReferenceId(text(dto.lab_parameter_id().value()));
    configuration.parameterGroupId = ParameterGroupReferenceId(text(dto.parameter_group_id().value()));
    configuration.parameterShortName = text(dto.parameter_short_name().value());
    configuration.siUnit = text(dto.si_unit().value());
    configuration.conventionalUnit = text(dto.conventional_unit().value());
    configuration.factorSiToConventional = dto.factor_si_to_conventional().value();
    configuration.parameterGroupSortKey = dto.parameter_group_sort_key().value();
    configuration.sortKey = dto.sort_key().value();
    // Every value other than DISPLAY_CONVENTIONAL_UNIT, also one this program does not know, ends
    // up as siUnit.
    configuration.activeUnitType = dto.active_display_unit() == DISPLAY_CONVENTIONAL_UNIT ? UnitType::conventionalUnit
                                                                                          : UnitType::siUnit;
    return configuration;
}

} // namespace movra
