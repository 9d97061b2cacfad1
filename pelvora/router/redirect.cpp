/*
 * Decides where a navigation must go instead, from the session, the loading state and the page
 * asked for. The wanted page travels in the "redirect" parameter: to the loading page, from there
 * to sign-in, and after sign-in it can become the answer. The checks run in order, loading first,
 * then open paths, then the session, and the first that applies wins.
 */
#include "pelvora/router/redirect.h"

#include <QUrl>

namespace movra::router {

namespace {

const QString kRedirectKey = QStringLiteral("redirect");

// The fallback when the carried target cannot be trusted.
QString defaultTarget()
{
    return kInitialLocation + QLatin1Char('?');
}

} // namespace

const QStringList& unauthenticatedPaths()
{
    static const QStringList paths{QStringLiteral("/recoveryMode")};
    return paths;
}

bool isSafeTarget(const QString& target)
{
    // A second slash would make what follows a host name, and a backslash can be read as a slash.
    if (!target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1String("//")) ||
        target.startsWith(QLatin1String("/\\"))) {
        return false;
    }
    for (const QChar c : target) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

QString encodeTarget(const QString& target)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(target, "/"));
}

std::optional<QString> redirect(const AuthenticationState& authentication, bool isLoading, const RouteMatch& match,
                                const QStringList& openPaths, const std::optional<EndedSession>& ended)
{
    const std::optional<QString> carried = match.queryValue(kRedirectKey);
    QString target;
    if (carried) {
        target = isSafeTarget(*carried) ? *carried : defaultTarget();
    } else {
        // Without a query the "?" still stands at the end ("/home?"); sameLocation() treats both
        // forms as equal.
        target = match.matchedLocation + QLatin1Char('?') + match.uri.query(QUrl::FullyEncoded);
    }

    const auto* authorized = std::get_if<AuthorizedState>(&authentication);
    const bool signedIn = authorized != nullptr;
    const auto* signedOut = std::get_if<UnauthorizedState>(&authentication);
    const bool signedOutByUser = signedOut != nullptr && signedOut->isLoggedOut;
    const bool onSignInPage = match.fullPath.contains(QLatin1String("/login"));
    const bool onOpenPath = openPaths.contains(match.fullPath);

    // On the loading page the carried target is wrapped into the same location again,
    // "/?redirect=/home%3F" for "/home", so the router sees it as settled.
    if (isLoading) {
        return QStringLiteral("/?redirect=") + encodeTarget(target);
    }
    if (onOpenPath && !onSignInPage) {
        return std::nullopt;
    }
    // After a sign-out by the user the page is dropped, so the next sign-in leads to the initial
    // location.
    if (!signedIn && !onSignInPage) {
        if (signedOutByUser) {
            return QStringLiteral("/login?");
        }
        return QStringLiteral("/login?redirect=") + encodeTarget(target);
    }
    if (signedIn && onSignInPage) {
        // Another user (or one the session cannot name) starts afresh, not on the page where the
        // previous session ended. The loading page is no destination after sign-in.
        const bool sameUser = !ended || (ended->userId && authorized->userId == ended->userId);
        // Without an ended session sameUser holds, so a first sign-in follows its carried page.
        if (sameUser && carried && !carried->isEmpty() && isSafeTarget(*carried) &&
            QUrl(*carried, QUrl::TolerantMode).path() != QLatin1String("/")) {
            return *carried;
        }
        return kInitialLocation;
    }
    return std::nullopt;
}

} // namespace movra::router
