/*
 * Converts the lab-profile messages of the box service into domain values, in one direction only.
 * A group message is the outermost form: its standard parameters go through the group mapper's own
 * toSubEntity, while its device-specific profiles go to LabProfileMapper, which converts their
 * parameter lists in turn. The functions are static and share no state, so they can be called in
 * any order.
 */
#include "core/repositories/lab_profile/data/lab_profile_mappers.h"

namespace movra {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// The identifier of a wrapper that is present and not empty.
template<class Id>
std::optional<Id> idOf(bool present, const google::protobuf::StringValue& wrapper)
{
    // Presence alone is not enough: a wrapper sent with an empty string would otherwise become an
    // identifier, and code that tests the optional, such as LabProfileParameter::name(), would
    // take it for a real reference.
    if (!present || wrapper.value().empty())
        return std::nullopt;
    return Id(text(wrapper.value()));
}

} // namespace

LabProfileParameter LabProfileMapper::toSubEntity(const LabDeviceTypeSpecificLabParameter_BoxServiceDto& message)
{
    LabProfileParameter parameter;
    parameter.deviceTypeId = DeviceTypeId(text(message.lab_device_type_id()));
    parameter.labParameterId =
        idOf<LabProfileParameterReferenceId>(message.has_lab_parameter_id(), message.lab_parameter_id());
    parameter.deviceSpecificName = text(message.device_type_specific_identifier());
    // Reading an unset wrapper yields protobuf's default instance, so a missing unit becomes an
    // empty string and a missing factor becomes 0.
    parameter.siUnit = text(message.si_unit().value());
    parameter.conventionalUnit = text(message.conventional_unit().value());
    parameter.factorSiToConventional = message.factor_si_to_conventional().value();
    parameter.parameterGroupId =
        idOf<ParameterGroupReferenceId>(message.has_parameter_group_id(), message.parameter_group_id());
    // The sort keys are copied only when sent, which keeps an absent key (nullopt) distinct from a
    // sent 0.
    if (message.has_parameter_group_sort_key())
        parameter.parameterGroupSortKey = message.parameter_group_sort_key().value();
    if (message.has_sort_key())
        parameter.sortKey = message.sort_key().value();
    if (message.has_parameter_short_name())
        parameter.shortName = text(message.parameter_short_name().value());
    parameter.includedInKivoProfile = message.included_in_kivo_profile();
    return parameter;
}

LabProfile LabProfileMapper::toEntity(const LabProfile_BoxServiceDto& message)
{
    LabProfile profile;
    profile.labProfileReferenceId = idOf<LabProfileReferenceId>(message.has_id(), message.id());
    profile.kivoProfileReferenceId =
        idOf<KivoProfileReferenceId>(message.has_kivo_profile_id(), message.kivo_profile_id());
    if (message.has_profile_name())
        profile.profileName = text(message.profile_name().value());
    profile.deviceSpecificIdentifier = text(message.lab_device_specific_lab_profile_identifier());
    profile.deviceTypeId = DeviceTypeId(text(message.lab_device_type_identifier()));
    profile.boxName = text(message.tavrin_box_name());
    profile.boxSerialNumber = BoxSerialNumber(text(message.tavrin_box_serialnumber()));
    profile.deviceName = text(message.readable_lab_device_name());
    profile.parameters.reserve(message.parameter_list_size());
    for (const auto& parameter : message.parameter_list())
        profile.parameters.push_back(toSubEntity(parameter));
    return profile;
}

LabProfileParameter LabProfileGroupMapper::toSubEntity(const LabParameter_ReferenceDataServiceDto& message)
{
    LabProfileParameter parameter;
    parameter.deviceTypeId = DeviceTypeId(UniqueId::nilUuid());
    // Set without a check for empty text, unlike in the device-specific mapper. deviceSpecificName
    // stays empty for these parameters, so name() depends on this identifier.
    parameter.labParameterId = LabProfileParameterReferenceId(text(message.id()));
    parameter.shortName = text(message.parameter_short_name().value());
    parameter.siUnit = text(message.si_unit());
    parameter.conventionalUnit = text(message.conventional_unit());
    parameter.factorSiToConventional = message.factor_si_to_conventional();
    parameter.parameterGroupId = ParameterGroupReferenceId(text(message.group_id()));
    // Both sort keys are copied without a presence test, so the optionals hold a value here, 0 if
    // the backend left the field at its default.
    parameter.parameterGroupSortKey = message.group_sort_key();
    parameter.sortKey = message.sort_key();
    parameter.includedInKivoProfile = false;
    return parameter;
}

LabProfileGroup LabProfileGroupMapper::toEntity(const LabProfileGroup_BoxServiceDto& message)
{
    LabProfileGroup group;
    group.kivoProfileId = KivoProfileReferenceId(text(message.kivo_profile_id().value()));
    for (const auto& parameter : message.lab_parameters())
        group.labParameters.push_back(toSubEntity(parameter));
    for (const auto& profile : message.device_specific_lab_profiles())
        group.deviceSpecificLabProfiles.push_back(LabProfileMapper::toEntity(profile));
    // Any group type other than SINGLE, including a number this build does not know, reads as
    // kivo.
    group.groupType = message.group_type() == SINGLE ? LabProfileGroupType::single : LabProfileGroupType::kivo;
    return group;
}

} // namespace movra
