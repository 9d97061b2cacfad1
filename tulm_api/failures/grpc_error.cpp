/*
 * Turns a gRPC error into an error object that failures can carry, with readable text and value
 * comparison. The status name serves the text, while equality and hash work on the stored error
 * itself.
 */
#include "tulm_api/failures/grpc_error.h"

#include <QHash>

#include <array>

namespace movra {

QString grpcStatusName(int code)
{
    // The position is the status code, so the order must not change: 14 gives "UNAVAILABLE", while
    // -1 and 17 fall outside and give "UNKNOWN_CODE", which differs from the real status "UNKNOWN"
    // at 2.
    static const std::array<const char*, 17> names = {
        "OK",        "CANCELLED",       "UNKNOWN",           "INVALID_ARGUMENT",   "DEADLINE_EXCEEDED",
        "NOT_FOUND", "ALREADY_EXISTS",  "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION",
        "ABORTED",   "OUT_OF_RANGE",    "UNIMPLEMENTED",     "INTERNAL",           "UNAVAILABLE",
        "DATA_LOSS", "UNAUTHENTICATED",
    };
    if (code < 0 || code >= int(names.size())) {
        return QStringLiteral("UNKNOWN_CODE");
    }
    return QString::fromLatin1(names[size_t(code)]);
}

GrpcErrorObject::GrpcErrorObject(GrpcError error) : m_error(std::move(error)) {}

ErrorPtr GrpcErrorObject::make(const GrpcError& error)
{
    return std::make_shared<GrpcErrorObject>(error);
}

QString GrpcErrorObject::toString() const
{
    return QStringLiteral("gRPC Error (code: %1, codeName: %2, message: %3)")
        .arg(QString::number(m_error.code), grpcStatusName(m_error.code),
             m_error.message.isEmpty() ? QStringLiteral("null") : m_error.message);
}

bool GrpcErrorObject::equals(const ErrorObject& other) const
{
    // An error object of another class makes the cast yield null, so it compares unequal.
    const auto* o = dynamic_cast<const GrpcErrorObject*>(&other);
    return o && o->m_error == m_error;
}

size_t GrpcErrorObject::hashCode() const
{
    // An absent trailer hashes like an empty one.
    return qHashMulti(0, m_error.code, m_error.message, m_error.errorCodeTrailer.value_or(QString()));
}

} // namespace movra
