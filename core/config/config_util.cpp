/*
 * Builds the AppConfig a process starts with by layering sources over one another. storedConfig
 * reads the defaults of one environment from the embedded JSON table, the three-argument
 * createConfig lays base-address query parameters and the secret token over them, and the
 * argument-free createConfig calls that with an empty query and the secrets it has loaded. In
 * builds with MOVRA_TEST_OVERRIDES, applyTestOverrides comes last and therefore wins. A prod build
 * takes nothing but the in-context editing flag from the query. The table is parsed once and
 * shared by later calls.
 */
#include "core/config/config_util.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#ifndef MOVRA_ENVIRONMENT
#error "MOVRA_ENVIRONMENT must name the environment of this build (link movra_build_config)"
#endif

namespace movra {

// The embedded environments table (generated from environments.json).
extern const char* const kEnvironmentsJson;

namespace {

Q_LOGGING_CATEGORY(lcConfig, "movra.config")

const QJsonObject& table()
{
    // Parsed on the first call and kept for the rest of the process, so the returned reference
    // stays valid. A table that fails to parse is logged once and becomes an empty object;
    // storedConfig then yields empty hosts, port 443 and TLS on.
    static const QJsonObject parsed = [] {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(kEnvironmentsJson), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qCCritical(lcConfig) << "The embedded environments table is not valid JSON:" << error.errorString();
            return QJsonObject();
        }
        return document.object();
    }();
    return parsed;
}

// A missing key and a value that is not a string both give an empty string, so a gap in the table
// raises no error here.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// One source for both loopback redirects: applyTestOverrides recognises a loopback web redirect by
// its being equal to winAuthRedirect.
QString loopbackRedirect()
{
    return QStringLiteral("http://localhost:55533/auth.html");
}

#ifdef MOVRA_TEST_OVERRIDES
// Only the port changes: with 60001, the 55533 of the loopback address is replaced and the path
// /auth.html is kept.
QString withPort(const QString& address, quint16 port)
{
    QUrl url(address);
    url.setPort(port);
    return url.toString();
}
#endif

QString withAuthPage(const QString& webUrl)
{
    QUrl url(webUrl);
    url.setPath(QStringLiteral("/auth.html"));
    return url.toString();
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Environment ConfigUtil::compiledEnvironment()
{
    // An unknown build-time name is a build error in spirit; "prod" is the
    // safe reading because it honours no overrides.
    return environmentFromString(QStringLiteral(MOVRA_ENVIRONMENT)).value_or(Environment::prod);
}

AppConfig ConfigUtil::storedConfig(Environment environment)
{
    const QJsonObject& root = table();
    // Each toObject() gives an empty object when its level is missing, so an environment absent
    // from the table still produces a config, made of the fallbacks below.
    const QJsonObject entry =
        root.value(QStringLiteral("environments")).toObject().value(environmentName(environment)).toObject();
    const QJsonObject backend = entry.value(QStringLiteral("backend")).toObject();
    const QJsonObject provider = entry.value(QStringLiteral("identityProvider")).toObject();

    AppConfig config;
    config.environment = environment;
    config.grpcConfig.grpcHost = text(backend, "host");
    // The fallbacks 443 and true apply when the entry is missing or has another JSON type, so
    // leaving out tls keeps transport security on.
    config.grpcConfig.grpcPort = backend.value(QStringLiteral("port")).toInt(443);
    config.grpcConfig.grpcTransportSecure = backend.value(QStringLiteral("tls")).toBool(true);

    OAuthConfig& oauth = config.oAuthConfig;
    oauth.tenant = text(provider, "tenant");
    oauth.clientId = text(provider, "clientId");
    oauth.policy = text(root, "identityProviderPolicy");
    oauth.appScheme = text(root, "appScheme");
    oauth.appAuthRedirect = text(root, "appAuthRedirect");
    oauth.winAuthRedirect = loopbackRedirect();
    oauth.loginPageHost = text(provider, "host");
    oauth.webAuthRedirect = entry.value(QStringLiteral("webAuthRedirectIsLoopback")).toBool()
                                ? loopbackRedirect()
                                : withAuthPage(text(entry, "webUrl"));

    config.identityProvider.scheme = provider.value(QStringLiteral("scheme")).toString(QStringLiteral("https"));
    config.identityProvider.directorySuffix = text(root, "identityProviderDirectorySuffix");
    config.crashReportingAddress = text(root, "crashReportingAddress");
    config.updateFeedAddress = text(root, "updateFeedAddress");
    config.translation.distributionId = text(root, "translationDistributionId");

    // The development environments open the staging web application against their own backend.
    config.quarroWebUrl = text(entry, "webUrl");
    if (environment == Environment::dev || environment == Environment::integration ||
        environment == Environment::stresstest) {
        // setQuery replaces any query already in webUrl. The three names are the ones createConfig
        // reads from a base address, and boolText writes the exact "true" it compares against.
        QUrl web(config.quarroWebUrl);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("grpcHost"), config.grpcConfig.grpcHost);
        query.addQueryItem(QStringLiteral("grpcPort"), QString::number(config.grpcConfig.grpcPort));
        query.addQueryItem(QStringLiteral("grpcTransportSecure"), boolText(config.grpcConfig.grpcTransportSecure));
        web.setQuery(query);
        config.quarroWebUrl = web.toString();
    }
    return config;
}

AppConfig ConfigUtil::createConfig(Environment compiled, const QUrlQuery& baseQuery, const ConfigSecrets& secrets)
{
    // Exactly "true" enables editing; an absent parameter gives false.
    const bool inContextEditing = baseQuery.queryItemValue(QLatin1String(kInContextEditingParameter)) ==
                                  QLatin1String("true");

    // storedConfig leaves accessToken empty, so both return paths must pass through here to carry
    // the token.
    auto withSecrets = [&secrets](AppConfig config) {
        config.translation.accessToken = secrets.translationAccessToken;
        return config;
    };

    // Returns before env or any connection parameter is looked at, which is what keeps a prod
    // build on its stored backend and redirect.
    if (compiled == Environment::prod) {
        return withSecrets(storedConfig(Environment::prod).copyWith(std::nullopt, std::nullopt, inContextEditing));
    }

    Environment environment = compiled;
    if (baseQuery.hasQueryItem(QStringLiteral("env"))) {
        // A name that matches no environment keeps the compiled one.
        environment = environmentFromString(baseQuery.queryItemValue(QStringLiteral("env"), QUrl::FullyDecoded))
                          .value_or(compiled);
    }
    AppConfig config = storedConfig(environment).copyWith(std::nullopt, std::nullopt, inContextEditing);

    GrpcConfig grpc = config.grpcConfig;
    if (baseQuery.hasQueryItem(QStringLiteral("grpcHost"))) {
        grpc.grpcHost = baseQuery.queryItemValue(QStringLiteral("grpcHost"), QUrl::FullyDecoded);
    }
    // An absent or non-numeric grpcPort fails the conversion and leaves the stored port alone,
    // hence no hasQueryItem check.
    bool portOk = false;
    const int port = baseQuery.queryItemValue(QStringLiteral("grpcPort")).toInt(&portOk);
    if (portOk) {
        grpc.grpcPort = port;
    }
    // The presence check matters: without it an absent parameter would compare unequal to "true"
    // and turn TLS off.
    if (baseQuery.hasQueryItem(QStringLiteral("grpcTransportSecure"))) {
        grpc.grpcTransportSecure = baseQuery.queryItemValue(QStringLiteral("grpcTransportSecure")) ==
                                   QLatin1String("true");
    }
    OAuthConfig oauth = config.oAuthConfig;
    if (baseQuery.hasQueryItem(QStringLiteral("webAuthRedirect"))) {
        oauth = oauth.copyWithWebAuthRedirect(
            baseQuery.queryItemValue(QStringLiteral("webAuthRedirect"), QUrl::FullyDecoded));
    }
    // The editing flag is not passed, so copyWith keeps the one set above.
    return withSecrets(config.copyWith(oauth, grpc));
}

AppConfig ConfigUtil::createConfig()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const Environment compiled = compiledEnvironment();
    // The desktop's base address carries no query, so nothing is overridden through it.
    AppConfig config = createConfig(compiled, QUrlQuery(), ConfigSecrets::load(environment));
#ifdef MOVRA_TEST_OVERRIDES
    if (compiled != Environment::prod) {
        // Runs after the regular rules so that a test's local peers replace the table's values.
        config = applyTestOverrides(std::move(config), ConfigTestOverrides::fromEnvironment(environment));
    }
#endif
    return config;
}

