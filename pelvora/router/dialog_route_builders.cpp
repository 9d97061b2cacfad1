/*
 * Checks each name against the route table before storing its builder, so an unknown or non-dialog
 * name changes nothing; registering a name again replaces its builder.
 */
#include "pelvora/router/dialog_route_builders.h"

namespace movra {

bool DialogRouteBuilders::registerBuilder(const QString& routeName, Builder builder)
{
    const router::RouteDefinition* route = router::routeByName(routeName);
    if (route == nullptr || route->kind != router::RouteKind::dialog) {
        return false;
    }
    if (!builder) {
        m_builders.remove(routeName);
        return true;
    }
    m_builders.insert(routeName, std::move(builder));
    return true;
}

} // namespace movra
