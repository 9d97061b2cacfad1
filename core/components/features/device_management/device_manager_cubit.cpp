/*
 * Turns the results of the box use case into states of the device manager. init() reads through
 * load(), while updateBoxVersion() emits its own loading and final states. Both build the next
 * state from the current one, so a failed call leaves the list in place. activeBoxFor() is a free
 * function without state of its own.
 */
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
    // Copies in the coroutine frame, because the lambda below refers to them while the read runs.
    const BoxUseCase useCase = m_useCase;
    const TenantId tenantId = m_tenantId;
    // A newer read answers for the list.
    co_await load(
        std::nullopt, [&] { return useCase.readAll(tenantId); },
        [this](const Result<QList<Box>>& boxes) {
            DeviceManagerState next = state();
            next.isLoading = false;
            if (boxes.isSuccess()) {
                next.boxes = boxes.data();
            } else {
                next.failure = boxes.failure();
            }
            return next;
        });
}

// No load(): an action that shows only its failure, and as a load it would drop the answer of a
// read under way; its calls are awaited through guard().
QCoro::Task<> DeviceManagerCubit::updateBoxVersion(BoxSerialNumber boxSerialNumber)
{
    DeviceManagerState loading = state();
    loading.isLoading = true;
    emitState(std::move(loading));
    const BoxUseCase useCase = m_useCase;
    // A cancelled update leaves through the catch below, so nothing after the wait touches the
    // cubit.
    try {
        QCoro::Task<Result<BoxSerialNumber>> update =
            guard([&] { return useCase.updateBoxVersion(std::move(boxSerialNumber)); });
        const Result<BoxSerialNumber> result = co_await std::move(update);
        // Taken anew after the wait, since a read may have replaced the list meanwhile.
        DeviceManagerState next = state();
        next.isLoading = false;
        if (result.isFailure()) {
            next.failure = result.failure();
        }
        emitState(std::move(next));
    } catch (const OperationCancelled&) {
    }
}

std::optional<BoxSerialNumber> activeBoxFor(const QList<Box>& boxes, const std::optional<BoxSerialNumber>& active)
{
    if (boxes.isEmpty()) {
        return std::nullopt;
    }
    if (active) {
        // With boxes A, B, C and B active the answer is B; once the list is A, C it is A.
        for (const Box& box : boxes) {
            if (box.config.serialNumber == *active) {
                return box.config.serialNumber;
            }
        }
    }
    return boxes.first().config.serialNumber;
}

} // namespace movra
