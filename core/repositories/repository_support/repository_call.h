#pragma once

#include "tulm_api/result/log_and_return_mixin.h"
#include "tulm_api/result/result.h"

#include <qcoro/qcorotask.h>

#include <utility>

namespace movra {

// Carries the failure of a backend call out of a repository body unchanged, so that a
// GrpcFailure stays a GrpcFailure (handleResult would wrap a thrown FailurePtr).
struct PassedOnFailure
{
    FailurePtr failure;
};

// The response of a successful call; otherwise throws the call's failure as PassedOnFailure.
template<class Response>
Response responseOrPassOn(Result<Response> result)
{
    if (result.isFailure()) {
        throw PassedOnFailure{result.failure()};
    }
    return std::move(const_cast<Response&>(result.data()));
}

// The catch, log and return step of the repositories: runs `body` (a callable returning
// QCoro::Task<T>) and returns its value as a success. A call failure passed on with
// responseOrPassOn is returned as it is; anything else thrown (a mapper's error among them)
// becomes the failure of failureFromCurrentException. Every failure is logged at error level
// under the repository's name.
template<class T, class Body>
QCoro::Task<Result<T>> repositoryCall(QString repositoryName, Body body)
{
    FailurePtr failure;
    try {
        co_return Result<T>::success(co_await body());
    } catch (const PassedOnFailure& passed) {
        failure = passed.failure;
    } catch (...) {
        failure = failureFromCurrentException();
    }
    co_return logAndReturnFailure<T>(repositoryName, std::move(failure));
}

} // namespace movra
