#include "core/components/features/device_management/lab_devices_cubit.h"

#include "tulm_api/failures/grpc_failure.h"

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

QCoro::Task<> LabDevicesCubit::fetch()
{
    const quint64 generation = ++m_generation;
    const auto labDevices = m_labDevices;
    const auto boxes = m_boxes;
    const BoxSerialNumber serialNumber = m_serialNumber;
    LabDevicesState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    try {
        const Result<QList<LabDeviceId>> ids =
            co_await guard([&] { return labDevices->readLabDeviceIds(serialNumber); });
        if (generation != m_generation) {
            co_return;
        }
        if (ids.isFailure()) {
            emitState(LabDevicesState{false, ids.failure(), std::nullopt, std::nullopt});
            co_return;
        }
        const Result<Box> box = co_await guard([&] { return boxes->read(serialNumber); });
        if (generation != m_generation) {
            co_return;
        }
        if (box.isFailure()) {
            emitState(LabDevicesState{false, box.failure(), std::nullopt, std::nullopt});
            co_return;
        }
        emitState(LabDevicesState{false, nullptr, ids.data(), box.data()});
    } catch (const OperationCancelled&) {
        // Closed meanwhile: the answer has no one to go to.
    }
}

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
        [this, causedByChangeEvent](const Result<LabDevice>& device) {
            LabDeviceState next = state();
            if (next.isDeleted) {
                return next;
            }
            next.isLoading = false;
            if (device.isFailure()) {
                const bool notFound = dynamic_cast<const GrpcEntityNotFoundFailure*>(device.failure().get()) != nullptr;
                if (notFound && causedByChangeEvent) {
                    next.isDeleted = true;
                } else {
                    next.failure = device.failure();
                }
            } else {
                next.labDevice = device.data();
                next.isDeleted = false;
                next.failure = nullptr;
            }
            return next;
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
    co_await read(true);
}

} // namespace movra
