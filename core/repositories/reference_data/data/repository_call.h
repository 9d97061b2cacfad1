#pragma once

#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/result/log_and_return_mixin.h"
#include "tulm_api/result/result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <type_traits>
#include <utility>

namespace movra {

// A failure that a data source already built (the gRPC failure of a call with its "errorcode"
// key, a failed token refresh) travels through a repository body as this, so the body's catch
// returns it unchanged instead of wrapping it as an unknown failure.
struct PassedFailure
{
    FailurePtr failure;
};

// The data of a data-source result; its failure is thrown as a PassedFailure.
template<class T>
T takeOrThrow(Result<T> result)
{
    if (result.isFailure())
        throw PassedFailure{result.failure()};
    return result.data();
}

// Runs a repository body: its value becomes a success; whatever it throws is turned into a
// failure (gRPC errors into GrpcFailure, everything else into UnknownFailure with code 500,
// data-source failures passed on as they are), logged at error level under `repositoryName`
// and returned. Nothing escapes to the caller.
template<class T, class Body>
QCoro::Task<Result<T>> runRepositoryCall(QString repositoryName, Body body)
{
    FailurePtr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await body();
            co_return Result<T>::success();
        } else {
            co_return Result<T>::success(co_await body());
        }
    } catch (const PassedFailure& passed) {
        failure = passed.failure;
    } catch (...) {
        failure = failureFromCurrentException();
    }
    co_return logAndReturnFailure<T>(repositoryName, std::move(failure));
}

} // namespace movra
