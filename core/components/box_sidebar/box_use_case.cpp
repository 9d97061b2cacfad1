/*
 * Reads a tenant's boxes by fetching the serial numbers and then running one read per number
 * concurrently. The reads share one BoxReads through a shared_ptr, and readAll returns either the
 * complete list or a single failure.
 */
#include "core/components/box_sidebar/box_use_case.h"

#include <optional>
#include <vector>

namespace movra {

namespace {

// One slot per serial number, at the same index, so the result keeps the repository's order
// whatever order the reads finish in.
struct BoxReads
{
    std::vector<std::optional<Box>> boxes;
    FailurePtr firstFailure;
};

QCoro::Task<> readOne(std::shared_ptr<BoxRepository> repository, BoxSerialNumber serialNumber,
                      std::shared_ptr<BoxReads> reads, std::size_t index)
{
    const Result<Box> box = co_await repository->read(std::move(serialNumber));
    if (box.isFailure()) {
        // The first failure to arrive wins, not the first in the list; later ones are discarded.
        if (!reads->firstFailure) {
            reads->firstFailure = box.failure();
        }
    } else {
        reads->boxes[index] = box.data();
    }
}

} // namespace

BoxUseCase::BoxUseCase(std::shared_ptr<BoxRepository> boxes)
    : m_boxes(std::move(boxes))
{
}

QCoro::Task<Result<QList<Box>>> BoxUseCase::readAll(TenantId tenantId) const
{
    using R = Result<QList<Box>>;
    // A copy: the read may outlive the use case.
    const auto repository = m_boxes;
    const Result<QList<BoxSerialNumber>> serialNumbers = co_await repository->readAll(std::move(tenantId));
    if (serialNumbers.isFailure()) {
        co_return R::failure(serialNumbers.failure());
    }
    auto reads = std::make_shared<BoxReads>();
    reads->boxes.resize(static_cast<std::size_t>(serialNumbers.data().size()));
    // Every read starts before any is awaited; awaiting them in turn waits for all.
    std::vector<QCoro::Task<>> running;
    running.reserve(reads->boxes.size());
    for (qsizetype i = 0; i < serialNumbers.data().size(); ++i) {
        running.push_back(readOne(repository, serialNumbers.data()[i], reads, static_cast<std::size_t>(i)));
    }
    for (auto& task : running) {
        co_await std::move(task);
    }
    // One failed read fails the whole call, even if other boxes arrived. Without serial numbers
    // the loops do nothing and an empty list succeeds.
    if (reads->firstFailure) {
        co_return R::failure(reads->firstFailure);
    }
    QList<Box> boxes;
    boxes.reserve(static_cast<qsizetype>(reads->boxes.size()));
    for (auto& box : reads->boxes) {
        // Each slot is filled here: a read either set its slot or recorded a failure, which
        // returned above.
        boxes.push_back(std::move(*box));
    }
    co_return R::success(std::move(boxes));
}

QCoro::Task<Result<BoxSerialNumber>> BoxUseCase::updateBoxVersion(BoxSerialNumber serialNumber) const
{
    const auto repository = m_boxes;
    co_return co_await repository->updateBoxVersion(std::move(serialNumber));
}

} // namespace movra
