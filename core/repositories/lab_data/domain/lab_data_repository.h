#pragma once

#include "core/repositories/lab_data/domain/lab_history.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

// Lab values beyond a single treatment's result: the history of a treatment's patient and the
// practice's unit per lab parameter.
class LabDataRepository
{
public:
    virtual ~LabDataRepository() = default;

    virtual QCoro::Task<Result<LabHistory>> readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId id) = 0;
    // Only the historical critical values.
    virtual QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId id) = 0;
    virtual QCoro::Task<Result<QList<ParameterConfiguration>>> readParameterConfiguration() = 0;
    // Returns the parameter identifier the backend confirmed.
    virtual QCoro::Task<Result<LabProfileParameterReferenceId>> updateParameterConfiguration(
        LabProfileParameterReferenceId parameterId, UnitType unit) = 0;
};

} // namespace movra
