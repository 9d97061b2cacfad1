#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/features/device_management/box_use_case.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// The practice's boxes as the device manager shows them. Once read, the list stays: later
// reads and updates replace it only when they succeed.
struct DeviceManagerState : KivoCubitBaseState
{
    std::optional<QList<Box>> boxes;

    static DeviceManagerState initial()
    {
        DeviceManagerState state;
        state.isLoading = true;
        return state;
    }

    bool operator==(const DeviceManagerState& other) const = default;
};

class DeviceManagerCubit : public KivoCubitBase<DeviceManagerState>
{
public:
    DeviceManagerCubit(BoxUseCase useCase, TenantId tenantId, QObject* parent = nullptr);

    // Reads every box of the tenant. Only the first state is marked loading; a newer read
    // supersedes an older one still running.
    QCoro::Task<> init();
    // Asks the backend to update the box's software; its new state comes with the change stream.
    QCoro::Task<> updateBoxVersion(BoxSerialNumber boxSerialNumber);

private:
    BoxUseCase m_useCase;
    TenantId m_tenantId;
};

// The box that stays active for a new list: none for an empty list; the one with the active
// serial number while it is in the list; else the first.
std::optional<BoxSerialNumber> activeBoxFor(const QList<Box>& boxes, const std::optional<BoxSerialNumber>& active);

} // namespace movra
