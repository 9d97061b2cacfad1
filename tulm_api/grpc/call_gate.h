#pragma once

#include <QObject>
#include <QRecursiveMutex>

#include <coroutine>
#include <functional>
#include <memory>
#include <unordered_set>

namespace grpc {
class ClientContext;
}

namespace movra {

class OwnedCall;

// The one way from a gRPC thread back to the Qt thread.
//
// A completion callback runs on a gRPC thread and may only hand its suspended coroutine to the
// gate. The owner (a data source, a server stream) closes the gate when it goes away: the calls
// still in flight are cancelled, and a coroutine whose owner is gone is never resumed. Such a
// frame is parked for the rest of the run rather than destroyed: destroying it from outside would
// leave the frames awaiting it dangling, resuming it would touch the dead owner. (A state holder
// that goes away cancels its calls through its CallOwner instead; their answers still come back,
// as failures its guard drops, so nothing of it is parked.)
class CallGate : public std::enable_shared_from_this<CallGate>
{
public:
    static std::shared_ptr<CallGate> create();
    ~CallGate();
    CallGate(const CallGate&) = delete;
    CallGate& operator=(const CallGate&) = delete;

    // Thread-safe. Resumes `coroutine` later on the Qt thread, unless the gate is closed by then.
    // With `answered`, the resumption is the delivery of that call's answer: calls started during
    // it belong to that call's owner (see CallOwner); without, to nobody.
    void resume(std::coroutine_handle<> coroutine, std::shared_ptr<OwnedCall> answered = nullptr);
    // Thread-safe. Runs `task` later on the Qt thread, unless the gate is closed by then.
    void post(std::function<void()> task);

    // Qt thread. Cancels the calls in flight. Idempotent.
    void close();
    bool isOpen() const;

    // In-flight calls, cancelled on close. Thread-safe.
    void track(grpc::ClientContext* context);
    void untrack(grpc::ClientContext* context);

    // Frames abandoned by closed gates (for tests).
    static std::size_t parkedCount();

private:
    CallGate();

    // Recursive: TryCancel may run a completion callback inline, which untracks and posts.
    mutable QRecursiveMutex m_mutex;
    bool m_open = true;
    QObject* m_receiver; // lives on the Qt thread for the whole run, shared by every gate
    std::unordered_set<grpc::ClientContext*> m_inFlight;
};

using CallGatePtr = std::shared_ptr<CallGate>;

} // namespace movra
