#pragma once

#include "tulm_api/failures/failure.h"
#include "tulm_api/failures/grpc_error.h"

namespace movra {

// The change stream reported an error: code 2001, "ApiStream failure: " + the error.
class ApiStreamFailure : public Failure
{
public:
    static constexpr qint64 kCode = 2001;

    explicit ApiStreamFailure(ErrorPtr error, std::optional<QString> stackTrace = std::nullopt)
        : Failure(kCode, QStringLiteral("ApiStream failure: ") + errorText(error), error, std::move(stackTrace))
    {
    }

    explicit ApiStreamFailure(const GrpcError& error, std::optional<QString> stackTrace = std::nullopt)
        : ApiStreamFailure(GrpcErrorObject::make(error), std::move(stackTrace))
    {
    }
};

} // namespace movra
