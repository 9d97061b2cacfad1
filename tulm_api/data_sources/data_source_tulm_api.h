#pragma once

#include "tulm_api/data_sources/server_stream.h"
#include "tulm_api/grpc/call_gate.h"
#include "tulm_api/grpc/call_owner.h"
#include "tulm_api/grpc/channel_factory.h"
#include "tulm_api/grpc/grpc_config.h"
#include "tulm_api/grpc/tulm_call.h"
#include "tulm_api/interceptors/tulm_api_interceptors.h"

#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/result/result.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <grpcpp/channel.h>
#include <grpcpp/support/client_callback.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace movra {

// The base of every data source: the process's one channel to its endpoint (sharedTulmChannel),
// one generated client on it, and the interceptor list [client-id, the creator's interceptors...].
// Lives as long as its creator (the whole run for the application's data sources); closing it
// cancels what is in flight. The client is made on the first call: the application builds every
// data source while it starts, and setting up gRPC then would hold up its first frame.
//
//   auto result = co_await dataSource.call(&BoxService::StubInterface::async_interface::ReadBox, request);
template<class Service>
class DataSourceTulmApi
{
public:
    using Stub = typename Service::Stub;
    using Api = typename Service::StubInterface::async_interface;
    template<class Request, class Response>
    using UnaryMethod = void (Api::*)(grpc::ClientContext*, const Request*, Response*,
                                      std::function<void(grpc::Status)>);
    template<class Request, class Response>
    using StreamMethod = void (Api::*)(grpc::ClientContext*, const Request*, grpc::ClientReadReactor<Response>*);

    explicit DataSourceTulmApi(GrpcConfig grpcConfig, TulmApiInterceptors interceptors = {},
                               std::function<QString()> clientId = &currentClientId)
        : m_grpcConfig(std::move(grpcConfig))
        , m_gate(CallGate::create())
    {
        m_interceptors.push_back(std::make_shared<TulmApiClientIdInterceptor>(std::move(clientId)));
        for (auto& interceptor : interceptors)
            m_interceptors.push_back(std::move(interceptor));
    }
    virtual ~DataSourceTulmApi() { m_gate->close(); }
    DataSourceTulmApi(const DataSourceTulmApi&) = delete;
    DataSourceTulmApi& operator=(const DataSourceTulmApi&) = delete;

    const GrpcConfig& grpcConfig() const { return m_grpcConfig; }
    Stub& client() const { return *connection().stub; }
    const std::shared_ptr<grpc::Channel>& channel() const { return connection().channel; }

    // One unary call. Completes on the Qt thread with the response, or with the failure of the
    // status (and its "errorcode" trailer), of a response that did not parse, or of a failed
    // token refresh (then nothing was sent). No retry. A call the backend has not answered within
    // `options.timeout` of being sent ends with DEADLINE_EXCEEDED and a message that says so. A read
    // belongs to the owner installed where it starts (see CallOwner) and ends with that owner:
    // cancelled, it completes with the failure of status CANCELLED (sending nothing when it had not
    // gone out yet).
    template<class Request, class Response>
    QCoro::Task<Result<Response>> call(UnaryMethod<Request, Response> method, Request request,
                                       CallOptions options = {}) const
    {
        auto owned = std::make_shared<OwnedCall>();
        // Only a read ends with its owner. A write (a save, a delete) the user started must reach
        // the backend even when the dialog that sent it closes before the answer comes.
        if (changesNothing<Request, Response>())
            CallOwner::announce(owned);
        // Everything the callback API touches lives in this frame, so it is destroyed on the Qt thread.
        auto state = std::make_unique<UnaryCallState<Response>>();
        auto requestHolder = std::make_unique<Request>(std::move(request));
        FailurePtr failure = co_await prepareCall(m_interceptors, std::move(options.metadata), state->context);
        if (!failure && owned->isCancelled())
            failure = GrpcFailure::fromError(
                GrpcError{int(grpc::StatusCode::CANCELLED), QStringLiteral("Cancelled"), std::nullopt});
        if (failure) {
            // Awaiters are named: GCC 12 destroys a temporary co_await operand twice.
            ResumeThrough back{m_gate, owned};
            co_await back;
            co_return Result<Response>::failure(failure);
        }
        Api* api = client().async();
        state->context.set_deadline(std::chrono::system_clock::now() + options.timeout);
        const Request* requestPtr = requestHolder.get();
        UnaryCallState<Response>* statePtr = state.get();
        auto start = [api, method, statePtr, requestPtr](std::function<void(grpc::Status)> done) {
            (api->*method)(&statePtr->context, requestPtr, &statePtr->response, std::move(done));
        };
        // The context lives in this frame until the answer is delivered, after answered().
        owned->sent([context = &statePtr->context] { context->TryCancel(); });
        UnaryAwaiter<decltype(start), Response> awaiter{statePtr, m_gate, owned, start};
        co_await awaiter;
        owned->answered();
        if (state->status.ok())
            co_return Result<Response>::success(std::move(state->response));
        if (state->status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED)
            co_return Result<Response>::failure(GrpcFailure::fromError(timedOut(options.timeout)));
        co_return Result<Response>::failure(GrpcFailure::fromError(toGrpcError(state->status, state->context)));
    }

