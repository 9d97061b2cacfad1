#pragma once

#include "core/repositories/box/domain/box_repository.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace movra {

// The boxes of a practice with their status and configuration, and the request to update a
// box's software. Holds nothing but its repository; every operation completes with a Result.
class BoxUseCase
{
public:
    explicit BoxUseCase(std::shared_ptr<BoxRepository> boxes);

    // Every box of the tenant in the order the backend lists them. The box reads run
    // together; the result is never partial: when reads fail, the failure that came first in
    // time is returned once every read has finished.
    QCoro::Task<Result<QList<Box>>> readAll(TenantId tenantId) const;
    // The serial number the backend answers, or its failure unchanged.
    QCoro::Task<Result<BoxSerialNumber>> updateBoxVersion(BoxSerialNumber serialNumber) const;

private:
    std::shared_ptr<BoxRepository> m_boxes;
};

} // namespace movra
