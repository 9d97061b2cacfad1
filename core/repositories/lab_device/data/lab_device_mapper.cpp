/*
 * Translates lab devices between the wire message and the entity, field by field in both
 * directions. Two fields are checked on the way: the device class arrives as a plain integer and
 * is range-checked when reading, and the directory device id is text in the entity but a number on
 * the wire, so it is parsed when sending. Either check throws and abandons the whole mapping, so a
 * half-filled device or message is never returned.
 */
#include "core/repositories/lab_device/data/lab_device_mapper.h"

#include <limits>
#include <stdexcept>

namespace movra {

namespace {
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

DeviceClass LabDeviceMapper::intToDeviceClass(qint64 number)
{
    // The upper bound is the enumerator ipWithoutServer, so a class added with a greater value is
    // refused until this bound moves with it.
    if (number < 0 || number > qint64(DeviceClass::ipWithoutServer))
        throw std::invalid_argument("Invalid integer for a DeviceClass: " + std::to_string(number));
    return static_cast<DeviceClass>(number);
}

quint32 LabDeviceMapper::parseDirectoryDeviceId(const QString& value)
{
    // Signs, blanks and empty texts are refused: a lenient parse would send "-1" as 4294967295.
    quint64 number = 0;
    // Ten digits is the length of 4294967295. The cap also keeps the sum far from overflowing
    // quint64: 9999999999 still fits and is then refused by the range check below. Leading zeros
    // count towards the ten.
    bool valid = !value.isEmpty() && value.size() <= 10;
    for (QChar c : value) {
        if (!valid)
            break;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            valid = false;
            break;
        }
        // For "42" the number goes from 0 to 4, then to 4 * 10 + 2 = 42.
        number = number * 10 + quint64(c.unicode() - '0');
    }
    if (!valid || number > std::numeric_limits<quint32>::max())
        throw std::invalid_argument("Invalid directory device id: \"" + value.toStdString() + "\"");
    return quint32(number);
}

LabDevice LabDeviceMapper::toEntity(const LabDevice_LabDeviceServiceDto& message)
{
    LabDevice device;
    device.id = LabDeviceId(text(message.id()));
    device.displayName = text(message.display_name());
    device.deviceTypeIdentifier = text(message.device_type_identifier());
    device.deviceClass = intToDeviceClass(message.device_class());
    device.boxSerialNumber = BoxSerialNumber(text(message.box_serial_number()));
    device.version = text(message.version());
    device.comPort = message.com_port();
    device.deviceIp = text(message.device_ip());
    device.devicePort = message.device_port();
    device.serverIp = text(message.server_ip());
    device.serverPort = message.server_port();
    device.directoryDeviceId = DirectoryDeviceId(QString::number(message.directory_device_id()));
    device.orderFolder = text(message.order_folder());
    device.resultFolder = text(message.result_folder());
    device.catalogFolder = text(message.catalog_folder());
    device.url = text(message.url());
    device.username = text(message.username());
    device.password = text(message.password());
    return device;
}

LabDevice_LabDeviceServiceDto LabDeviceMapper::toDto(const LabDevice& entity)
{
    LabDevice_LabDeviceServiceDto message;
    message.set_id(entity.id.value().toStdString());
    message.set_display_name(entity.displayName.toStdString());
    message.set_device_type_identifier(entity.deviceTypeIdentifier.toStdString());
    message.set_device_class(int(entity.deviceClass));
    message.set_box_serial_number(entity.boxSerialNumber.value().toStdString());
    message.set_version(entity.version.toStdString());
    message.set_com_port(entity.comPort);
    message.set_device_ip(entity.deviceIp.toStdString());
    message.set_device_port(entity.devicePort);
    message.set_server_ip(entity.serverIp.toStdString());
    message.set_server_port(entity.serverPort);
    // An empty id throws here, so an entity needs at least "0" in this field before it can be
    // sent.
    message.set_directory_device_id(parseDirectoryDeviceId(entity.directoryDeviceId.value()));
    message.set_order_folder(entity.orderFolder.toStdString());
    message.set_result_folder(entity.resultFolder.toStdString());
    message.set_catalog_folder(entity.catalogFolder.toStdString());
    message.set_url(entity.url.toStdString());
    message.set_username(entity.username.toStdString());
    message.set_password(entity.password.toStdString());
    return message;
}

} // namespace movra
