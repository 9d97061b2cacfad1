/*
 * Runs a gRPC server on the loopback address that answers methods of the Tulm schema without
 * generated service classes. Each incoming call gets a CallReactor, which reads one request,
 * records it and looks the method up. Server-streaming calls then stay open for pushed messages,
 * while unary calls are held, delayed or answered at once from a script, a service behaviour or an
 * empty message. Shared state sits in Impl under one recursive mutex, and each reactor guards its
 * write state with its own. Where both are needed the backend's mutex is taken first; the reverse
 * order could deadlock.
 */
#include "testing/tulm_fake_backend/fake_tulm_backend.h"

#include "tulm_api/grpc/tulm_schema.h"

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace movra::fake {

namespace {

std::string toString(const grpc::ByteBuffer& buffer)
{
    // A message can arrive in several slices, which are joined in order. A failed dump gives an
    // empty string, the same as an empty message.
    std::vector<grpc::Slice> slices;
    std::string bytes;
    if (!buffer.Dump(&slices).ok())
        return bytes;
    for (const grpc::Slice& slice : slices)
        bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
    return bytes;
}

grpc::ByteBuffer toBuffer(const std::string& bytes)
{
    // The slice copies the bytes, so the buffer stays valid after the string is gone.
    grpc::Slice slice(bytes);
    return grpc::ByteBuffer(&slice, 1);
}

// Fails only when the file can't be opened, and then leaves `contents` untouched. Binary mode
// keeps line endings as they are.
bool readFile(const std::string& path, std::string* contents)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    *contents = text.str();
    return true;
}

} // namespace

// nullopt means the client didn't send the header, as opposed to sending it with an empty value.
std::optional<std::string> FakeCall::header(const std::string& name) const
{
    auto it = metadata.find(name);
    if (it == metadata.end())
        return std::nullopt;
    return it->second;
}

std::optional<FakeReply> FakeMethodTable::handle(const FakeCall& call)
{
    // Keeps what follows the last slash: in "/shop.Pets/Read" that slash is at 10, so "Read" is
    // looked up. Without a slash, npos + 1 wraps to 0 and the whole path is used.
    const std::string method = call.path.substr(call.path.rfind('/') + 1);
    auto it = m_handlers.find(method);
    if (it == m_handlers.end())
        return std::nullopt;
    return it->second(call);
}

// Declared early because Impl keeps pointers to reactors, while the reactor's code needs the
// complete Impl.
class CallReactor;

struct FakeTulmBackend::Impl : public grpc::CallbackGenericService
{
    // Recursive: replies are sent under it (a reactor is deleted only after taking it in OnDone),
    // and sending a reply reads the scripts.
    mutable std::recursive_mutex mutex;
    std::vector<FakeCall> calls;
    // Keyed by full path, whereas `behaviours` is keyed by the service's short name.
    std::map<std::string, std::deque<FakeReply>> scripts;
    std::map<std::string, std::shared_ptr<FakeServiceBehaviour>> behaviours;
    std::set<std::string> heldPaths;
    // Several calls to one path can wait at once, hence a multimap; equal keys keep their order of
    // arrival.
    std::multimap<std::string, CallReactor*> heldCalls;
    // Holds a stream until its OnDone, so it also contains streams that are already ending.
    std::set<CallReactor*> streams;
    std::map<std::string, int> cancelled; // by path: calls the client cancelled before their answer
    bool recording = true;
    std::vector<std::string> streamGreeting;
    // The slow backend: unary calls wait in `delayedCalls` (by the time they are due) until the
    // delay thread answers them.
    std::chrono::milliseconds delay{0};
    std::multimap<std::chrono::steady_clock::time_point, CallReactor*> delayedCalls;
    // The `_any` variant is needed because std::condition_variable works only with a std::mutex,
    // not a recursive one.
    std::condition_variable_any delayChanged;
    std::thread delayThread;
    bool closing = false;

    // `closing` is set under the mutex so that the delay thread can't miss it between its check
    // and its wait. The lock is dropped before the join, since the thread needs the mutex to leave
    // its loop.
    ~Impl() override
    {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        delayChanged.notify_all();
        if (delayThread.joinable())
            delayThread.join();
    }

    void delayCall(CallReactor* reactor);
    void answerDueCalls();

    grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override;

