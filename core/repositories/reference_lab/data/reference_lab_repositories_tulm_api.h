/*
 * Two backend-backed repositories of the same build: each shares ownership of one data source and
 * starts a separate call per read. They hold no other state, so reads do not depend on each other
 * or on their order.
 */
#pragma once

#include "core/repositories/reference_lab/domain/reference_lab_repositories.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QString>

#include <memory>

namespace movra {

// No cache: every call asks the backend, which answers for the signed-in practice.
class ReferenceLabRepositoryTulmApi final : public ReferenceLabRepository
{
public:
    // The data source must not be null, as the read dereferences it without a check.
    explicit ReferenceLabRepositoryTulmApi(std::shared_ptr<ReferenceLabDataSourceTulmApi> dataSource)
        : m_dataSource(std::move(dataSource))
    {
    }
    // Failures of this repository are logged under this text.
    static QString name() { return QStringLiteral("ReferenceLabRepositoryTulmApi"); }

    QCoro::Task<Result<QList<ReferenceLabClient>>> readReferenceLabClientsByCurrentTenant() override;

private:
    std::shared_ptr<ReferenceLabDataSourceTulmApi> m_dataSource;
};

class ExternalLabDataRepositoryTulmApi final : public ExternalLabDataRepository
{
public:
    explicit ExternalLabDataRepositoryTulmApi(std::shared_ptr<ExternalLabDataDataSourceTulmApi> dataSource)
        : m_dataSource(std::move(dataSource))
    {
    }
    static QString name() { return QStringLiteral("ExternalLabDataRepositoryTulmApi"); }

    // The id is taken by value so that the running task can own it.
    QCoro::Task<Result<QList<ReferenceLabSpecies>>> readReferenceLabSpecies(PatientId patientId) override;

private:
    std::shared_ptr<ExternalLabDataDataSourceTulmApi> m_dataSource;
};

} // namespace movra
