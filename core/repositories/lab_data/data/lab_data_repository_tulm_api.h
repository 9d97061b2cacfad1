#pragma once

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QString>

#include <memory>

namespace movra {

// The lab-data repository on the LabDataService. Reads and keeps no cache (no treatment is
// cached, so a unit change leaves nothing in the old unit behind).
class LabDataRepositoryTulmApi final : public LabDataRepository
{
public:
    explicit LabDataRepositoryTulmApi(std::shared_ptr<LabDataDataSourceTulmApi> dataSource);

    static QString name() { return QStringLiteral("LabDataRepositoryTulmApi"); }

    QCoro::Task<Result<LabHistory>> readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId id) override;
    QCoro::Task<Result<QList<ParameterConfiguration>>> readParameterConfiguration() override;
    QCoro::Task<Result<LabProfileParameterReferenceId>> updateParameterConfiguration(
        LabProfileParameterReferenceId parameterId, UnitType unit) override;

private:
    QCoro::Task<Result<LabHistory>> readHistory(MedicalTreatmentId id, HistoryValuesFilter filter);

    std::shared_ptr<LabDataDataSourceTulmApi> m_dataSource;
};

} // namespace movra
