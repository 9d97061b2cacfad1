#pragma once

#include <QString>

#include <optional>

namespace movra {

// The backend endpoint. Every environment's configuration uses port 443 with TLS.
struct GrpcConfig {
    QString grpcHost;
    int grpcPort = 443;
    bool grpcTransportSecure = true;
    // PEM file of the only certificate authority to trust instead of the system's; empty means the
    // system's. Tests and the local "dev" environment point it at the fake backend's generated CA;
    // a production build ignores it.
    QString caCertificateFile;

    GrpcConfig copyWith(std::optional<QString> host = std::nullopt, std::optional<int> port = std::nullopt,
                        std::optional<bool> transportSecure = std::nullopt) const {
        GrpcConfig copy = *this;
        if (host)
            copy.grpcHost = *host;
        if (port)
            copy.grpcPort = *port;
        if (transportSecure)
            copy.grpcTransportSecure = *transportSecure;
        return copy;
    }

    // "host:port"; an IPv6 address is bracketed.
    QString target() const {
        const bool bareIpv6 = grpcHost.contains(QLatin1Char(':')) && !grpcHost.startsWith(QLatin1Char('['));
        const QString host = bareIpv6 ? QLatin1Char('[') + grpcHost + QLatin1Char(']') : grpcHost;
        return host + QLatin1Char(':') + QString::number(grpcPort);
    }

    bool operator==(const GrpcConfig &) const = default;
};

} // namespace movra
