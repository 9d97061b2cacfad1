#pragma once

#include "pelvora/router/route_table.h"

#include <QHash>
#include <QObject>
#include <QVariant>

#include <functional>

class QWidget;

namespace movra {

// The dialog element of each dialog route, by route name: each feature registers the builder of
// its dialog; the router shows a route without one as a pending dialog with its name.
class DialogRouteBuilders : public QObject
{
    Q_OBJECT

public:
    // Builds the dialog's element from the route's location and the navigation's attached object.
    using Builder = std::function<QWidget*(const router::RouteMatch& match, const QVariant& attached, QWidget* parent)>;

    using QObject::QObject;

    // False for a name that is not a dialog route. An empty builder takes the route's builder
    // away, so it shows as a pending dialog again.
    bool registerBuilder(const QString& routeName, Builder builder);
    // The registered builder, or an empty one.
    Builder builderFor(const QString& routeName) const { return m_builders.value(routeName); }

private:
    QHash<QString, Builder> m_builders;
};

} // namespace movra
