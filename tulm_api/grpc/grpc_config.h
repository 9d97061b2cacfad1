#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace movra {

// The backend endpoint. Every environment's configuration uses port 443 with TLS; plain text is
// accepted only for a loopback host (the local fake backend).
struct GrpcConfig
{
    QString grpcHost;
    int grpcPort = 443;
    bool grpcTransportSecure = true;
    // PEM file of the only certificate authority to trust instead of the system's; empty means the
    // system's. Tests and the local "dev" environment point it at the fake backend's generated CA;
    // a production build ignores it.
    QString caCertificateFile;

    GrpcConfig copyWith(std::optional<QString> host = std::nullopt, std::optional<int> port = std::nullopt,
                        std::optional<bool> transportSecure = std::nullopt) const
    {
        GrpcConfig copy = *this;
        if (host)
            copy.grpcHost = *host;
        if (port)
            copy.grpcPort = *port;
        if (transportSecure)
            copy.grpcTransportSecure = *transportSecure;
        return copy;
    }

    // Whether the host is this machine's loopback: "localhost", 127.0.0.0/8 or ::1.
    bool isLoopbackHost() const
    {
        QString host = grpcHost.trimmed().toLower();
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
        if (host == QLatin1String("localhost") || host == QLatin1String("::1") ||
            host == QLatin1String("0:0:0:0:0:0:0:1"))
            return true;
        const QStringList parts = host.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return false;
        for (const QString& part : parts) {
            bool ok = false;
            const int value = part.toInt(&ok);
            if (!ok || value < 0 || value > 255 || part.isEmpty() || part.size() > 3 ||
                !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                return false;
        }
        return parts.front() == QLatin1String("127");
    }

    // A bearer token travels only inside TLS, or to this very machine.
    bool isTransportAcceptable() const { return grpcTransportSecure || isLoopbackHost(); }

    // Why the configuration is refused, for the user and the log; empty when it is accepted.
    QString transportRefusal() const
    {
        if (isTransportAcceptable())
            return QString();
        return QStringLiteral("The backend %1 is configured without TLS. Sign-in data would travel unencrypted, "
                              "so Movra Quarro does not connect: a backend without TLS is accepted only on this "
                              "computer (localhost). Please configure the backend with TLS.")
            .arg(target());
    }

    // "host:port"; an IPv6 address is bracketed.
    QString target() const
    {
        const bool bareIpv6 = grpcHost.contains(QLatin1Char(':')) && !grpcHost.startsWith(QLatin1Char('['));
        const QString host = bareIpv6 ? QLatin1Char('[') + grpcHost + QLatin1Char(']') : grpcHost;
        return host + QLatin1Char(':') + QString::number(grpcPort);
    }

    bool operator==(const GrpcConfig&) const = default;
};

} // namespace movra