    // The server-streaming call: sends `request` once and delivers every message, then the end
    // (nullptr) or the failure, on the Qt thread until the returned stream is cancelled or destroyed.
    template<class Request, class Response>
    std::unique_ptr<ServerStream<Response>> serverStream(StreamMethod<Request, Response> method, Request request,
                                                         typename ServerStream<Response>::OnMessage onMessage,
                                                         typename ServerStream<Response>::OnDone onDone,
                                                         CallOptions options = {}) const
    {
        Api* api = client().async();
        return ServerStream<Response>::template start<Request>(
            m_interceptors, std::move(options.metadata), std::move(request),
            [api, method](grpc::ClientContext* context, const Request* req,
                          grpc::ClientReadReactor<Response>* reactor) { (api->*method)(context, req, reactor); },
            std::move(onMessage), std::move(onDone));
    }

    // Whether the RPC of these messages is a read: the schema marks each one that changes nothing
    // on the backend (`idempotency_level = NO_SIDE_EFFECTS`; the PDF renderings among them). An
    // RPC the schema does not mark, or that the messages do not name alone, is a write.
    template<class Request, class Response>
    static bool changesNothing()
    {
        static const bool read = [] {
            const google::protobuf::ServiceDescriptor* service =
                google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(Service::service_full_name());
            if (!service)
                return false;
            int reads = 0;
            int matches = 0;
            for (int i = 0; i < service->method_count(); ++i) {
                const google::protobuf::MethodDescriptor* method = service->method(i);
                if (method->input_type() != Request::descriptor() || method->output_type() != Response::descriptor())
                    continue;
                ++matches;
                if (method->options().idempotency_level() == google::protobuf::MethodOptions::NO_SIDE_EFFECTS)
                    ++reads;
            }
            return matches > 0 && reads == matches;
        }();
        return read;
    }

protected:
    const TulmApiInterceptors& interceptors() const { return m_interceptors; }

private:
    struct Connection
    {
        std::shared_ptr<grpc::Channel> channel;
        std::unique_ptr<Stub> stub;
    };

    const Connection& connection() const
    {
        std::call_once(m_connect, [this] {
            m_connection.channel = sharedTulmChannel(m_grpcConfig);
            m_connection.stub = Service::NewStub(m_connection.channel);
        });
        return m_connection;
    }

    GrpcConfig m_grpcConfig;
    mutable std::once_flag m_connect;
    mutable Connection m_connection;
    CallGatePtr m_gate;
    TulmApiInterceptors m_interceptors;
};

} // namespace movra
