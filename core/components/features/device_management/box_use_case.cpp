/*
 * Reads a tenant's boxes in two steps, first their serial numbers and then one read per number,
 * and hands update requests on to the repository.
 */
#include "core/components/features/device_management/box_use_case.h"

#include "tulm_api/result/concurrent_reads.h"

namespace movra {

BoxUseCase::BoxUseCase(std::shared_ptr<BoxRepository> boxes) : m_boxes(std::move(boxes)) {}

QCoro::Task<Result<QList<Box>>> BoxUseCase::readAll(TenantId tenantId) const
{
    using R = Result<QList<Box>>;
    // A copy: the read may outlive the use case.
    const auto repository = m_boxes;
    const Result<QList<BoxSerialNumber>> serialNumbers = co_await repository->readAll(std::move(tenantId));
    // Without the serial numbers there is nothing to read, so this failure becomes the whole
    // result.
    if (serialNumbers.isFailure()) {
        co_return R::failure(serialNumbers.failure());
    }
    QCoro::Task<R> boxes = readAllConcurrently<Box>(serialNumbers.data(), [repository](BoxSerialNumber serialNumber) {
        return repository->read(std::move(serialNumber));
    });
    co_return co_await std::move(boxes);
}

QCoro::Task<Result<BoxSerialNumber>> BoxUseCase::updateBoxVersion(BoxSerialNumber serialNumber) const
{
    // The copy keeps the repository alive until its own coroutine has answered.
    const auto repository = m_boxes;
    co_return co_await repository->updateBoxVersion(std::move(serialNumber));
}

} // namespace movra
