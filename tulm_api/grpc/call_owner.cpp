#include "tulm_api/grpc/call_owner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace movra {

namespace {

using StartedCalls = std::vector<std::weak_ptr<OwnedCall>>;

// Orders the starts of calls and the making of owners, so an owner never takes an older call.
std::atomic<quint64> lastSequence{0};

// The calls started outside any delivery that nobody has taken yet. Kept only on the Qt thread,
// until the event loop next runs queued work: later work is not what a guard then awaits.
thread_local StartedCalls rootStarted;
thread_local bool rootFlushPosted = false;
// The calls started during the delivery under way; null outside one.
thread_local StartedCalls* deliveryStarted = nullptr;

bool onQtThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

StartedCalls* startedHere()
{
    if (deliveryStarted)
        return deliveryStarted;
    return onQtThread() ? &rootStarted : nullptr;
}

} // namespace

void OwnedCall::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (auto cancelSent = std::exchange(m_cancelSent, nullptr))
        cancelSent();
}

void OwnedCall::sent(std::function<void()> cancelSent)
{
    if (m_cancelled) {
        if (cancelSent)
            cancelSent();
        return;
    }
    m_cancelSent = std::move(cancelSent);
}

CallOwner::CallOwner() : m_createdAt(++lastSequence) {}

std::shared_ptr<CallOwner> CallOwner::create()
{
    return std::shared_ptr<CallOwner>(new CallOwner());
}

CallOwner::~CallOwner()
{
    close();
}

void CallOwner::close()
{
    if (!m_open)
        return;
    m_open = false;
    const StartedCalls calls = std::exchange(m_calls, {});
    for (const auto& weak : calls) {
        if (const auto call = weak.lock())
            call->cancel();
    }
}

void CallOwner::take(const std::shared_ptr<OwnedCall>& call)
{
    if (!call || call->m_owned)
        return;
    call->m_owned = true;
    call->m_owner = weak_from_this();
    if (!m_open) {
        call->cancel();
        return;
    }
    std::erase_if(m_calls, [](const std::weak_ptr<OwnedCall>& weak) { return weak.expired(); });
    m_calls.push_back(call);
}

void CallOwner::takeUnowned()
{
    StartedCalls* started = startedHere();
    if (!started)
        return;
    std::erase_if(*started, [this](const std::weak_ptr<OwnedCall>& weak) {
        const auto call = weak.lock();
        if (!call || call->m_owned)
            return true;
        if (call->m_startedAt <= m_createdAt)
            return false;
        take(call);
        return true;
    });
}

void CallOwner::announce(const std::shared_ptr<OwnedCall>& call)
{
    call->m_startedAt = ++lastSequence;
    StartedCalls* started = startedHere();
    if (!started)
        return;
    started->push_back(call);
    if (started == &rootStarted && !rootFlushPosted) {
        rootFlushPosted = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                rootStarted.clear();
                rootFlushPosted = false;
            },
            Qt::QueuedConnection);
    }
}

CallOwner::Delivery::Delivery(std::shared_ptr<CallOwner> owner) : m_owner(std::move(owner)), m_outer(deliveryStarted)
{
    deliveryStarted = &m_started;
}

CallOwner::Delivery::~Delivery()
{
    deliveryStarted = m_outer;
    if (!m_owner)
        return;
    for (const auto& weak : m_started) {
        if (const auto call = weak.lock())
            m_owner->take(call);
    }
}

} // namespace movra
