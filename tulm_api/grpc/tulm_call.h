#pragma once

#include "tulm_api/grpc/call_gate.h"
#include "tulm_api/grpc/call_owner.h"
#include "tulm_api/interceptors/tulm_api_interceptor.h"

#include "tulm_api/failures/failure.h"
#include "tulm_api/failures/grpc_failure.h"

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <memory>

namespace movra {

// Options of one call.
struct CallOptions
{
    // Metadata the caller passes; the data source's interceptors act on top of it.
    CallMetadata metadata;
    // How long the backend has to answer once the call is sent: long enough for the largest
    // document on a slow line, short enough that a lost answer does not hold a page forever.
    std::chrono::milliseconds timeout = kDefaultCallTimeout;

    static constexpr std::chrono::milliseconds kDefaultCallTimeout{std::chrono::seconds(60)};
};

// The failure of a call whose answer did not come within `timeout`.
GrpcError timedOut(std::chrono::milliseconds timeout);

// Status and "errorcode" trailer of a finished call, as the failure layer takes them.
GrpcError toGrpcError(const grpc::Status& status, const grpc::ClientContext& context);

// Runs the interceptors (its own copy of the list: it may wait) and writes the metadata into the
// context. Metadata that gRPC would refuse (a non-ASCII or control character, a reserved name)
// fails the call before anything is sent.
QCoro::Task<FailurePtr> prepareCall(TulmApiInterceptors interceptors, CallMetadata metadata,
                                    grpc::ClientContext& context);

// Resumes the awaiting coroutine on the Qt thread through a gate (never, if the gate closes), as
// the delivery of `call`'s answer.
struct ResumeThrough
{
    CallGatePtr gate;
    std::shared_ptr<OwnedCall> call;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { gate->resume(handle, call); }
    void await_resume() const noexcept {}
};

// Awaits one unary call made with the callback API. The context, request and response live in
// the awaiting frame (behind a pointer: the operand of co_await is moved); the completion callback
// stores the status and hands the frame to the gate, and touches nothing after that.
template<class Response>
struct UnaryCallState
{
    grpc::ClientContext context;
    grpc::Status status;
    Response response;
};

template<class Start, class Response>
struct UnaryAwaiter
{
    UnaryCallState<Response>* state;
    CallGatePtr gate;
    std::shared_ptr<OwnedCall> call;
    Start start;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        gate->track(&state->context);
        start([state = state, gate = gate, call = call, handle](grpc::Status status) {
            state->status = std::move(status);
            gate->untrack(&state->context);
            gate->resume(handle, call);
        });
    }
    void await_resume() const noexcept {}
};

} // namespace movra
