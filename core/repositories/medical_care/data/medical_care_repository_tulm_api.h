#pragma once

#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QString>

#include <memory>

namespace movra {

// The medical-care repository on the MedicalCareService.
//
// Cases are read through the case cache (24 h), keyed by the identifier that was asked for.
// Treatments are always read from the backend. Writes touch no cache: the change event the
// backend sends for them removes the stale entry.
class MedicalCareRepositoryTulmApi final : public MedicalCareRepository
{
public:
    using CaseCache = CacheDataSourceInMemory<MedicalCase>;

    MedicalCareRepositoryTulmApi(std::shared_ptr<MedicalCareDataSourceTulmApi> dataSource,
                                 std::shared_ptr<CaseCache> caseCache);

    static QString name() { return QStringLiteral("MedicalCareRepositoryTulmApi"); }
    // What a delete answered with "not deleted" gives (not logged: nothing went wrong on the way).
    static FailurePtr deleteTreatmentFailure();

    QCoro::Task<Result<MedicalCase>> readMedicalCase(MedicalCaseId id) override;
    QCoro::Task<Result<MedicalCaseId>> createMedicalCase(MedicalCase medicalCase) override;
    QCoro::Task<Result<MedicalCaseId>> updateMedicalCase(MedicalCase medicalCase) override;
    QCoro::Task<Result<MedicalCaseId>> deleteMedicalCase(MedicalCaseId id) override;

    QCoro::Task<Result<MedicalTreatment>> readMedicalTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<MedicalTreatmentId>> createMedicalTreatment(MedicalTreatment treatment) override;
    QCoro::Task<Result<MedicalTreatmentId>> updateMedicalTreatment(MedicalTreatmentId id, QString reason,
                                                                   UserId userId) override;
    QCoro::Task<Result<bool>> deleteMedicalTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<QList<MedicalTreatmentId>>> readMedicalTreatmentIds(MedicalCaseId caseId) override;
    QCoro::Task<Result<QList<PatientTreatmentEntry>>> readMedicalTreatmentIdsForPatient(PatientId patientId) override;
    QCoro::Task<Result<bool>> markMedicalTreatmentAsRead(MedicalTreatmentId id) override;
    QCoro::Task<Result<MedicalTreatmentId>> reassignMedicalTreatment(MedicalTreatmentId id, PatientId patientId,
                                                                     PatientOwnerId patientOwnerId, QString reason,
                                                                     MedicalCaseId targetCaseId,
                                                                     UserId userId) override;

    QCoro::Task<Result<QList<MedicalCaseId>>> readMedicalCasesForPatient(int page, int pageSize, PatientId patientId,
                                                                         bool openCasesOnly = true) override;
    QCoro::Task<Result<QList<MedicalCaseId>>> readAllMedicalCaseIds(int page, int pageSize) override;
    QCoro::Task<Result<MedicalCasePage>> findMedicalCasePageForId(MedicalCaseId id, int pageSize) override;

private:
    std::shared_ptr<MedicalCareDataSourceTulmApi> m_dataSource;
    std::shared_ptr<CaseCache> m_caseCache;
};

} // namespace movra
