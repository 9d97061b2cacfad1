#include "core/components/features/device_management/device_management_routes.h"

#include "core/common/logging/log.h"
#include "core/bloc/provider_scope.h"

namespace movra {

const QString DeviceManagementRoutes::createBoxRoute = QStringLiteral("createBox");
const QString DeviceManagementRoutes::editBoxRoute = QStringLiteral("editBox");
const QString DeviceManagementRoutes::addLabDeviceRoute = QStringLiteral("AddLaboratoryDeviceDialog");

DeviceManagementRoutes::DeviceManagementRoutes(NamedPush push) : m_push(std::move(push)) {}

DeviceManagementRoutes* DeviceManagementRoutes::of(const QWidget* context)
{
    return findProvided<DeviceManagementRoutes>(context);
}

RouteQuery DeviceManagementRoutes::createBoxQuery(const TenantId& tenantId)
{
    return {{QStringLiteral("tenantId"), tenantId.value()}};
}

RouteQuery DeviceManagementRoutes::editBoxQuery(const TenantId& tenantId, const BoxSerialNumber& serialNumber)
{
    return {{QStringLiteral("tenantId"), tenantId.value()}, {QStringLiteral("boxSerialNumber"), serialNumber.value()}};
}

RouteQuery DeviceManagementRoutes::addLabDeviceQuery(const BoxSerialNumber& serialNumber, const QString& boxVersion,
                                                     bool isUpdatePossible,
                                                     const std::optional<LabDeviceId>& labDeviceId)
{
    RouteQuery query{{QStringLiteral("boxSerialNumber"), serialNumber.value()},
                     {QStringLiteral("boxVersion"), boxVersion}};
    if (labDeviceId && !labDeviceId->value().isEmpty()) {
        query.append({QStringLiteral("labDeviceId"), labDeviceId->value()});
    }
    query.append(
        {QStringLiteral("isUpdatePossible"), isUpdatePossible ? QStringLiteral("true") : QStringLiteral("false")});
    return query;
}

QCoro::Task<> DeviceManagementRoutes::pushCreateBox(TenantId tenantId) const
{
    return push(createBoxRoute, createBoxQuery(tenantId));
}

QCoro::Task<> DeviceManagementRoutes::pushEditBox(TenantId tenantId, BoxSerialNumber serialNumber) const
{
    return push(editBoxRoute, editBoxQuery(tenantId, serialNumber));
}

QCoro::Task<> DeviceManagementRoutes::pushAddLabDevice(BoxSerialNumber serialNumber, QString boxVersion,
                                                       bool isUpdatePossible,
                                                       std::optional<LabDeviceId> labDeviceId) const
{
    return push(addLabDeviceRoute, addLabDeviceQuery(serialNumber, boxVersion, isUpdatePossible, labDeviceId));
}

QCoro::Task<> DeviceManagementRoutes::push(QString name, RouteQuery query) const
{
    // A copy: the dialog may outlive whoever asked for it.
    const NamedPush pushRoute = m_push;
    if (!pushRoute) {
        logWarning(QStringLiteral("No route push for ") + name, QStringLiteral("DeviceManagementRoutes"));
        co_return;
    }
    co_await pushRoute(name, query);
}

} // namespace movra
