#pragma once

#include "tulm_api/failures/api_stream_failure.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/failures/grpc_error.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/failures/unsupported_value_exception.h"

namespace movra {

// A failed backend call: the gRPC status code, its message ("Unknown grpc error"
// when it has none) and the backend's error key from the "errorcode" trailer.
class GrpcFailure : public Failure
{
public:
    static QString entityNotFoundKey() { return QStringLiteral("error_StandardNotFound"); }

    GrpcFailure(int code, const QString& message, std::optional<QString> errorCode)
        : Failure(code, message.isEmpty() ? QStringLiteral("Unknown grpc error") : message, nullptr, std::nullopt,
                  std::move(errorCode))
    {
    }

    // A GrpcEntityNotFoundFailure when the trailer is exactly "error_StandardNotFound",
    // otherwise a GrpcFailure. Neither keeps the error object or a stack trace.
    static FailurePtr fromError(const GrpcError& error);
};

// The backend's answer that a requested entity does not exist; screens show the
// entity as deleted when they meet it.
class GrpcEntityNotFoundFailure : public GrpcFailure
{
public:
    GrpcEntityNotFoundFailure(int code, const QString& message) : GrpcFailure(code, message, entityNotFoundKey()) {}
};

inline FailurePtr GrpcFailure::fromError(const GrpcError& error)
{
    if (error.errorCodeTrailer == entityNotFoundKey()) {
        return std::make_shared<const GrpcEntityNotFoundFailure>(error.code, error.message);
    }
    return std::make_shared<const GrpcFailure>(error.code, error.message, error.errorCodeTrailer);
}

} // namespace movra
