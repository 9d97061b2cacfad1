/*
 * Answers a whole-list read of the test guides with a locally made UNIMPLEMENTED failure, so no
 * request is sent and callers handle an ordinary failed result.
 */
#include "tulm_api/data_sources/reference_data_sources.h"

namespace movra {

QCoro::Task<Result<std::vector<::TestGuide_ReferenceDataServiceDto>>> TestGuideDataSourceTulmApi::readAll() const
{
    co_return Result<std::vector<::TestGuide_ReferenceDataServiceDto>>::failure(
        GrpcFailure::fromError(GrpcError{int(grpc::StatusCode::UNIMPLEMENTED),
                                         QStringLiteral("Test guides cannot be read as one list."), std::nullopt}));
}

} // namespace movra
