#include "pelvora/router/dialog_route_builders.h"

namespace movra {

bool DialogRouteBuilders::registerBuilder(const QString& routeName, Builder builder)
{
    const router::RouteDefinition* route = router::routeByName(routeName);
    if (route == nullptr || route->kind != router::RouteKind::dialog || !builder) {
        return false;
    }
    m_builders.insert(routeName, std::move(builder));
    return true;
}

} // namespace movra
