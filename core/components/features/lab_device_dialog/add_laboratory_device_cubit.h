#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/features/lab_device_dialog/server_network_type.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/lab_device/domain/lab_device.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class LabDeviceRepository;

// What the lab-device dialog shows and edits. The connection values are those of every
// connection class; the form of the chosen class shows its own.
struct AddLaboratoryDeviceState : KivoCubitBaseState
{
    QList<LabDevice> labDevices; // the device types the box supports, sorted by type identifier
    bool isCompleted = false;
    std::optional<QString> selectedLabDeviceType;
    std::optional<LabDevice> editLabDevice;
    std::optional<QString> name;
    std::optional<int> comPort;
    std::optional<QString> ipAddress;
    std::optional<ServerNetworkType> serverNetworkType;
    std::optional<int> devicePort;
    std::optional<int> serverPort;
    std::optional<QString> http;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<quint32> id; // the directory device id
    std::optional<QString> resultsDirectory;
    std::optional<QString> serverDirectory;
    bool isDeleted = false;

    // Loading, nothing chosen.
    static AddLaboratoryDeviceState initial();

    // The first supported device type with the chosen identifier, or null.
    const LabDevice* selectedLabDevice() const;
    // Whether a value the user can edit differs from `other`.
    bool hasDataChanged(const AddLaboratoryDeviceState& other) const;

    // Everything but isCompleted.
    bool operator==(const AddLaboratoryDeviceState& other) const;
};

// Loads, edits, saves and deletes one lab device of a box.
class AddLaboratoryDeviceCubit : public KivoCubitBase<AddLaboratoryDeviceState>
{
public:
    AddLaboratoryDeviceCubit(std::shared_ptr<LabDeviceRepository> repository, BoxSerialNumber boxSerialNumber,
                             std::optional<LabDeviceId> labDeviceId, QObject* parent = nullptr);

    const std::optional<LabDeviceId>& labDeviceId() const { return m_labDeviceId; }

    // Reads the edited device (when there is one), then the device types of the box.
    QCoro::Task<> initialize();
    // Chooses a device type; every connection value is cleared.
    void setSelectedLabDevice(const QString& deviceTypeIdentifier);
    void setName(const QString& name);
    void setComPort(std::optional<int> comPort);
    void setIpAddress(const QString& ipAddress);
    void setDevicePort(std::optional<int> devicePort);
    void setServerPort(std::optional<int> serverPort);
    void setServerNetworkType(std::optional<ServerNetworkType> type);
    void setHttp(const QString& http);
    void setUsername(const QString& username);
    void setPassword(const QString& password);
    void setId(std::optional<quint32> id);
    void setResultsDirectory(const QString& directory);
    void setServerDirectory(const QString& directory);

    // Creates (isNew) or updates the device; with `reset` the dialog then starts empty.
    QCoro::Task<> save(bool isNew, bool reset = false);
    // True when the device was deleted.
    QCoro::Task<bool> deleteLabDevice(LabDeviceId id);
    // A deletion of the device by anyone marks it deleted; other changes leave the entries.
    void refresh(const ChangeEvent& event);
    // After an outage of the change stream its deletion may have gone unannounced: a device the
    // backend no longer knows is marked deleted; the entries stay as typed either way.
    QCoro::Task<> confirmStillStored();
    bool hasDataChanged() const { return state().hasDataChanged(m_initial); }

    // The device that save sends.
    LabDevice deviceToSave() const;

private:
    QCoro::Task<> readDevice(LoadRun run);
    template<class Change>
    void change(Change change)
    {
        AddLaboratoryDeviceState next = state();
        change(next);
        emitState(std::move(next));
    }

    std::shared_ptr<LabDeviceRepository> m_repository;
    BoxSerialNumber m_boxSerialNumber;
    std::optional<LabDeviceId> m_labDeviceId;
    AddLaboratoryDeviceState m_initial;
};

// A port or a device id typed as text: none unless the whole text is a whole number in range.
std::optional<int> parsePort(const QString& text);
std::optional<quint32> parseDirectoryDeviceId(const QString& text);

} // namespace movra
