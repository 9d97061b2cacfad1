/*
 * Maps the three server networks to display names, addresses and debug strings, and finds a
 * network back from a saved address. Names and addresses come from the current localization texts,
 * so both directions of the address mapping read the same source.
 */
#include "core/components/features/lab_device_dialog/server_network_type.h"

#include "kivo_localization/l10n.h"

namespace movra {

QString serverNetworkTypeName(ServerNetworkType type)
{
    const L10nInternal& texts = L10n::current();
    switch (type) {
    case ServerNetworkType::local: return texts.server_network_type_local();
    case ServerNetworkType::tavrinBoxLan: return texts.server_network_type_tavrin_box_lan();
    case ServerNetworkType::tavrinBoxWifi: return texts.server_network_type_tavrin_box_wifi();
    }
    // Reached only for a value outside the three enumerators; the switch has no default, so
    // compilers can warn when a new enumerator is left out.
    return QString();
}

QString serverNetworkTypeIp(ServerNetworkType type)
{
    const L10nInternal& texts = L10n::current();
    switch (type) {
    case ServerNetworkType::local: return texts.server_network_type_local_ip();
    case ServerNetworkType::tavrinBoxLan: return texts.server_network_type_tavrin_box_lan_ip();
    case ServerNetworkType::tavrinBoxWifi: return texts.server_network_type_tavrin_box_wifi_ip();
    }
    return QString();
}

QString toString(ServerNetworkType type)
{
    switch (type) {
    case ServerNetworkType::local: return QStringLiteral("ServerNetworkType.local");
    case ServerNetworkType::tavrinBoxLan: return QStringLiteral("ServerNetworkType.tavrinBoxLan");
    case ServerNetworkType::tavrinBoxWifi: return QStringLiteral("ServerNetworkType.tavrinBoxWifi");
    }
    return QString();
}

// Compares the whole string exactly, in the order of kServerNetworkTypes; an address that belongs
// to no network gives nullopt.
std::optional<ServerNetworkType> serverNetworkTypeForIp(const QString& serverIp)
{
    for (ServerNetworkType type : kServerNetworkTypes) {
        if (serverNetworkTypeIp(type) == serverIp) {
            return type;
        }
    }
    return std::nullopt;
}

} // namespace movra