    // A script for the path wins, then the service's behaviour, then an empty message. The inner
    // lock ends before the behaviour runs, but when the call comes from release() or the delay
    // thread the caller still holds the mutex.
    FakeReply answer(const FakeCall& call, const google::protobuf::MethodDescriptor& method)
    {
        std::shared_ptr<FakeServiceBehaviour> behaviour;
        {
            std::lock_guard lock(mutex);
            auto scripted = scripts.find(call.path);
            if (scripted != scripts.end() && !scripted->second.empty()) {
                FakeReply reply = scripted->second.front();
                // The last reply stays and repeats: a script of A, B answers A, B, B and so on. An
                // empty script falls through to the behaviour.
                if (scripted->second.size() > 1)
                    scripted->second.pop_front();
                return reply;
            }
            auto found = behaviours.find(method.service()->name());
            if (found != behaviours.end())
                behaviour = found->second;
        }
        if (behaviour) {
            if (std::optional<FakeReply> reply = behaviour->handle(call))
                return *reply;
        }
        return FakeReply::raw({}); // the empty message of the response type
    }
};

// Serves one call and owns itself: created in CreateReactor, deleted in OnDone. gRPC callbacks,
// the delay thread and test threads can all reach it, so `m_mutex` guards the write and finish
// state.
class CallReactor final : public grpc::ServerGenericBidiReactor
{
public:
    CallReactor(FakeTulmBackend::Impl* impl, grpc::GenericCallbackServerContext* context)
        : m_impl(impl)
        , m_context(context)
    {
        // The only read; later messages from a client that streams its requests are not looked at.
        StartRead(&m_in);
    }

    void OnReadDone(bool ok) override
    {
        if (!ok) {
            finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"), std::nullopt);
            return;
        }
        FakeCall call;
        call.path = m_context->method();
        for (const auto& [name, value] : m_context->client_metadata())
            call.metadata.emplace(std::string(name.data(), name.size()), std::string(value.data(), value.size()));
        call.request = toString(m_in);
        call.peer = m_context->peer();
        {
            std::lock_guard lock(m_impl->mutex);
            // Recorded before the method is looked up, so calls to unknown methods also show up in
            // calls().
            if (m_impl->recording)
                m_impl->calls.push_back(call);
        }
        const google::protobuf::MethodDescriptor* method = findTulmMethod(call.path);
        if (!method) {
            finish(grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "unknown method " + call.path), std::nullopt);
            return;
        }
        if (method->server_streaming()) {
            // Joining the set and queueing the greeting happen under one lock, so a message pushed
            // at the same moment can't get in ahead of the greeting. Streams skip scripts, holds
            // and delays.
            std::lock_guard lock(m_impl->mutex);
            m_impl->streams.insert(this);
            for (const std::string& greeting : m_impl->streamGreeting)
                push(greeting);
            return;
        }
        // Stored before the reactor is put in a waiting list, because another thread may answer it
        // from there.
        m_call = std::move(call);
        m_method = method;
        {
            std::lock_guard lock(m_impl->mutex);
            // Checking and queueing share one lock with release(), so a call can't slip in unseen
            // between the two. A hold takes precedence over a delay.
            if (m_impl->heldPaths.count(m_call.path)) {
                m_impl->heldCalls.emplace(m_call.path, this);
                return;
            }
            if (m_impl->delay.count() > 0) {
                m_impl->delayCall(this);
                return;
            }
        }
        answer();
    }

    // Unary: answers from the script, the behaviour or the default.
    void answer()
    {
        const FakeReply reply = m_impl->answer(m_call, *m_method);
        if (reply.code != grpc::StatusCode::OK) {
            finish(grpc::Status(reply.code, reply.message), reply.errorCode);
            return;
        }
        std::lock_guard lock(m_mutex);
        // Checked only after the reply was fetched, so a cancelled call that gets this far has
        // still taken its turn in the script.
        if (m_finished) // cancelled by the client while held
            return;
        if (reply.errorCode)
            m_context->AddTrailingMetadata("errorcode", *reply.errorCode);
        // Kept in a member because the buffer must outlive this function until gRPC has sent it.
        m_out = toBuffer(reply.response);
        m_finished = true;
        StartWriteAndFinish(&m_out, grpc::WriteOptions(), grpc::Status::OK);
    }

    // Stream: called with the backend's mutex held.
    void push(std::string bytes)
    {
        std::lock_guard lock(m_mutex);
        if (m_finished || m_pendingFinish)
            return;
        // gRPC allows one write at a time. If A, B and C are pushed quickly, A is sent at once
        // while B and C wait for OnWriteDone.
        m_queue.push_back(std::move(bytes));
        if (!m_writing)
            writeNext();
    }

    // Finished, or finishing once the write under way is done: nothing reaches the client any more.
    bool isEnding()
    {
        std::lock_guard lock(m_mutex);
        return m_finished || m_pendingFinish.has_value();
    }

    void finish(grpc::Status status, std::optional<std::string> errorCode)
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        // Finishing waits for the write under way and for the messages queued behind it. If
        // finish() is called again in the meantime, the later status replaces the earlier one.
        if (m_writing) {
            m_pendingFinish = std::make_pair(std::move(status), std::move(errorCode));
            return;
        }
        finishLocked(status, errorCode);
    }

    // Sends the next queued message, or carries out a postponed finish once the queue is empty.
    // After a failed write the queue is dropped, as the client can no longer be reached.
    void OnWriteDone(bool ok) override
    {
        std::lock_guard lock(m_mutex);
        m_writing = false;
        if (ok && !m_queue.empty()) {
            writeNext();
            return;
        }
        if (!ok)
            m_queue.clear();
        if (m_pendingFinish) {
            auto [status, errorCode] = std::move(*m_pendingFinish);
            m_pendingFinish.reset();
            finishLocked(status, errorCode);
        }
    }

    void OnCancel() override
    {
        // Counts only calls that had not begun to end. isEnding() has released the reactor's mutex
        // before the backend's is taken, which keeps the lock order.
        if (!isEnding()) {
            std::lock_guard lock(m_impl->mutex);
            ++m_impl->cancelled[m_context->method()];
        }
        finish(grpc::Status(grpc::StatusCode::CANCELLED, "cancelled"), std::nullopt);
    }

    // The last callback of a call. Leaving each list under the backend's mutex before the delete
    // means that whoever finds a reactor there while holding the mutex has a live one.
    void OnDone() override
    {
        {
            std::lock_guard lock(m_impl->mutex);
            m_impl->streams.erase(this);
            for (auto it = m_impl->heldCalls.begin(); it != m_impl->heldCalls.end();)
                it = it->second == this ? m_impl->heldCalls.erase(it) : std::next(it);
            for (auto it = m_impl->delayedCalls.begin(); it != m_impl->delayedCalls.end();)
                it = it->second == this ? m_impl->delayedCalls.erase(it) : std::next(it);
        }
        delete this;
    }

