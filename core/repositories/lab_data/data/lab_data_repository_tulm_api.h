#pragma once

#include "core/repositories/cache/change_event_cache.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QString>

#include <memory>

namespace movra {

// The lab-data repository on the LabDataService. Reads no cache; a successful unit change
// empties the medical-treatment cache, because every cached treatment embeds lab values in
// the old unit.
class LabDataRepositoryTulmApi final : public LabDataRepository
{
public:
    // `medicalTreatmentCache` is the application's cache of medical treatments (held through its
    // change-event side, which is all this repository needs of it).
    LabDataRepositoryTulmApi(std::shared_ptr<LabDataDataSourceTulmApi> dataSource,
                             std::shared_ptr<ChangeEventCache> medicalTreatmentCache);

    static QString name() { return QStringLiteral("LabDataRepositoryTulmApi"); }

    QCoro::Task<Result<LabHistory>> readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<QList<ParameterConfiguration>>> readParameterConfiguration() override;
    QCoro::Task<Result<LabProfileParameterReferenceId>> updateParameterConfiguration(
        LabProfileParameterReferenceId parameterId, UnitType unit) override;

private:
    QCoro::Task<Result<LabHistory>> readHistory(MedicalTreatmentId id, HistoryValuesFilter filter);

    std::shared_ptr<LabDataDataSourceTulmApi> m_dataSource;
    std::shared_ptr<ChangeEventCache> m_medicalTreatmentCache;
};

} // namespace movra
