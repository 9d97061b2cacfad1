#pragma once

#include "core/repositories/patient/domain/patient.h"
#include "tulm_api/result/result.h"

#include <qcoro/qcorotask.h>

namespace movra {

// Patients: read one (through the cache) by its typed identifier, which says whether it is a
// livestock population, create and change them.
class PatientRepository
{
public:
    virtual ~PatientRepository() = default;

    virtual QCoro::Task<Result<PatientPtr>> read(TypedAnimalId id) const = 0;
    // The identifier of the new patient.
    virtual QCoro::Task<Result<PatientId>> create(PatientPtr patient) const = 0;
    virtual QCoro::Task<Result<PatientId>> update(PatientPtr patient) const = 0;
    // The backend has no deletion of patients: always a failure, nothing is sent.
    virtual QCoro::Task<Result<void>> remove(PatientId id) const = 0;
};

} // namespace movra
