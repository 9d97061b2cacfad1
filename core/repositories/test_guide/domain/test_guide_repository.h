#pragma once

#include "core/repositories/test_guide/domain/test_guide.h"
#include "tulm_api/proto/reference_data.pb.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

// The test guide: one entry at a time by its identifier (finding entries is a search).
class TestGuideRepository
{
public:
    virtual ~TestGuideRepository() = default;

    virtual QCoro::Task<Result<TestGuide>> readTestGuide(TestGuideId id) const = 0;
    // The catalogue cannot be read whole: always a failure (code 500), nothing is sent.
    virtual QCoro::Task<Result<QList<TestGuide>>> readAll() const = 0;
    virtual TestGuide toEntity(const ::TestGuide_ReferenceDataServiceDto& message) const = 0;
};

} // namespace movra
