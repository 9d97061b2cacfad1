#pragma once

#include "core/common/error_object.h"

#include <QString>

#include <optional>

namespace movra {

// A failed gRPC call as the client layer reports it: status code (0 to 16), the
// status message (empty when there is none) and the value of the "errorcode"
// response trailer. Thrown by value by the client layer; no gRPC headers here.
struct GrpcError
{
    int code = 0;
    QString message;
    std::optional<QString> errorCodeTrailer;

    friend bool operator==(const GrpcError&, const GrpcError&) = default;
};

// "OK", "CANCELLED", … "UNAUTHENTICATED"; "UNKNOWN_CODE" outside 0 to 16.
QString grpcStatusName(int code);

// A GrpcError carried as the cause of a failure.
class GrpcErrorObject final : public ErrorObject
{
public:
    explicit GrpcErrorObject(GrpcError error);
    static ErrorPtr make(const GrpcError& error);

    const GrpcError& grpcError() const { return m_error; }
    // "gRPC Error (code: 14, codeName: UNAVAILABLE, message: …)"
    QString toString() const override;
    bool equals(const ErrorObject& other) const override;
    size_t hashCode() const override;

private:
    GrpcError m_error;
};

} // namespace movra
