#pragma once

#include "tulm_api/failures/failure.h"

namespace movra {

// Any error that is not a gRPC error: code 500, "Unknown failure: " + the error's
// text form, the error kept as the cause.
class UnknownFailure : public Failure
{
public:
    static constexpr qint64 kCode = 500;

    explicit UnknownFailure(ErrorPtr error)
        : Failure(kCode, QStringLiteral("Unknown failure: ") + errorText(error), error)
    {
    }

    // For the few operations that describe the failure with a fixed text of their own.
    UnknownFailure(qint64 code, QString message, ErrorPtr error = nullptr)
        : Failure(code, std::move(message), std::move(error))
    {
    }
};

} // namespace movra
