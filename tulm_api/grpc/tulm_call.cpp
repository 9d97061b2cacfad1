#include "tulm_api/grpc/tulm_call.h"

namespace movra {

GrpcError toGrpcError(const grpc::Status &status, const grpc::ClientContext &context) {
    GrpcError error{int(status.error_code()), QString::fromStdString(status.error_message()), std::nullopt};
    const auto &trailers = context.GetServerTrailingMetadata();
    if (auto it = trailers.find("errorcode"); it != trailers.end())
        error.errorCodeTrailer = QString::fromUtf8(it->second.data(), qsizetype(it->second.size()));
    return error;
}

QCoro::Task<FailurePtr> prepareCall(const TulmApiInterceptors &interceptors, CallMetadata metadata,
                                    grpc::ClientContext &context) {
    for (const auto &interceptor : interceptors)
        interceptor->onCallCreated(metadata);
    for (const auto &interceptor : interceptors) {
        if (FailurePtr failure = co_await interceptor->provide(metadata))
            co_return failure;
    }
    for (const auto &[name, value] : metadata.entries())
        context.AddMetadata(name.toStdString(), value.toStdString());
    co_return FailurePtr{};
}

} // namespace movra
