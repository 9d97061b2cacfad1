#pragma once

#include <QWidget>

#include "core/components/change_stream/change_stream_state.h"
#include "core/components/features/device_management/lab_devices_cubit.h"
#include "core/design/alerts/movra_alert.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

namespace movra {

// Lab devices may be added and edited only while their box is usable.
bool isBoxUsable(BoxMode mode);

// What an alert about a box's lab devices says, and how.
struct LabDevicesAlertContent
{
    AlertStyle style = AlertStyle::info;
    QString text;
    bool operator==(const LabDevicesAlertContent&) const = default;
};

// The alert in place of the grid of a box without lab devices.
LabDevicesAlertContent noLabDevicesAlertContent(const Box& box);
// The alert above the grid: only for a box that is not usable.
std::optional<LabDevicesAlertContent> labDevicesAlertContent(const Box& box);

// What the lab-device screens need from above them: the repositories, the change stream they
// follow (may be null: then nothing is re-read).
struct LabDevicesDependencies
{
    std::shared_ptr<LabDeviceRepository> labDevices;
    std::shared_ptr<BoxRepository> boxes;
    StateHolder<ChangeStreamState>* changeStream = nullptr;

    // From what is provided at or above `context` (the repositories and the ChangeStreamBloc).
    static LabDevicesDependencies fromProvided(const QWidget* context);
    bool isComplete() const { return labDevices && boxes; }
};

// The card of one lab device: reads it, follows its change events while it exists and opens
// the edit dialog while the box is usable.
class LabDeviceView : public QWidget
{
    Q_OBJECT
public:
    LabDeviceView(LabDeviceCubit* cubit, Box box, StateHolder<ChangeStreamState>* changeStream,
                  QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    void rebuild(const LabDeviceState& state);
    void follow(StateHolder<ChangeStreamState>* changeStream);
    void openEditDialog();

    LabDeviceCubit* m_cubit;
    Box m_box;
    QWidget* m_content = nullptr;
    std::optional<SubscriptionId> m_changeSubscription;
    QPointer<StateHolder<ChangeStreamState>> m_changeStream;
};

// Owns the state holder of one card and starts its read.
class DashboardLabDevice : public QWidget
{
    Q_OBJECT
public:
    DashboardLabDevice(LabDeviceId id, Box box, const LabDevicesDependencies& dependencies, QWidget* parent = nullptr);
    ~DashboardLabDevice() override;

    LabDeviceCubit* cubit() const { return m_cubit; }
    LabDeviceView* view() const { return m_view; }

private:
    LabDeviceCubit* m_cubit;
    LabDeviceView* m_view;
};

// The tab content once the identifiers and the box are read.
class LabDevicesLoadedView : public QWidget
{
    Q_OBJECT
public:
    LabDevicesLoadedView(const QList<LabDeviceId>& ids, const Box& box, const LabDevicesDependencies& dependencies,
                         QWidget* parent = nullptr);

    QList<DashboardLabDevice*> cards() const { return m_cards; }

private:
    QList<DashboardLabDevice*> m_cards;
};

// Rebuilds from the page's state holder and re-reads on every change event of any box.
class LabDevicesView : public QWidget
{
    Q_OBJECT
public:
    LabDevicesView(LabDevicesCubit* cubit, LabDevicesDependencies dependencies, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

private:
    void rebuild(const LabDevicesState& state);

    LabDevicesCubit* m_cubit;
    LabDevicesDependencies m_dependencies;
    QWidget* m_content = nullptr;
    std::optional<QList<LabDeviceId>> m_shownIds;
    std::optional<Box> m_shownBox;
};

// The "Lab devices" tab of the selected box. Replace it (not update it) when another box is
// selected: its state holder belongs to one box.
class LabDevicesPage : public QWidget
{
    Q_OBJECT
public:
    LabDevicesPage(BoxSerialNumber serialNumber, LabDevicesDependencies dependencies, QWidget* parent = nullptr);
    ~LabDevicesPage() override;

    LabDevicesCubit* cubit() const { return m_cubit; }
    LabDevicesView* view() const { return m_view; }

private:
    LabDevicesCubit* m_cubit;
    LabDevicesView* m_view;
};

} // namespace movra