private:
    // Needs `m_mutex` held, a queue that isn't empty and no write under way.
    void writeNext()
    {
        m_out = toBuffer(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        StartWrite(&m_out);
    }

    // Needs `m_mutex` held. The error code travels in the trailing metadata and so must be added
    // before Finish; `m_finished` keeps Finish from being called twice.
    void finishLocked(const grpc::Status& status, const std::optional<std::string>& errorCode)
    {
        if (errorCode)
            m_context->AddTrailingMetadata("errorcode", *errorCode);
        m_finished = true;
        Finish(status);
    }

    // Not owned; the backend's destructor stops the server before this state goes away.
    FakeTulmBackend::Impl* m_impl;
    grpc::GenericCallbackServerContext* m_context;
    grpc::ByteBuffer m_in;
    grpc::ByteBuffer m_out;
    FakeCall m_call;
    const google::protobuf::MethodDescriptor* m_method = nullptr;

    std::mutex m_mutex;
    std::deque<std::string> m_queue;
    bool m_writing = false;
    bool m_finished = false;
    std::optional<std::pair<grpc::Status, std::optional<std::string>>> m_pendingFinish;
};

// Called with the mutex held.
void FakeTulmBackend::Impl::delayCall(CallReactor* reactor)
{
    // The due time is fixed here, so a later setDelay doesn't move it. The thread starts with the
    // first delayed call and runs until Impl is destroyed.
    delayedCalls.emplace(std::chrono::steady_clock::now() + delay, reactor);
    if (!delayThread.joinable())
        delayThread = std::thread([this] { answerDueCalls(); });
    // The new call may be due first: with one waiting 500 ms and the delay since cut to 50 ms, the
    // thread must wake and wait for the nearer time.
    delayChanged.notify_all();
}

