/*
 * Turns events from a paged list into page reads and keeps the result as one window,
 * firstPageLoaded to lastPageLoaded. Refresh and search empty the window and queue a load-next
 * event that reads page 1, while focus replaces it with the one page the use case names. Handlers
 * that read a page mark the state as loading, remember m_window, await the use case and apply the
 * answer only if m_window is unchanged. Changes made while they waited are kept, because the state
 * is read again after the wait. A failed read leaves the pages already loaded in place.
 */
#pragma once

#include "core/common/logging/log.h"
#include "core/bloc/async_delay.h"
#include "core/bloc/bloc.h"
#include "core/bloc/paginated_data_use_case.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QDebug>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

namespace movra {

// A window of consecutive loaded pages, the search text and the load status.
template<class T>
struct PaginatedDataState
{
    QList<T> results;               // the elements of the loaded pages, in page order
    std::optional<T> focusedResult; // the element the list was opened at
    int firstPageLoaded = 1;
    int lastPageLoaded = 0;  // 0: nothing loaded yet
    int limit = 100;         // page size; fixed for a holder
    bool hasNextPage = true; // loading forwards may still find elements
    QString query;           // empty: no search
    bool isLoading = false;
    FailurePtr failure;

    // An empty window has lastPageLoaded 0 and firstPageLoaded 1, so the first forward load asks
    // for page 1 and a backward load does nothing.
    static PaginatedDataState initial(int limit)
    {
        PaginatedDataState state;
        state.limit = limit;
        return state;
    }

    bool isSearching() const { return !query.isEmpty(); }

    // The holder ignores a state equal to the current one, so a field left out here could change
    // without anyone being told.
    bool operator==(const PaginatedDataState& other) const
    {
        return results == other.results && focusedResult == other.focusedResult &&
               firstPageLoaded == other.firstPageLoaded && lastPageLoaded == other.lastPageLoaded &&
               limit == other.limit && hasNextPage == other.hasNextPage && query == other.query &&
               isLoading == other.isLoading && sameFailure(failure, other.failure);
    }
};

namespace detail {

// Picks at compile time: toString() when its result converts to QString, otherwise the type's
// QDebug output. A type with neither does not compile here.
template<class T>
QString elementText(const T& element)
{
    if constexpr (requires {
                      {
                          element.toString()
                          } -> std::convertible_to<QString>;
                  }) {
        return element.toString();
    } else {
        QString text;
        QDebug(&text).noquote().nospace() << element;
        return text;
    }
}

} // namespace detail

// Drops the pages, the focused element, the failure and the search text, then reads page 1 again;
// the page size stays.
struct PaginatedRefreshPageEvent
{
    bool operator==(const PaginatedRefreshPageEvent&) const = default;
};

struct PaginatedLoadNextPageEvent
{
    bool operator==(const PaginatedLoadNextPageEvent&) const = default;
};

struct PaginatedLoadPreviousPageEvent
{
    bool operator==(const PaginatedLoadPreviousPageEvent&) const = default;
};

template<class T>
struct PaginatedFocusElementEvent
{
    T element;

    bool operator==(const PaginatedFocusElementEvent& other) const { return element == other.element; }
    QString toString() const
    {
        return QStringLiteral("PaginatedFocusResultEvent(element: ") + detail::elementText(element) + u')';
    }
};

template<class T>
struct PaginatedElementDeletedEvent
{
    T element;

    bool operator==(const PaginatedElementDeletedEvent& other) const { return element == other.element; }
    QString toString() const
    {
        return QStringLiteral("PaginatedElementDeletedEvent(element: ") + detail::elementText(element) + u')';
    }
};

struct PaginatedSearchEvent
{
    QString query;

    bool operator==(const PaginatedSearchEvent&) const = default;
    QString toString() const { return QStringLiteral("PaginatedSearchEvent(query: ") + query + u')'; }
};

template<class T>
using PaginatedDataEvent =
    std::variant<PaginatedRefreshPageEvent, PaginatedLoadNextPageEvent, PaginatedLoadPreviousPageEvent,
                 PaginatedFocusElementEvent<T>, PaginatedElementDeletedEvent<T>, PaginatedSearchEvent>;

// The state holder behind every paged list and paged combo box. It loads pages from a
// use case, extends the window forwards (one load at a time, in order) and backwards,
// restarts it around one element, searches 300 ms after the last keystroke, and drops
// deleted elements. Nothing is loaded before the first refresh, load, search or focus.
//
// A load whose window has been reset meanwhile (by a refresh, a search taking effect or a
// focus) is discarded when it completes, so a page of an older query or an older window
// never lands in the current one.
template<class T>
class PaginatedDataBloc : public Bloc<PaginatedDataEvent<T>, PaginatedDataState<T>>
{
public:
    using State = PaginatedDataState<T>;
    using Event = PaginatedDataEvent<T>;
    using Base = Bloc<Event, State>;

    static constexpr int kDefaultLimit = 100;
    static constexpr std::chrono::milliseconds kSearchDelay{300};

