#pragma once

#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "tulm_api/result/result.h"

#include <qcoro/qcorotask.h>

namespace movra {

// The customers of the practice: read one (through the cache), create, change, page through
// their identifiers and find the page that holds one.
class PatientOwnerRepository
{
public:
    virtual ~PatientOwnerRepository() = default;

    virtual QCoro::Task<Result<PatientOwnerPtr>> read(PatientOwnerId id) const = 0;
    virtual QCoro::Task<Result<PatientOwnerId>> create(PatientOwnerPtr owner) const = 0;
    virtual QCoro::Task<Result<PatientOwnerId>> update(PatientOwnerPtr owner) const = 0;
    virtual QCoro::Task<Result<PatientOwnerPage>> readAllIds(int page, int pageSize) const = 0;
    virtual QCoro::Task<Result<PatientOwnerPage>> findPageForId(PatientOwnerId id, int pageSize) const = 0;
};

} // namespace movra
