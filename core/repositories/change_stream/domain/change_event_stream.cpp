/*
 * Delivers items from one source to its current listeners and ends the source when it is no longer
 * needed. A stream ends once and for good, either through close(), which tells the listeners, or
 * when the last listener unsubscribes, which tells nobody. Subscriptions hold the stream strongly,
 * while the stream knows them only by number. Callbacks may re-enter these methods, so state is
 * updated or moved aside before foreign code runs.
 */
#include "core/repositories/change_stream/domain/change_event_stream.h"

#include "core/common/logging/log.h"

#include <algorithm>

namespace movra {

ChangeStreamSubscription::ChangeStreamSubscription(std::shared_ptr<ChangeEventStream> stream, quint64 id)
    : m_stream(std::move(stream))
    , m_id(id)
{
}

ChangeStreamSubscription::ChangeStreamSubscription(ChangeStreamSubscription&& other) noexcept
    : m_stream(std::move(other.m_stream))
    , m_id(other.m_id)
{
    // Listener numbers start at 1, so 0 belongs to no listener.
    other.m_id = 0;
}

ChangeStreamSubscription& ChangeStreamSubscription::operator=(ChangeStreamSubscription&& other) noexcept
{
    if (this != &other) {
        // The old listener leaves only after the new one was added: in "sub = stream->listen(...)"
        // the count goes 1, 2, 1, so the stream does not end in between. Without the self check
        // above, the object would cancel its own subscription.
        cancel();
        m_stream = std::move(other.m_stream);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

ChangeStreamSubscription::~ChangeStreamSubscription()
{
    cancel();
}

void ChangeStreamSubscription::cancel()
{
    // Moved out first: unsubscribing may drop the last reference to the stream.
    const auto stream = std::move(m_stream);
    m_stream.reset();
    if (stream) {
        stream->unsubscribe(m_id);
    }
    m_id = 0;
}

// Turns false once the stream has closed, even though this object may still hold it.
bool ChangeStreamSubscription::isActive() const
{
    return m_stream && m_stream->isSubscribed(m_id);
}

std::shared_ptr<ChangeEventStream> ChangeEventStream::create()
{
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required, since listen, dispatch and close call shared_from_this().
    return std::shared_ptr<ChangeEventStream>(new ChangeEventStream());
}

ChangeEventStream::~ChangeEventStream()
{
    cancelSource();
}

ChangeStreamSubscription ChangeEventStream::listen(OnData onData, OnError onError, OnDone onDone)
{
    // onDone runs before listen returns, so the caller does not have its subscription yet at that
    // point. The one it then gets is empty and inactive.
    if (m_done) {
        if (onDone) {
            onDone();
        }
        return ChangeStreamSubscription();
    }
    const quint64 id = ++m_lastId;
    // The shared pointers let dispatch copy listeners cheaply and keep a callback alive while it
    // cancels its own subscription. They are never null; an omitted callback is an empty function
    // inside, which is why callers test *listener.onData.
    m_listeners.push_back(Listener{id, std::make_shared<OnData>(std::move(onData)),
                                   std::make_shared<OnError>(std::move(onError)),
                                   std::make_shared<OnDone>(std::move(onDone))});
    return ChangeStreamSubscription(shared_from_this(), id);
}

void ChangeEventStream::setSource(std::unique_ptr<ChangeEventSource> source)
{
    cancelSource();
    m_source = std::move(source);
    // The stream may have ended before its source arrived; keeping the source would leave a call
    // running that nobody reads.
    if (m_done) {
        cancelSource();
    }
}

template<class Call>
void ChangeEventStream::dispatch(Call call)
{
    // A listener may drop the last reference to this stream (a reconnect replaces it).
    const auto self = shared_from_this();
    // The loop runs over a copy because callbacks may change m_listeners. If listener 1 of 1, 2
    // and 3 cancels 2 and adds 4, then 2 fails the check below, 3 is still called, and 4 first
    // hears the next item.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener& listener : listeners) {
        if (!isSubscribed(listener.id)) {
            continue;
        }
        // Nothing a listener throws may reach the event loop, nor keep the others from
        // hearing the event.
        try {
            call(listener);
        } catch (const std::exception& exception) {
            logError(QStringLiteral("A change-stream listener threw"), ExceptionError::fromException(exception),
                     QStringLiteral("ChangeEventStream"));
        } catch (...) {
            logError(QStringLiteral("A change-stream listener threw"), ExceptionError::unknown(),
                     QStringLiteral("ChangeEventStream"));
        }
    }
}

void ChangeEventStream::addData(const Result<ChangeEvent>& item)
{
    if (m_done) {
        return;
    }
    dispatch([&item](const Listener& listener) {
        if (*listener.onData) {
            (*listener.onData)(item);
        }
    });
}

// An error does not end the stream, so later items still arrive. Listeners without onError miss it
// silently.
void ChangeEventStream::addError(const ErrorPtr& error)
{
    if (m_done) {
        return;
    }
    dispatch([&error](const Listener& listener) {
        if (*listener.onError) {
            (*listener.onError)(error);
        }
    });
}

void ChangeEventStream::close()
{
    if (m_done) {
        return;
    }
    // Set before anything else runs, so a nested close() returns at once and a listener added from
    // an onDone is told of the end immediately.
    m_done = true;
    const auto self = shared_from_this();
    cancelSource();
    // With the list emptied first, subscriptions cancelled later find nothing to remove.
    const std::vector<Listener> listeners = std::move(m_listeners);
    m_listeners.clear();
    for (const Listener& listener : listeners) {
        if (*listener.onDone) {
            (*listener.onDone)();
        }
    }
}

void ChangeEventStream::unsubscribe(quint64 id)
{
    const auto before = m_listeners.size();
    std::erase_if(m_listeners, [id](const Listener& listener) { return listener.id == id; });
    // The last listener gone: nobody reads the server stream any more.
    if (before != m_listeners.size() && m_listeners.empty() && !m_done) {
        m_done = true;
        cancelSource();
    }
}

bool ChangeEventStream::isSubscribed(quint64 id) const
{
    return std::any_of(m_listeners.begin(), m_listeners.end(),
                       [id](const Listener& listener) { return listener.id == id; });
}

// m_source is already empty when cancel() runs, so a nested call does nothing. The local pointer
// keeps the source alive until cancel() has returned, then destroys it.
void ChangeEventStream::cancelSource()
{
    if (auto source = std::move(m_source)) {
        m_source.reset();
        source->cancel();
    }
}

} // namespace movra