    explicit PaginatedDataBloc(std::shared_ptr<PaginatedDataUseCase<T>> useCase, int limit = kDefaultLimit,
                               std::shared_ptr<AsyncDelay> delay = std::make_shared<QtAsyncDelay>(),
                               QObject* parent = nullptr)
        : Base(State::initial(limit), parent)
        , m_useCase(std::move(useCase))
        , m_delay(std::move(delay))
    {
        this->template on<PaginatedRefreshPageEvent>(
            [this](PaginatedRefreshPageEvent, Emitter<State> emitter) { onRefresh(emitter); },
            EventTransformer::concurrent);
        // Queued load-next events run one after another: two in a row read pages 1 and 2, not page
        // 1 twice. After a refresh the new load waits until the outdated one has come back and
        // been discarded.
        this->template on<PaginatedLoadNextPageEvent>(
            [this](PaginatedLoadNextPageEvent, Emitter<State> emitter) { return onLoadNext(emitter); },
            EventTransformer::sequential);
        this->template on<PaginatedLoadPreviousPageEvent>(
            [this](PaginatedLoadPreviousPageEvent, Emitter<State> emitter) { return onLoadPrevious(emitter); },
            EventTransformer::concurrent);
        this->template on<PaginatedFocusElementEvent<T>>(
            [this](PaginatedFocusElementEvent<T> event, Emitter<State> emitter) {
                return onFocus(std::move(event.element), emitter);
            },
            EventTransformer::concurrent);
        this->template on<PaginatedElementDeletedEvent<T>>(
            [this](PaginatedElementDeletedEvent<T> event, Emitter<State> emitter) {
                onDeleted(event.element, emitter);
            },
            EventTransformer::concurrent);
        // A newer search ends the one still waiting, so three letters typed quickly start one
        // load.
        this->template on<PaginatedSearchEvent>(
            [this](PaginatedSearchEvent event, Emitter<State> emitter) {
                return onSearch(std::move(event.query), emitter);
            },
            EventTransformer::restartable);

        // Each new failure is logged once, however often states carrying it are emitted.
        this->subscribe(nullptr, [](const State& previous, const State& current) {
            // startLoading() clears the failure, so a retry that fails in the same way counts as
            // new and is logged again.
            if (current.failure && !sameFailure(previous.failure, current.failure)) {
                logError(current.failure->toString(),
                         current.failure->error() ? current.failure->error() : ErrorPtr(current.failure),
                         QStringLiteral("PaginatedDataBloc"), current.failure->stackTrace());
            }
        });
    }

private:
    void startLoading(const Emitter<State>& emitter)
    {
        State next = this->state();
        next.isLoading = true;
        next.failure = nullptr;
        emitter(std::move(next));
    }

    // Works from the current state, so the loaded pages and their numbers stay and a later load
    // event can ask for the same page again.
    void fail(const Emitter<State>& emitter, FailurePtr failure)
    {
        State next = this->state();
        next.isLoading = false;
        next.failure = std::move(failure);
        emitter(std::move(next));
    }

    static FailurePtr boundFailure(const QString& message)
    {
        return std::make_shared<const UnknownFailure>(500, message);
    }
    // A page is never longer than asked for: a longer one is refused, not kept.
    static FailurePtr oversizedPage(qsizetype received, int limit)
    {
        return boundFailure(
            QStringLiteral("The backend sent %1 elements for a page of at most %2").arg(received).arg(limit));
    }

    // Static and given its arguments by value, so the coroutine keeps the use case and the query
    // alive by itself and never reads the bloc.
    static QCoro::Task<Result<QList<T>>> fetch(std::shared_ptr<PaginatedDataUseCase<T>> useCase, int limit, int page,
                                               QString query)
    {
        if (query.isEmpty()) {
            co_return co_await useCase->get(limit, page);
        }
        co_return co_await useCase->search(limit, page, std::move(query));
    }

    void onRefresh(const Emitter<State>& emitter)
    {
        ++m_window;
        // The limit is carried over explicitly because initial() sets the other fields back to
        // their defaults, the query included.
        emitter(State::initial(this->state().limit));
        this->add(PaginatedLoadNextPageEvent{});
    }

