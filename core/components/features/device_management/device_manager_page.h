#pragma once

#include <QWidget>

#include "core/components/features/device_management/box_sidebar.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/components/features/device_management/device_management_routes.h"
#include "core/components/features/device_management/device_manager_cubit.h"
#include "core/components/features/device_management/lab_devices_page.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace movra {

class BoxSidebarSection;
class MovraMasterDetailLayout;

// What the device manager takes from outside: the signed-in tenant (empty when none) and
// the push of the box dialogs' routes (provided to the box list and the lab-device cards).
struct DeviceManagerActions
{
    std::function<TenantId()> tenantId;
    DeviceManagementRoutes::NamedPush pushRoute;
};

// The slim summary of the active box above the tabs on small displays.
class BoxDetailsCollapsedHeader : public QWidget
{
    Q_OBJECT
public:
    explicit BoxDetailsCollapsedHeader(const std::optional<Box>& box, QWidget* parent = nullptr);
    AvatarStyle avatarStyle() const { return m_style; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

private:
    AvatarStyle m_style;
    QString m_title;
    QString m_subtitle;
};

// A failed first read: the failure's text with a reload.
class DeviceManagerErrorView : public QWidget
{
    Q_OBJECT
public:
    DeviceManagerErrorView(const FailurePtr& failure, std::function<void()> onRetry, QWidget* parent = nullptr);
};

// The boxes in the master column and the lab devices of the active box as the detail tab.
class DeviceManagerLoaded : public QWidget
{
    Q_OBJECT
public:
    DeviceManagerLoaded(QList<Box> boxes, TenantId tenantId, BoxSerialCallback onUpdateBoxVersion,
                        LabDevicesDependencies labDevices, QWidget* parent = nullptr);

    // A new list: the active box stays while it is listed, else the first becomes active.
    void setBoxes(const QList<Box>& boxes);
    void select(const BoxSerialNumber& serialNumber);

    const std::optional<BoxSerialNumber>& activeSerialNumber() const { return m_active; }
    BoxSidebarSection* sidebarSection() const { return m_section; }
    BoxDetailsCollapsedHeader* collapsedHeader() const { return m_header; }
    // The lab devices of the active box, or null while the information alert is shown.
    LabDevicesPage* labDevicesPage() const { return m_labDevices; }
    MovraMasterDetailLayout* layoutWidget() const { return m_layout; }

private:
    void rebuildMaster();
    void rebuildDetail();

    QList<Box> m_boxes;
    TenantId m_tenantId;
    BoxSerialCallback m_onUpdateBoxVersion;
    LabDevicesDependencies m_dependencies;
    std::optional<BoxSerialNumber> m_active;
    MovraMasterDetailLayout* m_layout = nullptr;
    QWidget* m_sidebarHost = nullptr;
    QWidget* m_masterHost = nullptr;
    QWidget* m_headerHost = nullptr;
    QWidget* m_tabHost = nullptr;
    BoxSidebarSection* m_section = nullptr;
    BoxDetailsCollapsedHeader* m_header = nullptr;
    LabDevicesPage* m_labDevices = nullptr;
    QWidget* m_noBoxes = nullptr;
    std::optional<BoxSerialNumber> m_detailSerial;
};

// Rebuilds from the state and reads all boxes again on every change event of a box.
class DeviceManagerView : public QWidget
{
    Q_OBJECT
public:
    DeviceManagerView(DeviceManagerCubit* cubit, TenantId tenantId, LabDevicesDependencies labDevices,
                      QWidget* parent = nullptr);

    DeviceManagerLoaded* loaded() const { return m_loaded; }
    QWidget* content() const { return m_content; }

private:
    void rebuild(const DeviceManagerState& state);

    QPointer<DeviceManagerCubit> m_cubit;
    TenantId m_tenantId;
    LabDevicesDependencies m_labDevices;
    QWidget* m_content = nullptr;
    DeviceManagerLoaded* m_loaded = nullptr;
};

// The page of "/device_manager": owns its state holder and starts the read at once.
class DeviceManagerPage : public QWidget
{
    Q_OBJECT
public:
    // Without a repository or change stream in `labDevices`, those provided above `parent` are used.
    DeviceManagerPage(DeviceManagerActions actions, LabDevicesDependencies labDevices = {}, QWidget* parent = nullptr);
    ~DeviceManagerPage() override;

    DeviceManagerCubit* cubit() const { return m_cubit; }
    DeviceManagerView* view() const { return m_view; }

private:
    DeviceManagerCubit* m_cubit = nullptr;
    DeviceManagerView* m_view = nullptr;
};

} // namespace movra
