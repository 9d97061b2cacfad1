#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// One ordered lab parameter of an internal lab order.
struct LabReportLine
{
    QString lineDescription;
    QString labDeviceTypeSpecificLabParameterIdentifier;
    std::optional<LabProfileParameterReferenceId> labParameterId;
    std::optional<QString> parameterShortName;
    QString unit;
    std::optional<ParameterGroupReferenceId> parameterGroupId;
    std::optional<qint64> parameterGroupSortKey;
    std::optional<qint64> sortKey;

    // The parameter's catalogue name, or the device's own identifier when no parameter is set.
    QString parameterName() const;

    bool operator==(const LabReportLine&) const = default;
};

// The ordered parameters of an internal lab order.
struct LabReport
{
    std::optional<QString> name;
    LabReportId id;
    std::optional<LabProfileReferenceId> labProfileId;
    std::optional<KivoProfileReferenceId> kivoProfileId;
    QList<LabReportLine> labReportLines;

    bool operator==(const LabReport&) const = default;
};

// A lab order placed at one of the practice's lab devices.
struct LabOrder
{
    LabOrderId id;
    QString orderNumber;
    QString boxConfiguredName;
    BoxSerialNumber boxSerialNumber;
    QString initiator;
    QString labDeviceTypeSpecificLabProfileIdentifier;
    DeviceTypeId labDeviceTypeId;
    QString labDeviceConfiguredName;
    PatientOwnerId patientOwnerId;
    TypedAnimalId patientId;
    LabReport labReport;

    // Leaves out `id`: an order read back under its new identifier equals the one that was sent.
    bool operator==(const LabOrder& other) const
    {
        return boxSerialNumber == other.boxSerialNumber && initiator == other.initiator &&
               labDeviceTypeSpecificLabProfileIdentifier == other.labDeviceTypeSpecificLabProfileIdentifier &&
               labDeviceTypeId == other.labDeviceTypeId && labDeviceConfiguredName == other.labDeviceConfiguredName &&
               patientOwnerId == other.patientOwnerId && patientId == other.patientId &&
               orderNumber == other.orderNumber && boxConfiguredName == other.boxConfiguredName &&
               labReport == other.labReport;
    }
};

} // namespace movra
