#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <iosfwd>
#include <optional>

namespace movra {

enum class LabProfileGroupType { kivo, single };

// One parameter of a lab profile. `includedInKivoProfile` takes no part in equality.
struct LabProfileParameter
{
    DeviceTypeId deviceTypeId; // the nil UUID for a parameter of a standard profile
    std::optional<LabProfileParameterReferenceId> labParameterId;
    std::optional<QString> shortName;
    QString deviceSpecificName;
    QString siUnit;
    QString conventionalUnit;
    double factorSiToConventional = 0;
    std::optional<ParameterGroupReferenceId> parameterGroupId;
    std::optional<qint64> parameterGroupSortKey;
    std::optional<qint64> sortKey;
    bool includedInKivoProfile = false;

    // The catalogue name of the parameter, else the device's own name for it.
    QString name() const;
    // "3_12"; an absent key is written "null" ("null_5").
    QString groupAndParameterSortKey() const;
    // "<parameter translation or null> <name> <group translation or null>"
    QString toString() const;

    bool operator==(const LabProfileParameter& other) const;
};

std::ostream& operator<<(std::ostream& out, const LabProfileParameter& parameter);

// One device-specific lab profile. Of the parameters only their number takes part in equality.
struct LabProfile
{
    std::optional<LabProfileReferenceId> labProfileReferenceId;
    std::optional<KivoProfileReferenceId> kivoProfileReferenceId;
    std::optional<QString> profileName;
    QString deviceSpecificIdentifier;
    QString boxName;
    QString deviceName;
    QList<LabProfileParameter> parameters;
    BoxSerialNumber boxSerialNumber;
    DeviceTypeId deviceTypeId;

    // The reference's translation, else the profile's name, else the device's name.
    QString label() const;
    int kivoProfileParametersCount() const;
    int additionalParametersCount() const;
    // "<standard count>.<additional count>" as a number (12 and 3 give 12.3; 2 and 10 give 2.1);
    // -1 when it does not parse.
    double sortKey() const;

    // The profile of an earlier lab order: every line of its report counts as a standard-profile
    // parameter. `Order` is the lab order entity with its report.
    template<class Order>
    static LabProfile fromLabOrder(const Order& order);

    bool operator==(const LabProfile& other) const;
};

// A group of available profiles: one standard profile with the device profiles realising it.
struct LabProfileGroup
{
    KivoProfileReferenceId kivoProfileId;
    QList<LabProfileParameter> labParameters;
    QList<LabProfile> deviceSpecificLabProfiles;
    LabProfileGroupType groupType = LabProfileGroupType::kivo;

    LabProfileGroup copyWith(std::optional<KivoProfileReferenceId> kivoProfileId = std::nullopt,
                             std::optional<QList<LabProfileParameter>> labParameters = std::nullopt,
                             std::optional<QList<LabProfile>> deviceSpecificLabProfiles = std::nullopt,
                             std::optional<LabProfileGroupType> groupType = std::nullopt) const;

    bool operator==(const LabProfileGroup&) const = default;
};

template<class Order>
LabProfile LabProfile::fromLabOrder(const Order& order)
{
    LabProfile profile;
    const auto& report = order.labReport;
    profile.labProfileReferenceId = report.labProfileId;
    profile.kivoProfileReferenceId = report.kivoProfileId;
    profile.profileName = report.name;
    profile.deviceSpecificIdentifier = order.labDeviceTypeSpecificLabProfileIdentifier;
    profile.boxName = order.boxConfiguredName;
    profile.deviceName = order.labDeviceConfiguredName;
    profile.boxSerialNumber = order.boxSerialNumber;
    profile.deviceTypeId = order.labDeviceTypeId;
    for (const auto& line : report.labReportLines) {
        LabProfileParameter parameter;
        parameter.deviceTypeId = order.labDeviceTypeId;
        parameter.labParameterId = line.labParameterId;
        parameter.shortName = line.parameterShortName;
        parameter.deviceSpecificName = line.labDeviceTypeSpecificLabParameterIdentifier;
        parameter.siUnit = line.unit;
        parameter.conventionalUnit = line.unit;
        parameter.factorSiToConventional = 0;
        parameter.parameterGroupId = line.parameterGroupId;
        parameter.parameterGroupSortKey = line.parameterGroupSortKey;
        parameter.sortKey = line.sortKey;
        parameter.includedInKivoProfile = true;
        profile.parameters.push_back(std::move(parameter));
    }
    return profile;
}

} // namespace movra
