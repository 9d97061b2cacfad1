/*
 * Ties a backend call to the operation that started it, so that closing the operation's owner
 * cancels the call. A Scope puts an owner in a thread-local slot, announce() hands a starting call
 * to that owner, and close() cancels its calls, then closes its child owners. Calls and children
 * are held weakly, so being listed keeps neither alive.
 */
#include "tulm_api/grpc/call_owner.h"

#include <algorithm>

namespace movra {

namespace {

// The owner of the scope under way on this thread (see CallOwner::Scope).
thread_local std::shared_ptr<CallOwner> currentOwner;

template<class T>
void dropExpired(std::vector<std::weak_ptr<T>>& list)
{
    std::erase_if(list, [](const std::weak_ptr<T>& weak) { return weak.expired(); });
}

} // namespace

void OwnedCall::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Moved out before it runs, so an answered() arriving from inside the callback cannot destroy
    // the function while it executes.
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

std::shared_ptr<CallOwner> CallOwner::create(const std::shared_ptr<CallOwner>& parent)
{
    auto owner = std::shared_ptr<CallOwner>(new CallOwner());
    if (parent) {
        if (!parent->m_open) {
            owner->m_open = false;
        } else {
            // Pruning at each insertion keeps a long-lived parent's list from filling with owners
            // already gone.
            dropExpired(parent->m_children);
            parent->m_children.push_back(owner);
        }
    }
    return owner;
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
    const auto calls = std::exchange(m_calls, {});
    for (const auto& weak : calls) {
        if (const auto call = weak.lock())
            call->cancel();
    }
    const auto children = std::exchange(m_children, {});
    for (const auto& weak : children) {
        if (const auto child = weak.lock())
            child->close();
    }
}

void CallOwner::take(const std::shared_ptr<OwnedCall>& call)
{
    // m_owned stays true after the owner is gone, so a call never passes to a second one.
    if (!call || call->m_owned)
        return;
    call->m_owned = true;
    call->m_owner = weak_from_this();
    if (!m_open) {
        call->cancel();
        return;
    }
    dropExpired(m_calls);
    m_calls.push_back(call);
}

void CallOwner::announce(const std::shared_ptr<OwnedCall>& call)
{
    if (currentOwner)
        currentOwner->take(call);
}

std::shared_ptr<CallOwner> CallOwner::current()
{
    return currentOwner;
}

// Scopes nest: with B opened inside A, B's end puts A back.
CallOwner::Scope::Scope(std::shared_ptr<CallOwner> owner) : m_outer(std::exchange(currentOwner, std::move(owner))) {}

CallOwner::Scope::~Scope()
{
    currentOwner = std::move(m_outer);
}

} // namespace movra
