#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "core/repositories/lab_device/domain/lab_device_repository.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <iosfwd>
#include <memory>
#include <optional>

namespace movra {

// The lab devices of one box and the box itself.
struct LabDevicesState
{
    bool isLoading = true;
    FailurePtr failure;
    std::optional<QList<LabDeviceId>> labDeviceIds;
    std::optional<Box> box;

    bool operator==(const LabDevicesState& other) const
    {
        return isLoading == other.isLoading && sameFailure(failure, other.failure) &&
               labDeviceIds == other.labDeviceIds && box == other.box;
    }
};

// Reads which lab devices a box serves, then the box. A newer read supersedes an older one, so
// a late answer of an earlier read never overwrites a fresher state.
class LabDevicesCubit : public SafeEmit<Cubit<LabDevicesState>>
{
public:
    LabDevicesCubit(BoxSerialNumber serialNumber, std::shared_ptr<LabDeviceRepository> labDevices,
                    std::shared_ptr<BoxRepository> boxes, QObject* parent = nullptr);

    const BoxSerialNumber& serialNumber() const { return m_serialNumber; }

    // Re-reads the identifiers and the box; keeps the old values while loading.
    QCoro::Task<> fetch();

private:
    BoxSerialNumber m_serialNumber;
    std::shared_ptr<LabDeviceRepository> m_labDevices;
    std::shared_ptr<BoxRepository> m_boxes;
};

// One lab device as its card shows it.
struct LabDeviceState : KivoCubitBaseState
{
    LabDeviceState() { isLoading = true; }

    std::optional<LabDevice> labDevice;
    bool isDeleted = false;

    bool operator==(const LabDeviceState& other) const
    {
        return KivoCubitBaseState::operator==(other) && labDevice == other.labDevice && isDeleted == other.isDeleted;
    }
};

void PrintTo(const LabDeviceState& state, std::ostream* out);

// Reads one lab device and follows its change events. Once the device is known to be deleted
// the state stays deleted: later reads and events are ignored.
class LabDeviceCubit : public SafeEmit<Cubit<LabDeviceState>>
{
public:
    LabDeviceCubit(LabDeviceId id, std::shared_ptr<LabDeviceRepository> labDevices, QObject* parent = nullptr);

    const LabDeviceId& labDeviceId() const { return m_id; }

    // `changedBy` is given when a change event caused the read: then a device the backend no
    // longer knows counts as deleted instead of as a failure.
    QCoro::Task<> fetch(std::optional<ChangedBy> changedBy = std::nullopt);
    // A deletion marks the device deleted at once; any other change re-reads it.
    QCoro::Task<> refresh(ChangeEvent event);

private:
    QCoro::Task<> read(bool causedByChangeEvent);

    LabDeviceId m_id;
    std::shared_ptr<LabDeviceRepository> m_labDevices;
};

} // namespace movra
