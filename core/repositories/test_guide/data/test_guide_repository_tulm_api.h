#pragma once

#include "core/repositories/reference_data/data/reference_data_repository_tulm_api.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"

namespace movra {

// Test guides over the ReferenceDataService, through a data source that carries the signed-in
// user's metadata. Nothing is cached: entries are read on every request.
class TestGuideRepositoryTulmApi final
    : public TestGuideRepository,
      public ReferenceDataRepositoryTulmApi<::TestGuide_ReferenceDataServiceDto, TestGuide>
{
public:
    explicit TestGuideRepositoryTulmApi(
        const TestGuideDataSourceTulmApi& dataSource,
        std::shared_ptr<const MicrosecondClock> clock = std::make_shared<SystemMicrosecondClock>());

    QCoro::Task<Result<TestGuide>> readTestGuide(TestGuideId id) const override;
    QCoro::Task<Result<QList<TestGuide>>> readAll() const override;
    TestGuide toEntity(const ::TestGuide_ReferenceDataServiceDto& message) const override;

private:
    const TestGuideDataSourceTulmApi& m_testGuides;
};

} // namespace movra
