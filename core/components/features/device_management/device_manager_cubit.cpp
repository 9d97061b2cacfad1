#include "core/components/features/device_management/device_manager_cubit.h"

namespace movra {

DeviceManagerCubit::DeviceManagerCubit(BoxUseCase useCase, TenantId tenantId, QObject* parent)
    : KivoCubitBase<DeviceManagerState>(DeviceManagerState::initial(), parent)
    , m_useCase(std::move(useCase))
    , m_tenantId(std::move(tenantId))
{
}

QCoro::Task<> DeviceManagerCubit::init()
{
    const quint64 generation = ++m_readGeneration;
    const BoxUseCase useCase = m_useCase;
    const TenantId tenantId = m_tenantId;
    try {
        QCoro::Task<Result<QList<Box>>> read = guard([&] { return useCase.readAll(tenantId); });
        const Result<QList<Box>> boxes = co_await std::move(read);
        if (generation != m_readGeneration) {
            co_return; // a newer read answers for the list
        }
        DeviceManagerState next = state();
        next.isLoading = false;
        if (boxes.isSuccess()) {
            next.boxes = boxes.data();
        } else {
            next.failure = boxes.failure();
        }
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> DeviceManagerCubit::updateBoxVersion(BoxSerialNumber boxSerialNumber)
{
    DeviceManagerState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    const BoxUseCase useCase = m_useCase;
    try {
        QCoro::Task<Result<BoxSerialNumber>> update =
            guard([&] { return useCase.updateBoxVersion(std::move(boxSerialNumber)); });
        const Result<BoxSerialNumber> result = co_await std::move(update);
        DeviceManagerState next = state();
        next.isLoading = false;
        if (result.isFailure()) {
            next.failure = result.failure();
        }
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

QCoro::Task<> DeviceManagerCubit::resetFailure()
{
    DeviceManagerState next = state();
    next.failure = nullptr;
    emitState(std::move(next));
    co_return;
}

std::optional<BoxSerialNumber> activeBoxFor(const QList<Box>& boxes, const std::optional<BoxSerialNumber>& active)
{
    if (boxes.isEmpty()) {
        return std::nullopt;
    }
    if (active) {
        for (const Box& box : boxes) {
            if (box.config.serialNumber == *active) {
                return box.config.serialNumber;
            }
        }
    }
    return boxes.first().config.serialNumber;
}

} // namespace movra
