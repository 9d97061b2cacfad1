#pragma once

#include "core/config/app_config.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace movra {

// Secrets read at run time, never from the repository.
struct ConfigSecrets
{
    QString translationAccessToken;

    // MOVRA_TRANSLATION_ACCESS_TOKEN, else the [translation] accessToken entry
    // of the configuration file (MOVRA_CONFIG_FILE, or defaultConfigFilePath()).
    static ConfigSecrets load(const QProcessEnvironment& environment);
    static QString defaultConfigFilePath();
};

#ifdef MOVRA_TEST_OVERRIDES
// Points a test or development build at local peers. Compiled only into builds
// configured with MOVRA_TEST_OVERRIDES (never "prod"), and ignored when a build
// asks for the "prod" configuration.
struct ConfigTestOverrides
{
    std::optional<QString> identityProviderScheme; // MOVRA_TEST_IDP_SCHEME
    std::optional<QString> identityProviderHost;   // MOVRA_TEST_IDP_HOST ("host" or "host:port")
    std::optional<QString> backendHost;            // MOVRA_TEST_BACKEND_TARGET ("host:port")
    std::optional<int> backendPort;
    std::optional<bool> backendTransportSecure; // MOVRA_TEST_BACKEND_TLS ("true"/"false")
    std::optional<QString> caCertificateFile;   // MOVRA_TEST_CA_FILE
    // MOVRA_TEST_REDIRECT_PORT: the loopback redirect's port (1–65535), so that test
    // applications signing in at the same time do not compete for one port.
    std::optional<quint16> redirectPort;

    static ConfigTestOverrides fromEnvironment(const QProcessEnvironment& environment);
    bool operator==(const ConfigTestOverrides&) const = default;
};
#endif

// Picks the configuration of the environment this build was made for.
class ConfigUtil
{
public:
    // The environment named at build time.
    static Environment compiledEnvironment();

    // The stored configuration of one environment (from the embedded table).
    static AppConfig storedConfig(Environment environment);

    // The configuration to use on this desktop: the compiled environment, no
    // base-address query, secrets and (in a build with MOVRA_TEST_OVERRIDES
    // only) test overrides from the process environment.
    static AppConfig createConfig();

    // The selection rules, with every input explicit. `baseQuery` holds the
    // query parameters of the application's base address (none on the desktop).
    static AppConfig createConfig(Environment compiled, const QUrlQuery& baseQuery, const ConfigSecrets& secrets);

#ifdef MOVRA_TEST_OVERRIDES
    static AppConfig applyTestOverrides(AppConfig config, const ConfigTestOverrides& overrides);
#endif

    // Name of the base-address query parameter that allows in-context
    // translation editing.
    static constexpr const char* kInContextEditingParameter = "inContextEditing";
};

} // namespace movra
