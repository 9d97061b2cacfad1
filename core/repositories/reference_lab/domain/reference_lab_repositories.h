#pragma once

#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

// The practice's accounts at reference labs (active or not).
class ReferenceLabRepository
{
public:
    virtual ~ReferenceLabRepository() = default;
    virtual QCoro::Task<Result<QList<ReferenceLabClient>>> readReferenceLabClientsByCurrentTenant() = 0;
};

// What the reference labs accept for a patient.
class ExternalLabDataRepository
{
public:
    virtual ~ExternalLabDataRepository() = default;
    virtual QCoro::Task<Result<QList<ReferenceLabSpecies>>> readReferenceLabSpecies(PatientId patientId) = 0;
};

} // namespace movra
