#pragma once

#include <QString>

#include <array>
#include <optional>

namespace movra {

// The network through which a lab device reaches its server. A saved device keeps only the
// server address, so the network is found back by that address.
enum class ServerNetworkType { local, tavrinBoxLan, tavrinBoxWifi };

inline constexpr std::array<ServerNetworkType, 3> kServerNetworkTypes{
    ServerNetworkType::local, ServerNetworkType::tavrinBoxLan, ServerNetworkType::tavrinBoxWifi};

// The display text, e.g. "Movra Tavrin box LAN (10.80.80.1)".
QString serverNetworkTypeName(ServerNetworkType type);
// The server address of the network: empty for the local network.
QString serverNetworkTypeIp(ServerNetworkType type);
// "ServerNetworkType.tavrinBoxLan"
QString toString(ServerNetworkType type);
// The first network whose server address equals `serverIp`.
std::optional<ServerNetworkType> serverNetworkTypeForIp(const QString& serverIp);

} // namespace movra
