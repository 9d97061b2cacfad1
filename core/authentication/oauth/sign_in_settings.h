#pragma once

#include "core/config/app_config.h"

#include <QString>
#include <QUrl>

namespace movra::auth {

// Port and path of the loopback redirect; registered with the identity
// provider, so they are part of what the provider expects to see.
inline constexpr quint16 kLoopbackRedirectPort = 55533;
inline constexpr char kLoopbackRedirectPath[] = "/auth.html";

// What the browser sign-in needs to know about the identity provider.
struct SignInSettings
{
    QString scheme = QStringLiteral("https");
    QString loginPageHost;   // host, optionally with ":port"
    QString tenantDirectory; // tenant name followed by the provider's directory suffix
    QString policy;
    QString clientId;
    QUrl redirectUri = defaultRedirectUri();

    static QUrl defaultRedirectUri();
    // The identity provider of the running environment.
    static SignInSettings fromConfig(const AppConfig& config);

    QUrl authorizationEndpoint() const;
    QUrl tokenEndpoint() const;

    bool operator==(const SignInSettings&) const = default;
};

// Tokens may only travel over TLS, or to this machine's loopback interface
// (the local fakes used in development and tests).
bool isAllowedTokenEndpoint(const QUrl& url);

} // namespace movra::auth
