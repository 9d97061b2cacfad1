/*
 * Groups the sign-in settings of one environment as plain values; copyWithWebAuthRedirect changes
 * the web redirect in a copy and leaves the original untouched, and equality compares every field.
 */
#pragma once

#include <QString>

namespace movra {

// The identity-provider settings of one environment.
struct OAuthConfig
{
    QString tenant;
    QString clientId;
    QString policy;
    QString appScheme;
    QString appAuthRedirect;
    QString webAuthRedirect;
    QString winAuthRedirect;
    QString loginPageHost;

    OAuthConfig copyWithWebAuthRedirect(QString redirect) const
    {
        OAuthConfig copy = *this;
        copy.webAuthRedirect = std::move(redirect);
        return copy;
    }

    bool operator==(const OAuthConfig&) const = default;
};

} // namespace movra
