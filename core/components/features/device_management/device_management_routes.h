#pragma once

#include "core/components/routes/route_arguments.h"

class QWidget;

namespace movra {

using RouteQuery = routes::Query;

// How the box management opens the dialogs that are routes of the application: the shell
// provides one instance (by type) whose pusher pushes a named route on the root navigator and
// completes with the route's result. The callers open each dialog through its own `push`, typed
// with the route's arguments.
class DeviceManagementRoutes
{
public:
    using NamedPush = routes::Pusher;

    explicit DeviceManagementRoutes(NamedPush push) : m_push(std::move(push)) {}

    // The instance provided at or above `context`; null when none is.
    static DeviceManagementRoutes* of(const QWidget* context);

    const NamedPush& pusher() const { return m_push; }

private:
    NamedPush m_push;
};

} // namespace movra
