#pragma once

#include "core/repositories/medical_care/domain/medical_case.h"
#include "core/repositories/medical_care/domain/medical_case_page.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

// The application's one access path to medical cases and their treatments.
class MedicalCareRepository
{
public:
    virtual ~MedicalCareRepository() = default;

    virtual QCoro::Task<Result<MedicalCase>> readMedicalCase(MedicalCaseId id) = 0;
    virtual QCoro::Task<Result<MedicalCaseId>> createMedicalCase(MedicalCase medicalCase) = 0;
    virtual QCoro::Task<Result<MedicalCaseId>> updateMedicalCase(MedicalCase medicalCase) = 0;
    virtual QCoro::Task<Result<MedicalCaseId>> deleteMedicalCase(MedicalCaseId id) = 0;

    virtual QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId id) = 0;
    virtual QCoro::Task<Result<MedicalTreatmentId>> createMedicalTreatment(MedicalTreatment treatment) = 0;
    virtual QCoro::Task<Result<MedicalTreatmentId>> updateMedicalTreatment(MedicalTreatmentId id, QString reason,
                                                                           UserId userId) = 0;
    // True on success; a backend that answers "not deleted" gives a failure.
    virtual QCoro::Task<Result<bool>> deleteMedicalTreatment(MedicalTreatmentId id) = 0;
    virtual QCoro::Task<Result<QList<MedicalTreatmentId>>> readMedicalTreatmentIds(MedicalCaseId caseId) = 0;
    virtual QCoro::Task<Result<QList<PatientTreatmentEntry>>> readMedicalTreatmentIdsForPatient(
        PatientId patientId) = 0;
    // Whether the state changed: false (already read) is a success.
    virtual QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) = 0;
    virtual QCoro::Task<Result<MedicalTreatmentId>> reassignMedicalTreatment(MedicalTreatmentId id, PatientId patientId,
                                                                             PatientOwnerId patientOwnerId,
                                                                             QString reason, MedicalCaseId targetCaseId,
                                                                             UserId userId) = 0;

    // The backend is always asked for open cases only (`openCasesOnly` is kept for the callers,
    // which all pass true).
    virtual QCoro::Task<Result<QList<MedicalCaseId>>> readMedicalCasesForPatient(int page, int pageSize,
                                                                                 PatientId patientId,
                                                                                 bool openCasesOnly = true) = 0;
    virtual QCoro::Task<Result<QList<MedicalCaseId>>> readAllMedicalCaseIds(int page, int pageSize) = 0;
    virtual QCoro::Task<Result<MedicalCasePage>> findMedicalCasePageForId(MedicalCaseId id, int pageSize) = 0;
};

} // namespace movra