    QCoro::Task<> onLoadNext(Emitter<State> emitter)
    {
        // The loading flag can be set here by a backward load or a focus; the event is then
        // dropped, not queued.
        if (this->state().isLoading || !this->state().hasNextPage) {
            co_return;
        }
        // Keeps lastPageLoaded + 1 within int: at 2147483646 or above, which a focus answer could
        // also set, nothing more is read.
        if (this->state().lastPageLoaded >= std::numeric_limits<int>::max() - 1) {
            // No page lies beyond the last number a page can have.
            State last = this->state();
            // Emitted before fail(), which builds on the current state; from then on the check at
            // the top drops further load-next events until a reset.
            last.hasNextPage = false;
            emitter(std::move(last));
            fail(emitter, boundFailure(QStringLiteral("The list has no further page number")));
            co_return;
        }
        startLoading(emitter);
        const State started = this->state();
        const quint64 window = m_window;
        const int page = started.lastPageLoaded + 1;
        const Result<QList<T>> result =
            co_await emitter.guard([&] { return fetch(m_useCase, started.limit, page, started.query); });
        if (m_window != window) {
            co_return; // the window was reset meanwhile; its own load follows
        }
        result.when(
            [&](const QList<T>& elements) {
                // With a limit of 100, 101 elements fail; lastPageLoaded stays, so the next event
                // asks for this page again.
                if (elements.size() > started.limit) {
                    fail(emitter, oversizedPage(elements.size(), started.limit));
                    return;
                }
                // Read again after the wait, since elements may have been deleted meanwhile;
                // appending to `started` would bring them back.
                State next = this->state();
                next.results.append(elements);
                next.lastPageLoaded = page;
                // Only an empty page ends the list. With a limit of 100, a page of 40 still leaves
                // this true and the next read finds out.
                next.hasNextPage = !elements.isEmpty();
                next.isLoading = false;
                emitter(std::move(next));
            },
            [&](const FailurePtr& failure) { fail(emitter, failure); });
        State settled = this->state();
        settled.isLoading = false;
        emitter(std::move(settled));
    }

    QCoro::Task<> onLoadPrevious(Emitter<State> emitter)
    {
        // A backward load sets isLoading before its first wait, so although these handlers run
        // concurrently a second one returns here.
        if (this->state().isLoading || this->state().firstPageLoaded <= 1) {
            co_return;
        }
        startLoading(emitter);
        const State started = this->state();
        const quint64 window = m_window;
        const int page = started.firstPageLoaded - 1;
        const Result<QList<T>> result =
            co_await emitter.guard([&] { return fetch(m_useCase, started.limit, page, started.query); });
        // The state now belongs to a newer window, so the loading flag is left alone too.
        if (m_window != window) {
            co_return;
        }
        result.when(
            [&](const QList<T>& elements) {
                if (elements.size() > started.limit) {
                    fail(emitter, oversizedPage(elements.size(), started.limit));
                    return;
                }
                State next = this->state();
                // Goes in front to keep page order: with pages 5 to 6 loaded, page 4 is put before
                // them and firstPageLoaded becomes 4.
                next.results = elements + next.results;
                next.firstPageLoaded = page;
                next.isLoading = false;
                emitter(std::move(next));
            },
            [&](const FailurePtr& failure) { fail(emitter, failure); });
    }

    QCoro::Task<> onFocus(T element, Emitter<State> emitter)
    {
        // Bumped before the request, so loads under way are discarded and of two focuses the later
        // one wins. The old results stay in the state until the answer comes.
        const quint64 window = ++m_window;
        startLoading(emitter);
        const auto useCase = m_useCase;
        const Result<PaginatedData<T>> result =
            co_await emitter.guard([&] { return useCase->getPageForElement(element, this->state().limit); });
        if (m_window != window) {
            co_return;
        }
        result.when(
            [&](const PaginatedData<T>& answer) {
                if (answer.results.size() > this->state().limit) {
                    fail(emitter, oversizedPage(answer.results.size(), this->state().limit));
                    return;
                }
                // Pages count from 1; with page 0 stored, the next forward load would ask for page
                // 1 as if nothing were loaded.
                if (answer.page < 1) {
                    fail(emitter, boundFailure(QStringLiteral("The backend named page %1").arg(answer.page)));
                    return;
                }
                State next = this->state();
                next.results = answer.results;
                // The window shrinks to this page: for page 7 the next loads ask for 8 forwards
                // and 6 backwards.
                next.firstPageLoaded = answer.page;
                next.lastPageLoaded = answer.page;
                next.hasNextPage = !answer.results.isEmpty();
                next.focusedResult = element;
                next.isLoading = false;
                emitter(std::move(next));
            },
            [&](const FailurePtr& failure) { fail(emitter, failure); });
    }

    void onDeleted(const T& element, const Emitter<State>& emitter)
    {
        State next = this->state();
        // Page numbers and m_window stay as they are, so a load under way still lands.
        next.results.removeIf([&element](const T& candidate) { return candidate == element; });
        if (next.focusedResult && *next.focusedResult == element) {
            next.focusedResult.reset();
        }
        emitter(std::move(next));
    }

    QCoro::Task<> onSearch(QString query, Emitter<State> emitter)
    {
        // Returning to the text already applied also ends a pending search: with "cat" applied,
        // "cats" and then "cat" within 300 ms reads nothing.
        if (query == this->state().query) {
            co_return;
        }
        const auto delay = m_delay;
        // A newer keystroke restarts this handler: the guard then ends it here.
        co_await emitter.guard([&] { return delay->wait(kSearchDelay); });
        // Bumped only after the delay, so loads of the old query may still land while the user
        // types.
        ++m_window;
        State next = State::initial(this->state().limit);
        next.query = std::move(query);
        emitter(std::move(next));
        this->add(PaginatedLoadNextPageEvent{});
    }

    std::shared_ptr<PaginatedDataUseCase<T>> m_useCase;
    std::shared_ptr<AsyncDelay> m_delay;
    quint64 m_window = 0; // bumped whenever the window is reset
};

} // namespace movra
