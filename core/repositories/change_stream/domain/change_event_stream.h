#pragma once

#include "core/common/error_object.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "tulm_api/result/result.h"

#include <functional>
#include <memory>
#include <vector>

namespace movra {

class ChangeEventStream;

// The producer behind a stream (the server call); cancelled when the last listener goes
// or the stream is destroyed.
class ChangeEventSource
{
public:
    virtual ~ChangeEventSource() = default;
    virtual void cancel() = 0;
};

// One listener's hold on a stream. Cancels itself when destroyed; while it exists it keeps
// the stream alive.
class ChangeStreamSubscription
{
public:
    ChangeStreamSubscription() = default;
    ChangeStreamSubscription(ChangeStreamSubscription&& other) noexcept;
    ChangeStreamSubscription& operator=(ChangeStreamSubscription&& other) noexcept;
    ChangeStreamSubscription(const ChangeStreamSubscription&) = delete;
    ChangeStreamSubscription& operator=(const ChangeStreamSubscription&) = delete;
    ~ChangeStreamSubscription();

    // Nothing more is delivered to this listener. Idempotent.
    void cancel();
    bool isActive() const;

private:
    friend class ChangeEventStream;
    ChangeStreamSubscription(std::shared_ptr<ChangeEventStream> stream, quint64 id);

    std::shared_ptr<ChangeEventStream> m_stream;
    quint64 m_id = 0;
};

// A stream of change events with any number of listeners (one that subscribes later misses
// what was delivered before). Each item is a Result: a stream error arrives as a failure
// item, not as an error. An exception while turning a response into an event arrives as an
// error. After the end nothing more arrives. When the last listener cancels, the source (the
// server call) is cancelled and the stream is done: a reconnect registers a new stream.
// Everything happens on the UI thread; a listener may cancel subscriptions or drop the
// stream from inside a callback.
class ChangeEventStream : public std::enable_shared_from_this<ChangeEventStream>
{
public:
    using OnData = std::function<void(const Result<ChangeEvent>&)>;
    using OnError = std::function<void(const ErrorPtr&)>;
    using OnDone = std::function<void()>;

    static std::shared_ptr<ChangeEventStream> create();
    ~ChangeEventStream();
    ChangeEventStream(const ChangeEventStream&) = delete;
    ChangeEventStream& operator=(const ChangeEventStream&) = delete;

    // A listener added after the end is told onDone at once.
    [[nodiscard]] ChangeStreamSubscription listen(OnData onData, OnError onError = {}, OnDone onDone = {});

    bool isDone() const { return m_done; }
    int listenerCount() const { return int(m_listeners.size()); }

    // Producer side.
    void setSource(std::unique_ptr<ChangeEventSource> source);
    void addData(const Result<ChangeEvent>& item);
    void addError(const ErrorPtr& error);
    void close();

private:
    friend class ChangeStreamSubscription;
    struct Listener
    {
        quint64 id;
        std::shared_ptr<OnData> onData;
        std::shared_ptr<OnError> onError;
        std::shared_ptr<OnDone> onDone;
    };

    ChangeEventStream() = default;
    void unsubscribe(quint64 id);
    bool isSubscribed(quint64 id) const;
    template<class Call>
    void dispatch(Call call);
    void cancelSource();

    std::vector<Listener> m_listeners;
    std::unique_ptr<ChangeEventSource> m_source;
    quint64 m_lastId = 0;
    bool m_done = false;
};

} // namespace movra
