#pragma once

#include <google/protobuf/message.h>
#include <grpcpp/support/status_code_enum.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace grpc {
class CallbackGenericService;
class Server;
} // namespace grpc

namespace movra::fake {

// One call as the server saw it.
struct FakeCall
{
    std::string path;                                 // "/BoxService/CreateBox"
    std::multimap<std::string, std::string> metadata; // names in lower case, gRPC's own entries included
    std::string request;                              // the request's bytes
    std::string peer;                                 // the client's address and port

    std::optional<std::string> header(const std::string& name) const;
    template<class Message>
    Message requestAs() const
    {
        Message message;
        message.ParseFromString(request);
        return message;
    }
};

// What the server answers to one unary call.
struct FakeReply
{
    grpc::StatusCode code = grpc::StatusCode::OK;
    std::string message;                  // the status message
    std::optional<std::string> errorCode; // sent as the "errorcode" trailer
    std::string response;                 // the response bytes, sent when code is OK

    static FakeReply of(const google::protobuf::Message& response) { return raw(response.SerializeAsString()); }
    // Any bytes, also ones that do not parse as the method's response.
    static FakeReply raw(std::string bytes)
    {
        FakeReply reply;
        reply.response = std::move(bytes);
        return reply;
    }
    static FakeReply failure(grpc::StatusCode code, std::string message,
                             std::optional<std::string> errorCode = std::nullopt)
    {
        FakeReply reply;
        reply.code = code;
        reply.message = std::move(message);
        reply.errorCode = std::move(errorCode);
        return reply;
    }
};

// The behaviour of one service: answers the calls it knows and leaves the others (nullopt) to the
// default answer. Later work gives each service an in-memory store behind this; it is called on
// gRPC threads, so it guards its own state.
class FakeServiceBehaviour
{
public:
    virtual ~FakeServiceBehaviour() = default;
    virtual std::optional<FakeReply> handle(const FakeCall& call) = 0;
};

// A behaviour built from typed handlers, one per method name:
//   methods.on<ReadBoxRequest, ReadBoxResponse>("ReadBox", [](const ReadBoxRequest &request) { ... });
class FakeMethodTable : public FakeServiceBehaviour
{
public:
    template<class Request, class Response>
    FakeMethodTable& on(const std::string& method, std::function<Response(const Request&)> handler)
    {
        m_handlers[method] = [handler = std::move(handler)](const FakeCall& call) {
            return FakeReply::of(handler(call.requestAs<Request>()));
        };
        return *this;
    }
    FakeMethodTable& onCall(const std::string& method, std::function<FakeReply(const FakeCall&)> handler)
    {
        m_handlers[method] = std::move(handler);
        return *this;
    }
    std::optional<FakeReply> handle(const FakeCall& call) override;

private:
    std::map<std::string, std::function<FakeReply(const FakeCall&)>> m_handlers;
};

struct FakeBackendOptions
{
    // PEM files; both empty serves plain text.
    std::string certificateFile;
    std::string keyFile;
    int port = 0; // 0: chosen by the system
};

// A Tulm API server on 127.0.0.1 for tests and the local "dev" environment. It answers every
// method of the schema: first from the scripted replies of the path (in order, the last one
// staying), then from the service's behaviour, else with an empty response of the method's type.
// Every call is recorded. The change stream stays open until ended or failed from here.
class FakeTulmBackend
{
public:
    FakeTulmBackend();
    ~FakeTulmBackend();
    FakeTulmBackend(const FakeTulmBackend&) = delete;
    FakeTulmBackend& operator=(const FakeTulmBackend&) = delete;

    // Returns false (and says why in `error`) when the server cannot start.
    bool start(const FakeBackendOptions& options, std::string* error = nullptr);
    // Stops serving: open streams and held calls end with UNAVAILABLE. Scripts, behaviours and
    // recorded calls stay, so start() again (on the same port) is the backend coming back.
    void stop();
    int port() const { return m_port; }
    bool isRunning() const { return m_server != nullptr; }

    void script(const std::string& path, FakeReply reply);
    void script(const std::string& path, std::vector<FakeReply> replies);
    void setBehaviour(const std::string& service, std::shared_ptr<FakeServiceBehaviour> behaviour);
    // Answer every call of a path only after `release()` (to hold a call in flight).
    void hold(const std::string& path);
    void release(const std::string& path);
    // Calls currently held.
    int heldCount() const;
    // Calls of a path that the client cancelled before they were answered.
    int cancelledCount(const std::string& path) const;
    // Answers every unary call only `delay` after it arrived (a slow backend); zero answers at
    // once. The wait does not occupy a server thread; the change stream is not delayed.
    void setDelay(std::chrono::milliseconds delay);
    // Calls waiting out the delay.
    int delayedCount() const;

    // Recording is on by default; long runs (benchmarks) turn it off.
    void setRecording(bool on);
    std::vector<FakeCall> calls() const;
    std::vector<FakeCall> calls(const std::string& path) const;
    // Forgets the recorded calls and the count of cancelled ones.
    void clearCalls();

    // Messages every new stream gets as soon as it opens (the backend confirms a connection so).
    void setStreamGreeting(std::vector<std::string> messages);
    // The open server streams: one that was ended no longer counts, though gRPC may still be
    // finishing it (a client that reconnects at its end is then counted alone).
    int openStreamCount() const;
    void pushStreamMessage(const google::protobuf::Message& message);
    void pushStreamBytes(std::string bytes);
    void endStreams(grpc::StatusCode code = grpc::StatusCode::OK, std::string message = {},
                    std::optional<std::string> errorCode = std::nullopt);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    // The service a server was built with; gRPC ties it to that one server, so every start
    // builds a new one over the same state. Outlives the server it serves.
    std::unique_ptr<grpc::CallbackGenericService> m_gateway;
    std::unique_ptr<grpc::Server> m_server;
    int m_port = 0;
};

} // namespace movra::fake
