#pragma once

#include "core/authentication/session/authentication_cubit.h"
#include "pelvora/router/route_table.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace movra::router {

// The paths a signed-out user may open.
const QStringList& unauthenticatedPaths();

// A location carried through loading and sign-in may only lead inside the application: it
// starts with one "/" and holds no control characters.
bool isSafeTarget(const QString& target);

// `target` as the value of a query parameter: everything but "/" percent-encoded, so that its
// own query ("?", "&", "=") stays inside the value.
QString encodeTarget(const QString& target);

// The session that ended last in this run. The page it was on is carried through the sign-in,
// and only the same user signing in again is led back to it.
struct EndedSession
{
    std::optional<UserId> userId;
};

// The guard every navigation passes. Answers the location to go to instead, or nothing to
// stay. Pure: it reads only its arguments.
std::optional<QString> redirect(const AuthenticationState& authentication, bool isLoading, const RouteMatch& match,
                                const QStringList& openPaths = unauthenticatedPaths(),
                                const std::optional<EndedSession>& ended = std::nullopt);

} // namespace movra::router
