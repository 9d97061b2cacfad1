#include "tulm_api/grpc/call_gate.h"

#include "tulm_api/grpc/call_owner.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <grpcpp/client_context.h>

#include <vector>

namespace movra {

namespace {

// Reachable on purpose (see the class comment); guarded because gates close on the Qt thread only
// but tests may read the count from anywhere.
QMutex parkedMutex;
std::vector<std::coroutine_handle<>>& parkedFrames()
{
    static auto* frames = new std::vector<std::coroutine_handle<>>();
    return *frames;
}

void park(std::coroutine_handle<> coroutine)
{
    QMutexLocker lock(&parkedMutex);
    parkedFrames().push_back(coroutine);
}

// One receiver serves every gate, made by the first gate on the Qt thread and kept for the run:
// a receiver of each gate's own had to be deleted later, which never happens once the event loop
// has ended, and a gate may go away inside a call that the receiver is delivering.
QObject* qtThreadReceiver()
{
    static auto* receiver = [] {
        auto* object = new QObject();
        // Named so that a measure can tell the backend's answers from the client's own work.
        object->setObjectName(QStringLiteral("callGateReplies"));
        return object;
    }();
    return receiver;
}

} // namespace

std::shared_ptr<CallGate> CallGate::create()
{
    return std::shared_ptr<CallGate>(new CallGate());
}

CallGate::CallGate() : m_receiver(qtThreadReceiver()) {}

CallGate::~CallGate()
{
    close();
}

void CallGate::resume(std::coroutine_handle<> coroutine, std::shared_ptr<OwnedCall> answered)
{
    QMutexLocker lock(&m_mutex);
    QMetaObject::invokeMethod(
        m_receiver,
        [self = shared_from_this(), coroutine, answered = std::move(answered)] {
            if (!self->isOpen()) {
                park(coroutine);
                return;
            }
            // The continuation belongs to the answered call's owner, and to nobody without one.
            const CallOwner::Scope scope(answered ? answered->owner() : nullptr);
            coroutine.resume();
        },
        Qt::QueuedConnection);
}

void CallGate::post(std::function<void()> task)
{
    QMutexLocker lock(&m_mutex);
    QMetaObject::invokeMethod(
        m_receiver,
        [self = shared_from_this(), task = std::move(task)] {
            if (self->isOpen())
                task();
        },
        Qt::QueuedConnection);
}

void CallGate::close()
{
    QMutexLocker lock(&m_mutex);
    if (!m_open)
        return;
    m_open = false;
    std::unordered_set<grpc::ClientContext*> inFlight;
    inFlight.swap(m_inFlight);
    // A context leaves the set (under this lock) before the frame that owns it can be resumed and
    // destroyed, so every pointer here is alive.
    for (grpc::ClientContext* context : inFlight)
        context->TryCancel();
}

bool CallGate::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

void CallGate::track(grpc::ClientContext* context)
{
    QMutexLocker lock(&m_mutex);
    if (m_open)
        m_inFlight.insert(context);
    else
        context->TryCancel();
}

void CallGate::untrack(grpc::ClientContext* context)
{
    QMutexLocker lock(&m_mutex);
    m_inFlight.erase(context);
}

std::size_t CallGate::parkedCount()
{
    QMutexLocker lock(&parkedMutex);
    return parkedFrames().size();
}

} // namespace movra
