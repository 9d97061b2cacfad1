/*
 * Converts environments to and from their names; environmentName is the single source, which
 * storedConfig also uses as the key into its table.
 */
#include "core/config/environment.h"

namespace movra {

QString environmentName(Environment environment)
{
    switch (environment) {
    case Environment::dev: return QStringLiteral("dev");
    case Environment::integration: return QStringLiteral("integration");
    case Environment::stresstest: return QStringLiteral("stresstest");
    case Environment::staging: return QStringLiteral("staging");
    case Environment::prod: return QStringLiteral("prod");
    }
    return {};
}

QString toString(Environment environment)
{
    return QStringLiteral("Environment.") + environmentName(environment);
}

// Compares with environmentName's own results, so the names there must stay lower case: "Staging"
// becomes "staging" and matches, while an empty text matches nothing.
std::optional<Environment> environmentFromString(const QString& text)
{
    const QString lower = text.toLower();
    for (Environment environment : kAllEnvironments) {
        if (environmentName(environment) == lower) {
            return environment;
        }
    }
    return std::nullopt;
}

bool crashReportingDebugOutput(Environment environment)
{
    return environment == Environment::dev || environment == Environment::integration;
}

} // namespace movra
