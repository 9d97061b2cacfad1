/*
 * Translates between the box service's protobuf messages and the domain entities. Reading goes
 * from message to entity and tolerates absent wrappers: protobuf then hands out a default message,
 * so the value arrives as empty text. Only the configuration is also written back, and there an
 * unset DHCP switch stays unset in both directions.
 */
#include "core/repositories/box/data/box_mappers.h"

#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"

namespace movra {

namespace {
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}
} // namespace

BoxMode BoxStatusMapper::toMode(int wireStatus)
{
    switch (protoEnumOrFirst<::BoxStatus>(wireStatus)) {
    case READY_AND_VERSION_UP_TO_DATE: return BoxMode::online;
    case READY_AND_VERSION_OUTDATED: return BoxMode::update;
    case MAINTENANCE_MODE: return BoxMode::maintenance;
    case OFFLINE: return BoxMode::offline;
    case ERROR_NOT_REACHABLE: return BoxMode::errorNotReachable;
    case WARNING_STATE_OUTDATED: return BoxMode::warningOutdated;
    default: break;
    }
    // Reached for a value without a case of its own; such a box counts as ready instead of as an
    // error.
    return BoxMode::online;
}

BoxStatusEntity BoxStatusMapper::toEntity(const BoxStatus_BoxServiceDto& message)
{
    return BoxStatusEntity{BoxSerialNumber(text(message.box_serial_number())), toMode(message.status()),
                           text(message.version().value()), ProtoTimestamp::toDateTime(message.last_online_at_utc())};
}

BoxConfig BoxConfigMapper::toEntity(const Box_BoxServiceDto& message)
{
    BoxConfig config;
    config.serialNumber = BoxSerialNumber(text(message.box_serial_number()));
    config.name = text(message.name());
    config.ipAddress = text(message.ip_address().value());
    config.subnetMask = text(message.subnet_mask().value());
    config.gateway = text(message.gateway().value());
    config.dns = text(message.dns().value());
    // The message brings only the language's id, so the second member stays empty; toDto needs
    // just the reference.
    config.boxLanguage = BoxLanguageEntity{CountryReference(text(message.language_id().value())), QString()};
    config.country = CountryReference(text(message.country_id().value()));
    config.tenantId = TenantId(text(message.tenant_id()));
    config.timezone = BoxTimezoneReference(text(message.timezone_id().value()));
    // An absent wrapper would read as false, so presence is tested first: not sent stays nullopt,
    // a sent false stays false.
    if (message.has_is_dhcp_active())
        config.isDhcpActive = message.is_dhcp_active().value();
    return config;
}

Box_BoxServiceDto BoxConfigMapper::toDto(const BoxConfig& entity)
{
    // Assigning through a mutable_ accessor makes a wrapper present even for empty text, so an
    // address that was absent on reading goes out as a present wrapper.
    Box_BoxServiceDto message;
    message.set_box_serial_number(entity.serialNumber.value().toStdString());
    message.set_name(entity.name.toStdString());
    message.set_tenant_id(entity.tenantId.value().toStdString());
    *message.mutable_ip_address() = ProtoStringValue::toStringValue(entity.ipAddress);
    *message.mutable_subnet_mask() = ProtoStringValue::toStringValue(entity.subnetMask);
    *message.mutable_gateway() = ProtoStringValue::toStringValue(entity.gateway);
    *message.mutable_dns() = ProtoStringValue::toStringValue(entity.dns);
    *message.mutable_language_id() = ProtoStringValue::toStringValue(entity.boxLanguage.reference.id().value());
    *message.mutable_country_id() = ProtoStringValue::toStringValue(entity.country.id().value());
    *message.mutable_timezone_id() = ProtoStringValue::toStringValue(entity.timezone.id().value());
    // Calling the mutable_ accessor would by itself create the wrapper with false, hence the test:
    // nullopt leaves the field out.
    if (entity.isDhcpActive)
        message.mutable_is_dhcp_active()->set_value(*entity.isDhcpActive);
    return message;
}

RemoteBoxAccessInfo BoxTeamViewerAccessMapper::toEntity(const BoxTeamViewer_BoxServiceDto& message)
{
    return RemoteBoxAccessInfo{text(message.teamviewer_user().value()), text(message.teamviewer_password().value())};
}

} // namespace movra
