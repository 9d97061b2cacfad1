/*
 * Assembles lab devices from their settings and renders them as text. The factory combines the
 * identifying parts with a settings bundle and fills in an id where none is given. The text form
 * spells out the device class through the free toString and shows a fixed marker in place of the
 * password, while the user name stays readable.
 */
#include "core/repositories/lab_device/domain/lab_device.h"

#include <ostream>

namespace movra {

QString toString(DeviceClass value)
{
    switch (value) {
    case DeviceClass::com: return QStringLiteral("DeviceClass.com");
    case DeviceClass::ip: return QStringLiteral("DeviceClass.ip");
    case DeviceClass::http: return QStringLiteral("DeviceClass.http");
    case DeviceClass::folder: return QStringLiteral("DeviceClass.folder");
    case DeviceClass::sql: return QStringLiteral("DeviceClass.sql");
    case DeviceClass::idexx: return QStringLiteral("DeviceClass.idexx");
    case DeviceClass::dteSystemLab: return QStringLiteral("DeviceClass.dteSystemLab");
    case DeviceClass::httpOneTimePassword: return QStringLiteral("DeviceClass.httpOneTimePassword");
    case DeviceClass::ipWithoutClient: return QStringLiteral("DeviceClass.ipWithoutClient");
    case DeviceClass::ipWithoutServer: return QStringLiteral("DeviceClass.ipWithoutServer");
    }
    // Reached only by a value that matches no case, such as an unchecked integer cast to
    // DeviceClass; the result is a null QString.
    return QString();
}

LabDevice LabDevice::create(BoxSerialNumber boxSerialNumber, DeviceClass deviceClass, QString deviceTypeIdentifier,
                            QString displayName, QString version, LabDeviceSettings settings)
{
    LabDevice device;
    // Settings without an id give the nil UUID.
    device.id = settings.id.value_or(LabDeviceId(UniqueId::nilUuid()));
    device.displayName = std::move(displayName);
    device.deviceTypeIdentifier = std::move(deviceTypeIdentifier);
    device.deviceClass = deviceClass;
    device.boxSerialNumber = std::move(boxSerialNumber);
    device.version = std::move(version);
    device.comPort = settings.comPort;
    device.deviceIp = std::move(settings.deviceIp);
    device.devicePort = settings.devicePort;
    device.serverIp = std::move(settings.serverIp);
    device.serverPort = settings.serverPort;
    // The settings hold a number and the entity holds text: 12 becomes "12", the digits-only form
    // that LabDeviceMapper::parseDirectoryDeviceId accepts.
    device.directoryDeviceId = DirectoryDeviceId(QString::number(settings.directoryDeviceId));
    device.orderFolder = std::move(settings.orderFolder);
    device.resultFolder = std::move(settings.resultFolder);
    device.url = std::move(settings.url);
    device.username = std::move(settings.username);
    device.password = std::move(settings.password);
    return device;
}

QString LabDevice::toString() const
{
    // The multi-argument arg fills all places in one pass, so a display name containing "%2" is
    // left as it is; chained single calls would replace it. The qualified movra::toString is
    // needed because the member of the same name hides the free function.
    return QStringLiteral("LabDevice(id: %1, displayName: %2, deviceTypeIdentifier: %3, deviceClass: %4, "
                          "boxSerialNumber: %5, version: %6, comPort: %7, deviceIp: %8, devicePort: %9, ")
               .arg(id.value(), displayName, deviceTypeIdentifier, movra::toString(deviceClass),
                    boxSerialNumber.value(), version, QString::number(comPort), deviceIp, QString::number(devicePort)) +
           QStringLiteral("serverIp: %1, serverPort: %2, directoryDeviceId: %3, orderFolder: %4, resultFolder: %5, "
                          "catalogFolder: %6, url: %7, username: %8, password: <hidden>)")
               .arg(serverIp, QString::number(serverPort), directoryDeviceId.value(), orderFolder, resultFolder,
                    catalogFolder, url, username);
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of LabDevice.
void PrintTo(const LabDevice& device, std::ostream* out)
{
    *out << device.toString().toStdString();
}

} // namespace movra
