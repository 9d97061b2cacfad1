#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace movra {

using RouteQuery = QList<QPair<QString, QString>>;

// Opens the dialogs of the box management that are routes of the application: the shell
// provides one instance (by type) whose push function pushes a named route on the root
// navigator and completes with the route's result. The routes' names and parameters live
// here, so the callers never spell them out.
class DeviceManagementRoutes
{
public:
    using NamedPush = std::function<QCoro::Task<QVariant>(const QString& name, const RouteQuery& query)>;

    static const QString createBoxRoute;
    static const QString editBoxRoute;
    static const QString addLabDeviceRoute;

    explicit DeviceManagementRoutes(NamedPush push);

    // The instance provided at or above `context`; null when none is.
    static DeviceManagementRoutes* of(const QWidget* context);

    static RouteQuery createBoxQuery(const TenantId& tenantId);
    static RouteQuery editBoxQuery(const TenantId& tenantId, const BoxSerialNumber& serialNumber);
    // "labDeviceId" only for an existing device; "isUpdatePossible" as "true" or "false".
    static RouteQuery addLabDeviceQuery(const BoxSerialNumber& serialNumber, const QString& boxVersion,
                                        bool isUpdatePossible, const std::optional<LabDeviceId>& labDeviceId);

    // Each completes when its dialog closes; the dialogs' results are not used (changes reach
    // the pages through the change stream).
    QCoro::Task<> pushCreateBox(TenantId tenantId) const;
    QCoro::Task<> pushEditBox(TenantId tenantId, BoxSerialNumber serialNumber) const;
    QCoro::Task<> pushAddLabDevice(BoxSerialNumber serialNumber, QString boxVersion, bool isUpdatePossible,
                                   std::optional<LabDeviceId> labDeviceId = std::nullopt) const;

private:
    QCoro::Task<> push(QString name, RouteQuery query) const;

    NamedPush m_push;
};

} // namespace movra
