#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QString>
#include <QtGlobal>

#include <iosfwd>
#include <optional>

namespace movra {

// How a lab device is attached; the ordinal is the wire number.
enum class DeviceClass {
    com,
    ip,
    http,
    folder,
    sql,
    idexx,
    dteSystemLab,
    httpOneTimePassword,
    ipWithoutClient,
    ipWithoutServer,
};

QString toString(DeviceClass value);

// The settings of LabDevice::create that a device form may leave out.
struct LabDeviceSettings
{
    std::optional<LabDeviceId> id;
    quint32 comPort = 0; // the wire's unsigned 32-bit number
    QString deviceIp;
    int devicePort = 0;
    QString serverIp;
    int serverPort = 0;
    quint32 directoryDeviceId = 0;
    QString orderFolder;
    QString resultFolder;
    QString url;
    QString username;
    QString password;
};

// One lab device of a box. The password never appears in a text form.
struct LabDevice
{
    LabDeviceId id;
    QString displayName;
    QString deviceTypeIdentifier;
    DeviceClass deviceClass = DeviceClass::com;
    BoxSerialNumber boxSerialNumber;
    QString version;
    quint32 comPort = 0; // the wire's unsigned 32-bit number
    QString deviceIp;
    int devicePort = 0;
    QString serverIp;
    int serverPort = 0;
    DirectoryDeviceId directoryDeviceId; // decimal text of an unsigned 32-bit number
    QString orderFolder;
    QString resultFolder;
    QString catalogFolder;
    QString url;
    QString username;
    QString password;

    static LabDevice create(BoxSerialNumber boxSerialNumber, DeviceClass deviceClass, QString deviceTypeIdentifier,
                            QString displayName, QString version, LabDeviceSettings settings = {});

    // "LabDevice(id: …, displayName: …, deviceClass: …, …, password: <hidden>)"
    QString toString() const;

    bool operator==(const LabDevice&) const = default;
};

void PrintTo(const LabDevice& device, std::ostream* out);

} // namespace movra
