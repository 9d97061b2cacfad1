#pragma once

#include "core/common/logging/log.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/result/result.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <type_traits>

namespace movra {

// Turns whatever a repository body threw into a failure: a GrpcError becomes a
// GrpcFailure (or GrpcEntityNotFoundFailure); anything else, even a thrown
// FailurePtr, an UnknownFailure (code 500) with the object as its cause.
// Call only from inside a catch handler.
FailurePtr failureFromCurrentException();

// Logs `failure` at error level under the repository's class name and returns it as
// the failure side of a result. A call cancelled by its owner (a page that closed) is no
// fault: it is logged at debug level only, so it never reaches the crash reports.
template<class T>
Result<T> logAndReturnFailure(const QString& repositoryName, FailurePtr failure)
{
    constexpr qint64 kCancelledStatus = 1; // gRPC's CANCELLED
    const auto* grpc = dynamic_cast<const GrpcFailure*>(failure.get());
    const bool cancelled = grpc && grpc->code() == kCancelledStatus;
    logRecord(cancelled ? LogLevel::debug : LogLevel::error, repositoryName, failure);
    return Result<T>::failure(std::move(failure));
}

// Runs a repository body (anything returning QCoro::Task<T>) and returns its value as
// a success. Whatever the body throws, synchronously or from an awaited step, is
// caught, mapped by failureFromCurrentException, logged and returned as a failure:
// nothing escapes to the caller.
template<class T, class Body>
QCoro::Task<Result<T>> handleResult(QString repositoryName, Body body)
{
    FailurePtr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await body();
            co_return Result<T>::success();
        } else {
            co_return Result<T>::success(co_await body());
        }
    } catch (...) {
        failure = failureFromCurrentException();
    }
    co_return logAndReturnFailure<T>(repositoryName, std::move(failure));
}

// Mixed into the repositories, which name themselves once.
class LogAndReturnMixin
{
protected:
    explicit LogAndReturnMixin(QString repositoryName) : m_repositoryName(std::move(repositoryName)) {}

    const QString& repositoryName() const { return m_repositoryName; }

    template<class T, class Body>
    QCoro::Task<Result<T>> handleResult(Body body) const
    {
        return movra::handleResult<T>(m_repositoryName, std::move(body));
    }

    template<class T>
    Result<T> logAndReturnFailure(FailurePtr failure) const
    {
        return movra::logAndReturnFailure<T>(m_repositoryName, std::move(failure));
    }

private:
    QString m_repositoryName;
};

} // namespace movra
