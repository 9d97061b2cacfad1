/*
 * Gets a gRPC call ready to send and turns its outcome into the failure layer's GrpcError.
 * prepareCall lets the interceptors fill the metadata, checks the entries and then copies them
 * into the client context; a null FailurePtr means the call may start. toGrpcError reads a
 * finished call, while timedOut builds an error of the same shape for one that got no answer in
 * time.
 */
#include "tulm_api/grpc/tulm_call.h"

namespace movra {

GrpcError toGrpcError(const grpc::Status& status, const grpc::ClientContext& context)
{
    GrpcError error{int(status.error_code()), QString::fromStdString(status.error_message()), std::nullopt};
    // gRPC lets the trailing metadata be read only after the call has finished. The values are not
    // null-terminated, hence the explicit size below.
    const auto& trailers = context.GetServerTrailingMetadata();
    if (auto it = trailers.find("errorcode"); it != trailers.end())
        error.errorCodeTrailer = QString::fromUtf8(it->second.data(), qsizetype(it->second.size()));
    return error;
}

GrpcError timedOut(std::chrono::milliseconds timeout)
{
    // 1500 ms reads "1.5 s", 60000 ms reads "60 s".
    return GrpcError{int(grpc::StatusCode::DEADLINE_EXCEEDED),
                     QStringLiteral("The backend did not answer within %1 s.").arg(double(timeout.count()) / 1000.0),
                     std::nullopt};
}

namespace {

// What gRPC accepts; anything else aborts the process instead of failing the call.
bool isLegalName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char(':')) || name.endsWith(QLatin1String("-bin")))
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_' || u == '.'))
            return false;
    }
    return true;
}

bool isLegalValue(const QString& value)
{
    // An empty value passes; a tab, a line break or an "é" does not.
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7e)
            return false;
    }
    return true;
}

} // namespace

QCoro::Task<FailurePtr> prepareCall(TulmApiInterceptors interceptors, CallMetadata metadata,
                                    grpc::ClientContext& context)
{
    for (const auto& interceptor : interceptors)
        interceptor->onCallCreated(metadata);
    for (const auto& interceptor : interceptors) {
        if (FailurePtr failure = co_await interceptor->provide(metadata))
            co_return failure;
    }
    // All entries are checked before the first is added, so a refused call leaves the context's
    // metadata untouched.
    for (const auto& [name, value] : metadata.entries()) {
        if (!isLegalName(name) || !isLegalValue(value)) {
            // The value may be a token: name the entry only.
            co_return GrpcFailure::fromError(GrpcError{
                int(grpc::StatusCode::UNAVAILABLE),
                QStringLiteral("Error making call: the metadata \"%1\" cannot be sent.").arg(name), std::nullopt});
        }
    }
    for (const auto& [name, value] : metadata.entries())
        context.AddMetadata(name.toStdString(), value.toStdString());
    co_return FailurePtr{};
}

} // namespace movra