void FakeTulmBackend::Impl::answerDueCalls()
{
    // Locked just once on this thread: a wait releases a single level of the recursive mutex, so a
    // second level would shut everyone else out.
    std::unique_lock lock(mutex);
    while (!closing) {
        if (delayedCalls.empty()) {
            delayChanged.wait(lock);
            continue;
        }
        // A copy, since the entry may be erased while the thread waits. After each wake the loop
        // looks at the map afresh, because stop() may have emptied it or an earlier call may have
        // joined.
        const auto due = delayedCalls.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            delayChanged.wait_until(lock, due);
            continue;
        }
        CallReactor* reactor = delayedCalls.begin()->second;
        delayedCalls.erase(delayedCalls.begin());
        // Under the mutex, as release() answers: a reactor is deleted only after taking it.
        reactor->answer();
    }
}

grpc::ServerGenericBidiReactor* FakeTulmBackend::Impl::CreateReactor(grpc::GenericCallbackServerContext* context)
{
    return new CallReactor(this, context);
}

FakeTulmBackend::FakeTulmBackend() : m_impl(std::make_unique<Impl>()) {}

FakeTulmBackend::~FakeTulmBackend()
{
    // Must come before Impl is destroyed, as the gateway and the reactors point into it.
    stop();
}

namespace {

// Hands each call to the backend's state, which survives a stop and a new start.
class Gateway final : public grpc::CallbackGenericService
{
public:
    explicit Gateway(FakeTulmBackend::Impl* impl) : m_impl(impl) {}
    grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* context) override
    {
        return m_impl->CreateReactor(context);
    }

private:
    FakeTulmBackend::Impl* m_impl;
};

} // namespace

// Starts or restarts the server; port 0 lets the system pick a free one. Unreadable key files are
// reported before a running server is touched, whereas a failure to listen leaves none running.
// `error` may be null.
bool FakeTulmBackend::start(const FakeBackendOptions& options, std::string* error)
{
    tulmSchemaFiles();
    std::shared_ptr<grpc::ServerCredentials> credentials;
    // Plain text only if both files are left out; naming just one still takes the TLS branch.
    if (options.certificateFile.empty() && options.keyFile.empty()) {
        credentials = grpc::InsecureServerCredentials();
    } else {
        grpc::SslServerCredentialsOptions::PemKeyCertPair pair;
        if (!readFile(options.keyFile, &pair.private_key) || !readFile(options.certificateFile, &pair.cert_chain)) {
            if (error)
                *error = "cannot read the certificate or key file";
            return false;
        }
        grpc::SslServerCredentialsOptions ssl;
        ssl.pem_key_cert_pairs.push_back(pair);
        credentials = grpc::SslServerCredentials(ssl);
    }
    grpc::ServerBuilder builder;
    int port = 0;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(options.port), credentials, &port);
    // The old server has to go first: it may occupy the same port, and it still uses the gateway
    // replaced below.
    if (m_server)
        stop();
    m_gateway = std::make_unique<Gateway>(m_impl.get());
    builder.RegisterCallbackGenericService(m_gateway.get());
    m_server = builder.BuildAndStart();
    if (!m_server || port == 0) {
        m_server.reset();
        if (error)
            *error = "cannot listen on 127.0.0.1:" + std::to_string(options.port);
        return false;
    }
    m_port = port;
    return true;
}

// Ends the waiting calls and open streams first, then shuts down. Holds are forgotten, but
// scripts, behaviours, recorded calls and the delay remain for the next start.
void FakeTulmBackend::stop()
{
    if (!m_server)
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->heldPaths.clear();
    }
    {
        std::lock_guard lock(m_impl->mutex);
        // Moved out under the mutex, so neither release() nor the delay thread can answer these
        // calls as well.
        auto held = std::move(m_impl->heldCalls);
        m_impl->heldCalls.clear();
        for (const auto& [path, reactor] : held)
            reactor->finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "server stopping"), std::nullopt);
        auto delayed = std::move(m_impl->delayedCalls);
        m_impl->delayedCalls.clear();
        for (const auto& [due, reactor] : delayed)
            reactor->finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "server stopping"), std::nullopt);
    }
    // Streams don't end by themselves and would use up the two seconds below. The mutex is free
    // again by then, which OnDone needs for the shutdown to complete.
    endStreams(grpc::StatusCode::UNAVAILABLE, "server stopping");
    m_server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    m_server->Wait();
    m_server.reset();
    m_port = 0;
}

