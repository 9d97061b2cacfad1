#pragma once

#include "core/config/environment.h"
#include "core/config/oauth_config.h"
#include "tulm_api/grpc/grpc_config.h"

#include <QString>

#include <optional>

namespace movra {

// How the identity provider is reached beyond `OAuthConfig`.
struct IdentityProviderAccess
{
    // "https"; plain "http" only for a provider on this machine (the local fake).
    QString scheme = QStringLiteral("https");
    // Appended to the tenant name to form the provider's tenant directory.
    QString directorySuffix;

    bool operator==(const IdentityProviderAccess&) const = default;
};

// The over-the-air translation service.
struct TranslationServiceConfig
{
    QString distributionId;
    // Secret: never in the repository, never logged. Empty when not configured.
    QString accessToken;

    bool operator==(const TranslationServiceConfig&) const = default;
};

// The whole configuration of the environment this build runs in. Chosen once
// at start-up; immutable.
struct AppConfig
{
    Environment environment = Environment::dev;
    OAuthConfig oAuthConfig;
    GrpcConfig grpcConfig;
    QString crashReportingAddress;
    QString quarroWebUrl;
    bool isInContextEditingEnabled = false;
    IdentityProviderAccess identityProvider;
    QString updateFeedAddress;
    TranslationServiceConfig translation;

    AppConfig copyWith(std::optional<OAuthConfig> oAuth = std::nullopt, std::optional<GrpcConfig> grpc = std::nullopt,
                       std::optional<bool> inContextEditing = std::nullopt) const
    {
        AppConfig copy = *this;
        if (oAuth) {
            copy.oAuthConfig = std::move(*oAuth);
        }
        if (grpc) {
            copy.grpcConfig = std::move(*grpc);
        }
        if (inContextEditing) {
            copy.isInContextEditingEnabled = *inContextEditing;
        }
        return copy;
    }

    bool operator==(const AppConfig&) const = default;
};

} // namespace movra
