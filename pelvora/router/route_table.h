#pragma once

#include "core/components/routes/route_arguments.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace movra::router {

// Where a route is shown: a top-level page, the signed-in area's shell, a page inside that
// shell, or a modal dialog on the root navigator.
enum class RouteKind { topLevel, shell, shellPage, dialog };

// One route of the application as plain data.
struct RouteDefinition
{
    QString path; // the full pattern, path parameters as ":name"
    QString name; // empty for the shell
    RouteKind kind = RouteKind::topLevel;
    // Page shown at once, without a transition animation.
    bool withoutTransition = false;
};

// Every route of the application, in the order the router lists them: top-level pages, the
// shell with the signed-in pages, then the dialogs.
const QList<RouteDefinition>& quarroRoutes();
const RouteDefinition* routeByName(const QString& name);

// The route that a location leads to, with what it carries (its path parameters and query,
// which each route's typed arguments read back).
struct RouteMatch : routes::RouteValues
{
    const RouteDefinition* route = nullptr;
    QUrl uri;                // the whole location
    QString matchedLocation; // its path
    QString fullPath;        // the matched route's pattern
};

// Nothing for a location that matches no route.
std::optional<RouteMatch> matchLocation(const QString& location);

// The location of a named route: path parameters filled in, query values percent-encoded.
// Nothing for an unknown name or a missing path parameter.
std::optional<QString> locationOf(const QString& name, const QMap<QString, QString>& pathParameters = {},
                                  const QList<QPair<QString, QString>>& query = {});

// Two locations name the same place: same path, same decoded query items in the same order.
bool sameLocation(const QString& a, const QString& b);

// Route names and paths used by the shell itself.
namespace names {
inline const QString loadingPage = QStringLiteral("loadingPage");
inline const QString authenticationPage = QStringLiteral("authenticationPage");
inline const QString recoveryMode = QStringLiteral("recoveryMode");
inline const QString emptyPage = QStringLiteral("emptyPage");
inline const QString developerPage = QStringLiteral("developerPage");
inline const QString customersListPage = QStringLiteral("customersListPage");
inline const QString customerDetailsPage = QStringLiteral("customerDetailsPage");
inline const QString patientManagerList = QStringLiteral("patientManagerList");
inline const QString medicalCaseDetailsPage = QStringLiteral("medicalCaseDetailsPage");
inline const QString deviceManagerPage = QStringLiteral("deviceManagerPage");
inline const QString testGuidePage = QStringLiteral("testGuidePage");
inline const QString userManagerPage = QStringLiteral("userManagerPage");
} // namespace names

inline const QString kInitialLocation = QStringLiteral("/patient_manager");

} // namespace movra::router
