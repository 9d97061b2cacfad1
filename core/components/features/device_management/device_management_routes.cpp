/*
 * Finds the provided routes object by its type, so callers need only a widget.
 */
#include "core/components/features/device_management/device_management_routes.h"

#include "core/bloc/provider_scope.h"

namespace movra {

DeviceManagementRoutes* DeviceManagementRoutes::of(const QWidget* context)
{
    return findProvided<DeviceManagementRoutes>(context);
}

} // namespace movra
