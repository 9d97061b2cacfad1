/*
 * Holds the fixed list of routes and translates between locations and routes in both directions.
 * matchLocation() splits a path into segments and compares them with each route's pattern, where a
 * segment starting with ":" is a parameter; locationOf() fills such a pattern from a name and
 * values. The list is built once and handed out by reference, so the route pointers in matches
 * stay valid for the rest of the run.
 */
#include "pelvora/router/route_table.h"

#include <QStringList>

namespace movra::router {

namespace {

RouteDefinition top(const char* path, const char* name, bool withoutTransition)
{
    return {QString::fromLatin1(path), QString::fromLatin1(name), RouteKind::topLevel, withoutTransition};
}
RouteDefinition inShell(const char* path, const char* name)
{
    return {QString::fromLatin1(path), QString::fromLatin1(name), RouteKind::shellPage, true};
}
RouteDefinition dialog(const char* path, const char* name)
{
    return {QString::fromLatin1(path), QString::fromLatin1(name), RouteKind::dialog, false};
}

// Matching and lookup by name both take the first entry that fits, so paths and names must differ.
// The entry without path and name is the shell itself, found by neither.
QList<RouteDefinition> buildRoutes()
{
    return {
        top("/", "loadingPage", false),
        top("/login", "authenticationPage", true),
        top("/recoveryMode", "recoveryMode", true),
        {QString(), QString(), RouteKind::shell, false},
        inShell("/home", "emptyPage"),
        inShell("/developer", "developerPage"),
        inShell("/customers", "customersListPage"),
        inShell("/customers/details/:patientOwnerId", "customerDetailsPage"),
        inShell("/patient_manager", "patientManagerList"),
        inShell("/patient_manager/details/:medicalCaseId", "medicalCaseDetailsPage"),
        inShell("/device_manager", "deviceManagerPage"),
        inShell("/test_guide", "testGuidePage"),
        inShell("/user_manager", "userManagerPage"),
        dialog("/editAnimal", "editAnimal"),
        dialog("/imageUpload", "imageUpload"),
        dialog("/editCustomer", "editCustomer"),
        dialog("/createEditMedicalCase", "createEditMedicalCase"),
        dialog("/labResultConnect", "labResultConnect"),
        dialog("/medicalTreatment", "medicalTreatmentDialogPage"),
        dialog("/patientHistory", "patientHistory"),
        dialog("/createLabProfile", "createLabProfile"),
        dialog("/createExternalLabProfile", "createExternalLabProfile"),
        dialog("/externalLabNextSteps", "externalLabNextSteps"),
        dialog("/createBox", "createBox"),
        dialog("/editBox", "editBox"),
        dialog("/addLabDevice", "AddLaboratoryDeviceDialog"),
        dialog("/editTenant", "editTenant"),
        dialog("/editUser", "editUser"),
        dialog("/inviteTeamMember", "inviteTeamMember"),
        dialog("/labOrderInfo", "labOrderInfo"),
        dialog("/resetPassword", "resetPassword"),
        dialog("/labResultEmailDispatch", "labResultEmailDispatch"),
    };
}

// Empty parts are dropped, so "/customers/" equals "/customers" and "/" has no segments.
QStringList segments(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

const QList<RouteDefinition>& quarroRoutes()
{
    static const QList<RouteDefinition> routes = buildRoutes();
    return routes;
}

const RouteDefinition* routeByName(const QString& name)
{
    // The shell's name is empty, so an empty name would otherwise find it.
    if (name.isEmpty()) {
        return nullptr;
    }
    for (const RouteDefinition& route : quarroRoutes()) {
        if (route.name == name) {
            return &route;
        }
    }
    return nullptr;
}

std::optional<RouteMatch> matchLocation(const QString& location)
{
    const QUrl uri(location, QUrl::TolerantMode);
    // Only locations inside the application match; "//home" is refused because "home" is parsed as
    // a host.
    if (!uri.isValid() || !uri.scheme().isEmpty() || !uri.host().isEmpty()) {
        return std::nullopt;
    }
    const QString path = uri.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QStringList given = segments(path);
    for (const RouteDefinition& route : quarroRoutes()) {
        // The shell's empty path has no segments, just as "/" has, and must not match in its
        // place.
        if (route.kind == RouteKind::shell) {
            continue;
        }
        const QStringList pattern = segments(route.path);
        if (pattern.size() != given.size()) {
            continue;
        }
        QMap<QString, QString> parameters;
        bool matches = true;
        // For "/customers/details/42" the first two segments must be equal, case included, and the
        // third is stored as patientOwnerId = "42". The first difference ends the loop.
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                parameters.insert(pattern[i].mid(1), given[i]);
            } else {
                matches = pattern[i] == given[i];
            }
        }
        if (!matches) {
            continue;
        }
        // matchedLocation holds the path with its values, "/customers/details/42", and fullPath
        // the pattern, "/customers/details/:patientOwnerId"; the query is in neither.
        RouteMatch match;
        match.route = &route;
        match.uri = uri;
        match.matchedLocation = path;
        match.fullPath = route.path;
        match.pathParameters = parameters;
        match.query = QUrlQuery(uri);
        return match;
    }
    return std::nullopt;
}

std::optional<QString> locationOf(const QString& name, const QMap<QString, QString>& pathParameters,
                                  const QList<QPair<QString, QString>>& query)
{
    const RouteDefinition* route = routeByName(name);
    if (route == nullptr) {
        return std::nullopt;
    }
    QStringList parts;
    for (const QString& segment : segments(route->path)) {
        if (segment.startsWith(QLatin1Char(':'))) {
            const auto value = pathParameters.constFind(segment.mid(1));
            // A missing parameter gives no location, since a dropped segment would change the
            // path's shape; surplus parameters are ignored.
            if (value == pathParameters.constEnd()) {
                return std::nullopt;
            }
            parts.append(QString::fromLatin1(QUrl::toPercentEncoding(*value)));
        } else {
            parts.append(segment);
        }
    }
    QString location = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (!query.isEmpty()) {
        QStringList items;
        // Encoding "&" and "=" keeps a value from splitting into further items, so "a&b" becomes
        // "a%26b"; "/" in a value is left as it is.
        for (const auto& [key, value] : query) {
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                         QString::fromLatin1(QUrl::toPercentEncoding(value, "/")));
        }
        location += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    return location;
}

bool sameLocation(const QString& a, const QString& b)
{
    const QUrl left(a, QUrl::TolerantMode);
    const QUrl right(b, QUrl::TolerantMode);
    // Decoded paths and query items are compared, so "/login?" equals "/login", and "%2F" equals
    // "/" in a query value. Items must come in the same order. The router relies on this to
    // recognise a redirect that leads back to where it stands.
    return left.path(QUrl::FullyDecoded) == right.path(QUrl::FullyDecoded) &&
           QUrlQuery(left).queryItems(QUrl::FullyDecoded) == QUrlQuery(right).queryItems(QUrl::FullyDecoded);
}

} // namespace movra::router
