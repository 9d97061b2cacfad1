#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace movra {

class CallOwner;

// One backend call, from its start to its answer, as the owner that may end it sees it. Until the
// call is sent, cancelling only marks it (the data source then sends nothing); once it is sent,
// cancelling runs what the data source handed over (gRPC's TryCancel). Qt thread only.
class OwnedCall
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The call went out; `cancelSent` ends it. Runs at once when the call was cancelled meanwhile.
    void sent(std::function<void()> cancelSent);
    // The answer is in: nothing is left to cancel.
    void answered() { m_cancelSent = nullptr; }
    std::shared_ptr<CallOwner> owner() const { return m_owner.lock(); }

private:
    friend class CallOwner;
    std::weak_ptr<CallOwner> m_owner;
    std::function<void()> m_cancelSent;
    bool m_owned = false;
    bool m_cancelled = false;
    quint64 m_startedAt = 0;
};

// The backend calls of one owner, a state holder: closing it cancels those still in flight, and a
// call it is given later is cancelled at once. Qt thread only.
//
// The call sites do not name the owner; it follows from how the call starts:
// - A state holder's guard() takes the calls that the task it awaits has started: the calls begun
//   on this thread since the event loop last ran queued work, after the holder was made, that
//   nobody owns yet (a task starts at once, so its calls are begun when guard() receives it).
// - A call that no guard takes while the answer of another call is being delivered belongs to that
//   call's owner: the later calls of a repository's or use case's chain follow the first.
// - Any other call belongs to nobody and runs to its end.
class CallOwner : public std::enable_shared_from_this<CallOwner>
{
public:
    static std::shared_ptr<CallOwner> create();
    ~CallOwner();
    CallOwner(const CallOwner&) = delete;
    CallOwner& operator=(const CallOwner&) = delete;

    // Cancels the calls in flight. Idempotent.
    void close();
    bool isOpen() const { return m_open; }

    // Takes `call` unless another owner has it.
    void take(const std::shared_ptr<OwnedCall>& call);
    // Takes the calls nobody owns yet that were started since this owner was made and since the
    // event loop last ran queued work (within the delivery of an answer: during that delivery).
    void takeUnowned();

    // A data source announces every call as it starts, before anything is sent.
    static void announce(const std::shared_ptr<OwnedCall>& call);

    // Wraps the delivery of one call's answer (the resumption of what awaited it): the calls
    // started meanwhile that no guard takes go to `owner`, the owner of the answered call (none
    // when it has none).
    class Delivery
    {
    public:
        explicit Delivery(std::shared_ptr<CallOwner> owner);
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        std::shared_ptr<CallOwner> m_owner;
        std::vector<std::weak_ptr<OwnedCall>> m_started;
        std::vector<std::weak_ptr<OwnedCall>>* m_outer;
    };

private:
    CallOwner();

    quint64 m_createdAt;
    bool m_open = true;
    std::vector<std::weak_ptr<OwnedCall>> m_calls;
};

using CallOwnerPtr = std::shared_ptr<CallOwner>;

} // namespace movra
