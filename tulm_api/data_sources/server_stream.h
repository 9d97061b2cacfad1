#pragma once

#include "tulm_api/grpc/call_gate.h"
#include "tulm_api/grpc/tulm_call.h"

#include "tulm_api/failures/grpc_failure.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <grpcpp/client_context.h>
#include <grpcpp/support/client_callback.h>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>

namespace movra {

// A running server-streaming call. Messages, then the end (a null failure) or the failure, arrive
// on the Qt thread, in order, until `cancel()` or destruction; after that nothing arrives. At
// most kMaxWaitingMessages messages wait for the Qt thread: a backend that sends faster than they
// are handled ends the stream with a RESOURCE_EXHAUSTED failure instead of filling the memory.
template<class Response>
class ServerStream
{
public:
    static constexpr int kMaxWaitingMessages = 1000;

    using OnMessage = std::function<void(const Response&)>;
    using OnDone = std::function<void(FailurePtr)>;

    ~ServerStream() { cancel(); }
    ServerStream(const ServerStream&) = delete;
    ServerStream& operator=(const ServerStream&) = delete;

    void cancel() { m_gate->close(); }
    bool isActive() const { return m_gate->isOpen(); }

    template<class Request, class Start>
    static std::unique_ptr<ServerStream> start(const TulmApiInterceptors& interceptors, CallMetadata metadata,
                                               Request request, Start startCall, OnMessage onMessage, OnDone onDone,
                                               int maxWaitingMessages = kMaxWaitingMessages)
    {
        std::unique_ptr<ServerStream> stream(new ServerStream());
        auto handlers = std::make_shared<Handlers>();
        handlers->onMessage = std::move(onMessage);
        handlers->onDone = std::move(onDone);
        handlers->maxWaiting = maxWaitingMessages;
        run<Request>(interceptors, std::move(metadata), std::move(request), std::move(startCall), stream->m_gate,
                     std::move(handlers));
        return stream;
    }

private:
    struct Handlers
    {
        OnMessage onMessage;
        OnDone onDone;
        // Posted to the Qt thread and not handled yet.
        std::atomic<int> waiting{0};
        int maxWaiting = kMaxWaitingMessages;
    };

    // Owns the context, the request and the message buffer; deleted on the Qt thread after OnDone.
    template<class Request>
    class Reactor final : public grpc::ClientReadReactor<Response>
    {
    public:
        Reactor(Request request, CallGatePtr gate, std::shared_ptr<Handlers> handlers)
            : request(std::move(request))
            , m_gate(std::move(gate))
            , m_handlers(std::move(handlers))
        {
        }

        void OnReadDone(bool ok) override
        {
            if (!ok)
                return; // the stream ends; OnDone follows
            if (m_handlers->waiting.fetch_add(1) >= m_handlers->maxWaiting) {
                // No further read: the call ends, and OnDone reports why.
                m_overflowed = true;
                context.TryCancel();
                return;
            }
            auto message = std::make_shared<Response>(std::move(m_incoming));
            m_incoming.Clear();
            m_gate->post([handlers = m_handlers, message] {
                handlers->waiting.fetch_sub(1);
                if (handlers->onMessage)
                    handlers->onMessage(*message);
            });
            this->StartRead(&m_incoming);
        }

        void OnDone(const grpc::Status& status) override
        {
            m_gate->untrack(&context);
            FailurePtr failure;
            if (m_overflowed)
                failure = GrpcFailure::fromError(toGrpcError(
                    grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                 "The backend sent more messages than could be handled; the stream was ended"),
                    context));
            else if (!status.ok())
                failure = GrpcFailure::fromError(toGrpcError(status, context));
            m_gate->post([handlers = m_handlers, failure] {
                if (handlers->onDone)
                    handlers->onDone(failure);
            });
            // gRPC is done with this object; it must not be destroyed on a gRPC thread.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [this] { delete this; }, Qt::QueuedConnection);
        }

        void begin()
        {
            m_gate->track(&context);
            this->StartRead(&m_incoming);
            this->StartCall();
        }

        grpc::ClientContext context;
        Request request;

    private:
        Response m_incoming;
        bool m_overflowed = false; // read and written on gRPC's threads, one callback after another
        CallGatePtr m_gate;
        std::shared_ptr<Handlers> m_handlers;
    };

    ServerStream() : m_gate(CallGate::create()) {}

    template<class Request, class Start>
    static QCoro::Task<> run(TulmApiInterceptors interceptors, CallMetadata metadata, Request request, Start startCall,
                             CallGatePtr gate, std::shared_ptr<Handlers> handlers)
    {
        auto* reactor = new Reactor<Request>(std::move(request), gate, handlers);
        FailurePtr failure = co_await prepareCall(interceptors, std::move(metadata), reactor->context);
        if (failure || !gate->isOpen()) {
            delete reactor;
            if (failure)
                gate->post([handlers, failure] {
                    if (handlers->onDone)
                        handlers->onDone(failure);
                });
            co_return;
        }
        startCall(&reactor->context, &reactor->request, reactor);
        reactor->begin();
    }

    CallGatePtr m_gate;
};

} // namespace movra