QString ConfigSecrets::defaultConfigFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("movra/quarro.ini"));
}

// The environment variable wins, and one set to an empty value counts as missing. With no
// configuration file either, the token stays empty and loading still returns normally.
ConfigSecrets ConfigSecrets::load(const QProcessEnvironment& environment)
{
    ConfigSecrets secrets;
    secrets.translationAccessToken = environment.value(QStringLiteral("MOVRA_TRANSLATION_ACCESS_TOKEN"));
    if (!secrets.translationAccessToken.isEmpty()) {
        return secrets;
    }
    const QString path = environment.value(QStringLiteral("MOVRA_CONFIG_FILE"), defaultConfigFilePath());
    if (QFileInfo::exists(path)) {
        QSettings file(path, QSettings::IniFormat);
        secrets.translationAccessToken = file.value(QStringLiteral("translation/accessToken")).toString();
    }
    return secrets;
}

#ifdef MOVRA_TEST_OVERRIDES

ConfigTestOverrides ConfigTestOverrides::fromEnvironment(const QProcessEnvironment& environment)
{
    ConfigTestOverrides overrides;
    // Unset and empty variables both give nullopt, so either leaves the configured value alone.
    auto value = [&environment](const char* name) -> std::optional<QString> {
        const QString key = QString::fromLatin1(name);
        if (!environment.contains(key) || environment.value(key).isEmpty()) {
            return std::nullopt;
        }
        return environment.value(key);
    };
    overrides.identityProviderScheme = value("MOVRA_TEST_IDP_SCHEME");
    overrides.identityProviderHost = value("MOVRA_TEST_IDP_HOST");
    if (const auto target = value("MOVRA_TEST_BACKEND_TARGET")) {
        // Splits at the last colon, so a host may itself contain colons. "localhost:8443" has it
        // at index 9 and gives host "localhost" and port 8443; ":8443" has it at 0, which leaves
        // ok false, so it is ignored. Host and port are set together or not at all.
        const qsizetype colon = target->lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon > 0 ? target->mid(colon + 1).toInt(&ok) : 0;
        if (ok && port > 0 && port <= 65535) {
            overrides.backendHost = target->left(colon);
            overrides.backendPort = port;
        } else {
            qCWarning(lcConfig) << "MOVRA_TEST_BACKEND_TARGET is not host:port; ignored";
        }
    }
    if (const auto tls = value("MOVRA_TEST_BACKEND_TLS")) {
        overrides.backendTransportSecure = *tls == QLatin1String("true");
    }
    overrides.caCertificateFile = value("MOVRA_TEST_CA_FILE");
    if (const auto port = value("MOVRA_TEST_REDIRECT_PORT")) {
        bool ok = false;
        const uint number = port->toUInt(&ok);
        // Range-checked before the cast, which would otherwise wrap: 70000 would become port 4464.
        if (ok && number > 0 && number <= 65535) {
            overrides.redirectPort = quint16(number);
        } else {
            qCWarning(lcConfig) << "MOVRA_TEST_REDIRECT_PORT is not a port number; ignored";
        }
    }
    return overrides;
}