void FakeTulmBackend::script(const std::string& path, FakeReply reply)
{
    script(path, std::vector<FakeReply>{std::move(reply)});
}

// Replaces what is left of an earlier script rather than adding to it; an empty list removes the
// script's effect.
void FakeTulmBackend::script(const std::string& path, std::vector<FakeReply> replies)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->scripts[path] = std::deque<FakeReply>(replies.begin(), replies.end());
}

// `service` is the short name without its package. A null behaviour brings back the empty default
// reply.
void FakeTulmBackend::setBehaviour(const std::string& service, std::shared_ptr<FakeServiceBehaviour> behaviour)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->behaviours[service] = std::move(behaviour);
}

// Affects unary calls that arrive from now on; those already delayed still get their answer when
// due.
void FakeTulmBackend::hold(const std::string& path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->heldPaths.insert(path);
}

void FakeTulmBackend::release(const std::string& path)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->heldPaths.erase(path);
    std::vector<CallReactor*> held;
    auto [first, last] = m_impl->heldCalls.equal_range(path);
    for (auto it = first; it != last; ++it)
        held.push_back(it->second);
    m_impl->heldCalls.erase(first, last);
    // Answered in order of arrival and without the backend's delay. The mutex stays held so that
    // no reactor is deleted during the loop.
    for (CallReactor* reactor : held)
        reactor->answer();
}

int FakeTulmBackend::cancelledCount(const std::string& path) const
{
    std::lock_guard lock(m_impl->mutex);
    // Looks up with find, so asking about an unknown path gives 0 and adds no entry.
    auto it = m_impl->cancelled.find(path);
    return it == m_impl->cancelled.end() ? 0 : it->second;
}

int FakeTulmBackend::heldCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return int(m_impl->heldCalls.size());
}

// Zero turns the delay off for new calls; those already waiting keep their due time.
void FakeTulmBackend::setDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->delay = delay;
}

int FakeTulmBackend::delayedCount() const
{
    std::lock_guard lock(m_impl->mutex);
    return int(m_impl->delayedCalls.size());
}

void FakeTulmBackend::setRecording(bool on)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->recording = on;
}

std::vector<FakeCall> FakeTulmBackend::calls() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->calls;
}

std::vector<FakeCall> FakeTulmBackend::calls(const std::string& path) const
{
    std::vector<FakeCall> matching;
    // Walks the copy that calls() returns, so moving entries out leaves the record intact.
    for (FakeCall& call : calls())
        if (call.path == path)
            matching.push_back(std::move(call));
    return matching;
}

// Resets the cancel counts too; scripts, holds and waiting calls stay.
void FakeTulmBackend::clearCalls()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->calls.clear();
    m_impl->cancelled.clear();
}

void FakeTulmBackend::setStreamGreeting(std::vector<std::string> messages)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->streamGreeting = std::move(messages);
}

int FakeTulmBackend::openStreamCount() const
{
    std::lock_guard lock(m_impl->mutex);
    // Skips streams that are ending but haven't reached OnDone yet.
    return int(std::count_if(m_impl->streams.begin(), m_impl->streams.end(),
                             [](CallReactor* stream) { return !stream->isEnding(); }));
}

void FakeTulmBackend::pushStreamMessage(const google::protobuf::Message& message)
{
    pushStreamBytes(message.SerializeAsString());
}

void FakeTulmBackend::pushStreamBytes(std::string bytes)
{
    // Each open stream gets the same bytes, whichever method it belongs to; with no stream open
    // they are dropped, not kept for later.
    std::lock_guard lock(m_impl->mutex);
    for (CallReactor* stream : m_impl->streams)
        stream->push(bytes);
}

void FakeTulmBackend::endStreams(grpc::StatusCode code, std::string message, std::optional<std::string> errorCode)
{
    // finish() doesn't alter the set; each stream leaves it in its own OnDone, which needs this
    // mutex. Messages pushed earlier still go out before the status unless a write fails.
    std::lock_guard lock(m_impl->mutex);
    for (CallReactor* stream : m_impl->streams)
        stream->finish(grpc::Status(code, message), errorCode);
}

} // namespace movra::fake
