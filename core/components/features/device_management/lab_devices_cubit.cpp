/*
 * Keeps the state for a box's list of lab devices and, separately, for each single device. The
 * list is read as one chain, identifiers first and then the box, and its outcome replaces the
 * whole state. A single device is read by its identifier and read again when a change event
 * arrives, until it is found deleted. That deleted mark is final, so it is checked before a read
 * starts and once more when the answer is turned into a state.
 */
#include "core/components/features/device_management/lab_devices_cubit.h"

#include <ostream>

namespace movra {

LabDevicesCubit::LabDevicesCubit(BoxSerialNumber serialNumber, std::shared_ptr<LabDeviceRepository> labDevices,
                                 std::shared_ptr<BoxRepository> boxes, QObject* parent)
    : SafeEmit<Cubit<LabDevicesState>>(LabDevicesState{}, parent)
    , m_serialNumber(std::move(serialNumber))
    , m_labDevices(std::move(labDevices))
    , m_boxes(std::move(boxes))
{
}

namespace {

struct LabDevicesRead
{
    QList<LabDeviceId> ids;
    Box box;
};

// One chain, so that the box's read, begun once the identifiers have answered, is the load's own.
QCoro::Task<Result<LabDevicesRead>> readLabDevices(std::shared_ptr<LabDeviceRepository> labDevices,
                                                   std::shared_ptr<BoxRepository> boxes, BoxSerialNumber serialNumber)
{
    const Result<QList<LabDeviceId>> ids = co_await labDevices->readLabDeviceIds(serialNumber);
    // Without identifiers the box isn't read at all. A failure in either step fails the whole
    // read, so identifiers never come back without their box.
    if (ids.isFailure()) {
        co_return Result<LabDevicesRead>::failure(ids.failure());
    }
    const Result<Box> box = co_await boxes->read(serialNumber);
    if (box.isFailure()) {
        co_return Result<LabDevicesRead>::failure(box.failure());
    }
    co_return Result<LabDevicesRead>::success(LabDevicesRead{ids.data(), box.data()});
}

} // namespace

QCoro::Task<> LabDevicesCubit::fetch()
{
    LabDevicesState loading = state();
    loading.isLoading = true;
    // The loading state still carries the previous identifiers, box and failure. The answer then
    // builds a new state from scratch: a failure leaves both values absent, and a success clears
    // the failure.
    co_await load(
        std::move(loading), [&] { return readLabDevices(m_labDevices, m_boxes, m_serialNumber); },
        [](const Result<LabDevicesRead>& read) {
            if (read.isFailure()) {
                return LabDevicesState{false, read.failure(), std::nullopt, std::nullopt};
            }
            return LabDevicesState{false, nullptr, read.data().ids, read.data().box};
        });
}

// An absent failure or device is written as "null", so a printed state always shows the same four
// fields.
void PrintTo(const LabDeviceState& state, std::ostream* out)
{
    *out << "LabDeviceState(isLoading: " << state.isLoading
         << ", failure: " << (state.failure ? state.failure->toString().toStdString() : std::string("null"))
         << ", labDevice: " << (state.labDevice ? state.labDevice->toString().toStdString() : std::string("null"))
         << ", isDeleted: " << state.isDeleted << ")";
}

LabDeviceCubit::LabDeviceCubit(LabDeviceId id, std::shared_ptr<LabDeviceRepository> labDevices, QObject* parent)
    : SafeEmit<Cubit<LabDeviceState>>(LabDeviceState{}, parent)
    , m_id(std::move(id))
    , m_labDevices(std::move(labDevices))
{
}

// Only the presence of changedBy matters here; its value isn't looked at.
QCoro::Task<> LabDeviceCubit::fetch(std::optional<ChangedBy> changedBy)
{
    return read(changedBy.has_value());
}

QCoro::Task<> LabDeviceCubit::read(bool causedByChangeEvent)
{
    if (state().isDeleted) {
        co_return;
    }
    const auto labDevices = m_labDevices;
    const LabDeviceId id = m_id;
    LabDeviceState loading = state();
    loading.isLoading = true;
    co_await load(
        std::move(loading), [&] { return labDevices->read(id); },
        [this](const Result<LabDevice>& device) {
            // Starts from the state at the time of the answer, not from the loading copy, so a
            // deletion that was marked while the read was running is kept.
            LabDeviceState next = state();
            if (next.isDeleted) {
                return next;
            }
            next.isLoading = false;
            // A failed read sets the failure but keeps the device read earlier, so its last known
            // data stays available.
            if (device.isFailure()) {
                next.failure = device.failure();
            } else {
                next.labDevice = device.data();
                next.failure = nullptr;
            }
            return next;
        },
        notFoundAfter(causedByChangeEvent),
        [this] {
            LabDeviceState deleted = state();
            deleted.isLoading = false;
            deleted.isDeleted = true;
            return deleted;
        });
}

QCoro::Task<> LabDeviceCubit::refresh(ChangeEvent event)
{
    if (state().isDeleted) {
        co_return;
    }
    if (event.changeType() == ChangeType::deleted) {
        supersedeLoad(); // a read still running must not bring the device back
        LabDeviceState deleted = state();
        deleted.isDeleted = true;
        deleted.isLoading = false;
        emitState(std::move(deleted));
        co_return;
    }
    // Passing true makes a device that is no longer found end up as deleted, just as an explicit
    // deletion event would.
    co_await read(true);
}

} // namespace movra
