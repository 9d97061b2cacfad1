#pragma once

#include <QString>

#include <array>
#include <optional>

namespace movra {

// The deployment environments a build is made for, in their fixed order.
enum class Environment { dev, integration, stresstest, staging, prod };

inline constexpr std::array<Environment, 5> kAllEnvironments{
    Environment::dev, Environment::integration, Environment::stresstest, Environment::staging, Environment::prod};

// "dev", "integration", ...
QString environmentName(Environment environment);
// "Environment.dev", ...
QString toString(Environment environment);
// The environment whose name equals `text` in lower case; nothing for an unknown name.
std::optional<Environment> environmentFromString(const QString& text);

// Whether the crash-reporting client prints its own diagnostics.
bool crashReportingDebugOutput(Environment environment);

} // namespace movra
