/*
 * Turns the application configuration into the addresses of the sign-in and decides which token
 * addresses are acceptable. Both endpoints are built by one helper from the same settings, so they
 * differ only in their last path segment.
 */
#include "core/authentication/oauth/sign_in_settings.h"

#include <QHostAddress>

namespace movra::auth {

QUrl SignInSettings::defaultRedirectUri()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("localhost"));
    url.setPort(kLoopbackRedirectPort);
    url.setPath(QString::fromLatin1(kLoopbackRedirectPath));
    return url;
}

SignInSettings SignInSettings::fromConfig(const AppConfig& config)
{
    SignInSettings settings;
    settings.scheme = config.identityProvider.scheme;
    settings.loginPageHost = config.oAuthConfig.loginPageHost;
    // The two parts are joined without a separator, so the suffix has to bring its own.
    settings.tenantDirectory = config.oAuthConfig.tenant + config.identityProvider.directorySuffix;
    settings.policy = config.oAuthConfig.policy;
    settings.clientId = config.oAuthConfig.clientId;
    // This replaces the default even when the configured value is empty; defaultRedirectUri() is
    // no fallback here.
    settings.redirectUri = QUrl(config.oAuthConfig.winAuthRedirect);
    return settings;
}

namespace {

QUrl endpoint(const SignInSettings& settings, const QString& leaf)
{
    // The host setting may carry a port ("127.0.0.1:55534"), so it is parsed as an authority.
    QUrl url;
    url.setScheme(settings.scheme);
    url.setAuthority(settings.loginPageHost);
    // Directory "dir" and policy "pol" give "/dir/pol/oauth2/v2.0/token" for the token leaf.
    url.setPath(QLatin1Char('/') + settings.tenantDirectory + QLatin1Char('/') + settings.policy +
                QStringLiteral("/oauth2/v2.0/") + leaf);
    return url;
}

} // namespace

QUrl SignInSettings::authorizationEndpoint() const
{
    return endpoint(*this, QStringLiteral("authorize"));
}

QUrl SignInSettings::tokenEndpoint() const
{
    return endpoint(*this, QStringLiteral("token"));
}

bool isAllowedTokenEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    // QUrl stores scheme and host in lower case, so exact comparisons are enough.
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() != QLatin1String("http")) {
        return false;
    }
    if (url.host() == QLatin1String("localhost")) {
        return true;
    }
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace movra::auth