AppConfig ConfigUtil::applyTestOverrides(AppConfig config, const ConfigTestOverrides& overrides)
{
    // Looks at the environment of the config itself, so the rule holds for direct callers too, not
    // just for createConfig().
    if (config.environment == Environment::prod) {
        return config;
    }
    if (overrides.identityProviderScheme) {
        config.identityProvider.scheme = *overrides.identityProviderScheme;
    }
    if (overrides.identityProviderHost) {
        config.oAuthConfig.loginPageHost = *overrides.identityProviderHost;
    }
    if (overrides.backendHost) {
        config.grpcConfig.grpcHost = *overrides.backendHost;
    }
    if (overrides.backendPort) {
        config.grpcConfig.grpcPort = *overrides.backendPort;
    }
    if (overrides.backendTransportSecure) {
        config.grpcConfig.grpcTransportSecure = *overrides.backendTransportSecure;
    }
    if (overrides.caCertificateFile) {
        config.grpcConfig.caCertificateFile = *overrides.caCertificateFile;
    }
    if (overrides.redirectPort) {
        // Only the loopback redirects move; a web application's own page stays where it is.
        OAuthConfig& oauth = config.oAuthConfig;
        // Has to come before winAuthRedirect changes: afterwards the two would differ and the web
        // redirect would keep the old port, 55533.
        if (oauth.webAuthRedirect == oauth.winAuthRedirect) {
            oauth.webAuthRedirect = withPort(oauth.webAuthRedirect, *overrides.redirectPort);
        }
        oauth.winAuthRedirect = withPort(oauth.winAuthRedirect, *overrides.redirectPort);
    }
    return config;
}

#endif

} // namespace movra
