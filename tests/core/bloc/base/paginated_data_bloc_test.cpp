/*
 * Drives PaginatedDataBloc with events while the test itself answers the backend calls and moves
 * the clock, so it decides how loads, searches and focuses overlap. An event added to the bloc
 * shows up as a pending call in the fake use case; the test inspects that call, answers it and
 * reads the state at once, with no event loop running. A call has to be inspected before it is
 * answered, because answering removes it from the queue. Teardown finishes what a test leaves
 * open.
 */
#include "core/bloc/paginated_data_bloc.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tests/core/bloc/manual_event.h"
#include "tulm_api/failures/unknown_failure.h"
#include "tulm_api/identifiers/identifiers.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>
#include <optional>

namespace movra {
namespace {

using namespace std::chrono_literals;
using testing::ManualAsyncDelay;
using testing::ManualEvent;
using Id = MedicalCaseId;
using Ids = QList<Id>;

Ids ids(std::initializer_list<const char*> values)
{
    Ids list;
    for (const char* value : values) {
        list.append(Id(QString::fromLatin1(value)));
    }
    return list;
}

// A use case whose calls stay pending until the test answers them.
class FakeUseCase final : public PaginatedDataUseCase<Id>
{
public:
    // Shared by the test and the suspended coroutine. The coroutine holds its own pointer, so a
    // call can leave the queue before it is resumed.
    struct Call
    {
        QString kind; // "get", "search", "focus"
        int limit = 0;
        int page = 0;
        QString query;
        std::optional<Id> element;
        ManualEvent answered;
        Result<Ids> list;
        Result<PaginatedData<Id>> focused;
    };

    QCoro::Task<Result<Ids>> get(int limit, int page) override
    {
        // The call is queued before the coroutine suspends, so the test finds it as soon as the
        // bloc has asked. The result is read only after the event, so it must be filled in before
        // set().
        auto call = record("get", limit, page, {}, {});
        co_await call->answered;
        co_return call->list;
    }
    QCoro::Task<Result<Ids>> search(int limit, int page, QString query) override
    {
        auto call = record("search", limit, page, query, {});
        co_await call->answered;
        co_return call->list;
    }
    QCoro::Task<Result<PaginatedData<Id>>> getPageForElement(Id element, int limit) override
    {
        // The page is recorded as 0 because a focus asks by element; the page number comes back in
        // the answer.
        auto call = record("focus", limit, 0, {}, element);
        co_await call->answered;
        co_return call->focused;
    }

    // Answers the oldest pending call (or the one at `index`).
    void answer(Ids page, size_t index = 0)
    {
        // The call is taken out before it is resumed, since the bloc may ask for its next page
        // inside set(). That new call then sits in a queue that no longer holds the answered one.
        auto call = take(index);
        // This fills list only, which the focus coroutine does not read; a focus call needs
        // answerFocus().
        call->list = Result<Ids>::success(std::move(page));
        call->answered.set();
    }
    void answerFailure(FailurePtr failure)
    {
        auto call = take(0);
        // Both results get the failure, so this works for whichever kind of call is the oldest.
        call->list = Result<Ids>::failure(failure);
        call->focused = Result<PaginatedData<Id>>::failure(failure);
        call->answered.set();
    }
    void answerFocus(int page, Ids results, size_t index = 0)
    {
        auto call = take(index);
        call->focused = Result<PaginatedData<Id>>::success({page, std::move(results)});
        call->answered.set();
    }

    // Looks at a call without removing it. An index past the end gives null and, unlike take(),
    // reports no test failure.
    std::shared_ptr<Call> pending(size_t index = 0) const
    {
        return index < m_pending.size() ? m_pending[index] : nullptr;
    }
    size_t pendingCount() const { return m_pending.size(); }
    int callCount = 0;

private:
    std::shared_ptr<Call> record(const char* kind, int limit, int page, QString query, std::optional<Id> element)
    {
        auto call = std::make_shared<Call>();
        call->kind = QString::fromLatin1(kind);
        call->limit = limit;
        call->page = page;
        call->query = std::move(query);
        call->element = std::move(element);
        m_pending.push_back(call);
        ++callCount;
        return call;
    }
    std::shared_ptr<Call> take(size_t index)
    {
        if (index >= m_pending.size()) {
            // ADD_FAILURE marks the test as failed but does not stop it, so the caller still gets
            // an unqueued call that it can fill and set without waking anyone.
            ADD_FAILURE() << "no call to answer";
            return std::make_shared<Call>();
        }
        auto call = m_pending[index];
        // Erasing keeps the order of the remaining calls, so index 0 stays the oldest. With calls
        // A and B, taking index 1 leaves A at 0.
        m_pending.erase(m_pending.begin() + std::ptrdiff_t(index));
        return call;
    }

    std::deque<std::shared_ptr<Call>> m_pending;
};

class PaginatedDataBlocTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order, so the use case and the delay must stand above the
    // bloc that is built from them.
    std::shared_ptr<FakeUseCase> useCase = std::make_shared<FakeUseCase>();
    std::shared_ptr<ManualAsyncDelay> delay = std::make_shared<ManualAsyncDelay>();
    std::unique_ptr<PaginatedDataBloc<Id>> bloc =
        std::make_unique<PaginatedDataBloc<Id>>(useCase, PaginatedDataBloc<Id>::kDefaultLimit, delay);

    // Calls and delays a test leaves pending are completed once the holder is gone, so no
    // coroutine stays suspended (and reported as a leak) after the test.
    void TearDown() override
    {
        // The bloc goes first: while it lives, an answer can start a queued load, and the loop
        // below would keep finding new calls.
        bloc.reset();
        while (useCase->pendingCount() > 0) {
            useCase->answerFailure(makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("torn down")));
        }
        // One hour is far past the 300 ms search delay, so a search still waiting is woken here.
        delay->advance(std::chrono::hours(1));
    }

    const PaginatedDataState<Id>& state() const { return bloc->state(); }

    // Loads the first page with these elements.
    void loadFirstPage(Ids page)
    {
        // add() reaches the use case before it returns when no other load is running, so the
        // answer on the next line finds its call.
        bloc->add(PaginatedLoadNextPageEvent{});
        useCase->answer(std::move(page));
    }
};

TEST_F(PaginatedDataBlocTest, NothingLoadsBeforeTheFirstEvent)
{
    EXPECT_EQ(useCase->callCount, 0);
    // The fixture builds the bloc with kDefaultLimit, so this also pins that constant to 100.
    EXPECT_EQ(state(), PaginatedDataState<Id>::initial(100));
}

TEST_F(PaginatedDataBlocTest, PagesLoadForwardsUntilAnEmptyPage)
{
    bloc->add(PaginatedLoadNextPageEvent{});
    ASSERT_EQ(useCase->pendingCount(), 1u);
    EXPECT_EQ(useCase->pending()->kind, "get");
    EXPECT_EQ(useCase->pending()->page, 1);
    EXPECT_EQ(useCase->pending()->limit, 100);
    EXPECT_TRUE(state().isLoading);

    useCase->answer(ids({"a", "b"})); // fewer than the page size: there may still be more
    EXPECT_EQ(state().results, ids({"a", "b"}));
    EXPECT_EQ(state().lastPageLoaded, 1);
    EXPECT_TRUE(state().hasNextPage);
    EXPECT_FALSE(state().isLoading);

    bloc->add(PaginatedLoadNextPageEvent{});
    EXPECT_EQ(useCase->pending()->page, 2);
    // The empty page still counts as loaded: lastPageLoaded goes from 1 to 2 while the results
    // stay as they were.
    useCase->answer({});
    EXPECT_FALSE(state().hasNextPage);
    EXPECT_EQ(state().lastPageLoaded, 2);
    EXPECT_EQ(state().results, ids({"a", "b"}));

    bloc->add(PaginatedLoadNextPageEvent{});
    EXPECT_EQ(useCase->pendingCount(), 0u) << "no load after the empty page";
}

TEST_F(PaginatedDataBlocTest, LoadNextEventsAreQueuedAndLoadOneAfterAnother)
{
    bloc->add(PaginatedLoadNextPageEvent{});
    bloc->add(PaginatedLoadNextPageEvent{});
    ASSERT_EQ(useCase->pendingCount(), 1u) << "the second waits for the first";
    // Answering the first load starts the second inside this call. Its page is worked out from the
    // state at that moment, so it asks for page 2; worked out when the event was added, it would
    // have been page 1 again.
    useCase->answer(ids({"a"}));
    ASSERT_EQ(useCase->pendingCount(), 1u);
    EXPECT_EQ(useCase->pending()->page, 2);
    useCase->answer(ids({"b"}));
    EXPECT_EQ(state().results, ids({"a", "b"}));
    EXPECT_EQ(state().lastPageLoaded, 2);
}

TEST_F(PaginatedDataBlocTest, LoadsDoNothingWhileAnotherLoadRunsOrAtTheFirstPage)
{
    bloc->add(PaginatedLoadPreviousPageEvent{});
    EXPECT_EQ(useCase->pendingCount(), 0u) << "already at page 1";

    // The focus is left unanswered on purpose. If either of the loads below reached the use case,
    // the count would be 2 or more.
    bloc->add(PaginatedFocusElementEvent<Id>{Id("x")});
    bloc->add(PaginatedLoadNextPageEvent{});
    bloc->add(PaginatedLoadPreviousPageEvent{});
    EXPECT_EQ(useCase->pendingCount(), 1u) << "only the focus runs";
}

TEST_F(PaginatedDataBlocTest, FocusLoadsTheElementsPageThenLoadsExtendTheWindow)
{
    bloc->add(PaginatedFocusElementEvent<Id>{Id("k")});
    ASSERT_EQ(useCase->pending()->kind, "focus");
    EXPECT_EQ(useCase->pending()->element, Id("k"));
    useCase->answerFocus(5, ids({"j", "k", "l"}));
    EXPECT_EQ(state().results, ids({"j", "k", "l"}));
    EXPECT_EQ(state().firstPageLoaded, 5);
    EXPECT_EQ(state().lastPageLoaded, 5);
    EXPECT_EQ(state().focusedResult, Id("k"));

    // The window grows at both ends: from 5..5 the previous page makes it 4..5 and its elements go
    // in front, then the next page makes it 4..6 and its elements go at the back.
    bloc->add(PaginatedLoadPreviousPageEvent{});
    EXPECT_EQ(useCase->pending()->page, 4);
    useCase->answer(ids({"i"}));
    bloc->add(PaginatedLoadNextPageEvent{});
    EXPECT_EQ(useCase->pending()->page, 6);
    useCase->answer(ids({"m"}));
    EXPECT_EQ(state().results, ids({"i", "j", "k", "l", "m"}));
    EXPECT_EQ(state().firstPageLoaded, 4);
    EXPECT_EQ(state().lastPageLoaded, 6);
}

TEST_F(PaginatedDataBlocTest, SearchWaitsFor300msAfterTheLastKeystroke)
{
    loadFirstPage(ids({"a"}));
    // Timeline: "ab" is added at 0 and would be due at 300; "abc" is added at 200 and is due at
    // 500. The clock then reaches 499, past the first due time, without a call, and the last 1 ms
    // brings it to 500.
    bloc->add(PaginatedSearchEvent{"ab"});
    delay->advance(200ms);
    bloc->add(PaginatedSearchEvent{"abc"});
    delay->advance(299ms);
    EXPECT_EQ(useCase->pendingCount(), 0u);
    EXPECT_EQ(state().query, "");

    delay->advance(1ms);
    ASSERT_EQ(useCase->pendingCount(), 1u) << "one search, for the last text";
    EXPECT_EQ(useCase->pending()->kind, "search");
    EXPECT_EQ(useCase->pending()->query, "abc");
    EXPECT_EQ(useCase->pending()->page, 1);
    EXPECT_EQ(state().query, "abc");
    // The old list is emptied when the search starts, not when its answer arrives, so results of
    // the previous query are not shown under the new text.
    EXPECT_TRUE(state().results.isEmpty());

    useCase->answer(ids({"s1"}));
    EXPECT_EQ(state().results, ids({"s1"}));

    delay->advance(1s);
    // The two calls are the first page and the search for "abc"; a search for "ab" would have made
    // it three.
    EXPECT_EQ(useCase->callCount, 2) << "the cancelled search never ran";
    bloc->add(PaginatedSearchEvent{"abc"});
    delay->advance(1s);
    EXPECT_EQ(useCase->callCount, 2) << "searching for the current text does nothing";
}

TEST_F(PaginatedDataBlocTest, AStalePageNeverLandsInANewerSearch)
{
    bloc->add(PaginatedLoadNextPageEvent{}); // page 1 without search, still pending
    bloc->add(PaginatedSearchEvent{"abc"});
    delay->advance(300ms);
    EXPECT_EQ(state().query, "abc");

    // The oldest call is the page asked for without a query. By now the state belongs to "abc", so
    // its elements must not be added.
    useCase->answer(ids({"stale"}));
    EXPECT_FALSE(state().results.contains(Id("stale")));
    ASSERT_EQ(useCase->pendingCount(), 1u) << "the search's own load starts once the stale one is done";
    EXPECT_EQ(useCase->pending()->query, "abc");
    // Dropping the stale page must not end the loading state, because the search's own load is
    // still running.
    EXPECT_TRUE(state().isLoading);

    useCase->answer(ids({"fresh"}));
    EXPECT_EQ(state().results, ids({"fresh"}));
    EXPECT_EQ(state().lastPageLoaded, 1);
}

TEST_F(PaginatedDataBlocTest, ALoadStartedBeforeAFocusDoesNotLandInTheFocusedWindow)
{
    loadFirstPage(ids({"a"}));
    bloc->add(PaginatedLoadNextPageEvent{}); // page 2, pending
    bloc->add(PaginatedFocusElementEvent<Id>{Id("z")});
    ASSERT_EQ(useCase->pendingCount(), 2u);
    // Index 1 is the focus, since page 2 was asked for first. Once it is taken, page 2 is the only
    // call left and the next answer goes to it.
    useCase->answerFocus(9, ids({"y", "z"}), 1);
    useCase->answer(ids({"b"})); // page 2 arrives after the focused page
    EXPECT_EQ(state().results, ids({"y", "z"}));
    EXPECT_EQ(state().lastPageLoaded, 9);
    EXPECT_FALSE(state().isLoading);
}

TEST_F(PaginatedDataBlocTest, FocusDuringASearchKeepsTheSearchText)
{
    bloc->add(PaginatedSearchEvent{"ab"});
    delay->advance(300ms);
    useCase->answer(ids({"s"}));
    bloc->add(PaginatedFocusElementEvent<Id>{Id("q")});
    // getPageForElement takes no query, so the search text survives only if the state keeps it.
    EXPECT_EQ(useCase->pending()->kind, "focus");
    useCase->answerFocus(2, ids({"q"}));
    EXPECT_EQ(state().query, "ab");
    EXPECT_EQ(state().results, ids({"q"}));
}

TEST_F(PaginatedDataBlocTest, RefreshStartsOverAndEndsTheSearch)
{
    bloc->add(PaginatedSearchEvent{"ab"});
    delay->advance(300ms);
    useCase->answer(ids({"s"}));
    // Unlike a search, a refresh needs no step of the clock: its call is pending as soon as the
    // event is added.
    bloc->add(PaginatedRefreshPageEvent{});
    EXPECT_EQ(state().query, "");
    ASSERT_EQ(useCase->pendingCount(), 1u);
    EXPECT_EQ(useCase->pending()->kind, "get");
    EXPECT_EQ(useCase->pending()->page, 1);
    useCase->answer(ids({"a"}));
    EXPECT_EQ(state().results, ids({"a"}));
}

TEST_F(PaginatedDataBlocTest, DeletingRemovesTheElementAndClearsItsFocus)
{
    bloc->add(PaginatedFocusElementEvent<Id>{Id("b")});
    useCase->answerFocus(3, ids({"a", "b", "c"}));

    bloc->add(PaginatedElementDeletedEvent<Id>{Id("a")});
    EXPECT_EQ(state().results, ids({"b", "c"}));
    EXPECT_EQ(state().focusedResult, Id("b")) << "another element's deletion keeps the focus";

    bloc->add(PaginatedElementDeletedEvent<Id>{Id("b")});
    EXPECT_EQ(state().results, ids({"c"}));
    EXPECT_FALSE(state().focusedResult.has_value());
    // Deleting trims the list only; the record of which pages are loaded stays at 3.
    EXPECT_EQ(state().firstPageLoaded, 3);
}

TEST_F(PaginatedDataBlocTest, AFailedLoadKeepsWhatWasLoadedAndTheNextLoadClearsIt)
{
    loadFirstPage(ids({"a"}));
    const FailurePtr failure = makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("down"));
    bloc->add(PaginatedLoadNextPageEvent{});
    // The failed page is not counted, so lastPageLoaded stays 1 and the next load asks for page 2
    // again.
    useCase->answerFailure(failure);
    EXPECT_TRUE(sameFailure(state().failure, failure));
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().results, ids({"a"}));
    EXPECT_EQ(state().lastPageLoaded, 1);

    bloc->add(PaginatedLoadNextPageEvent{});
    // The failure is cleared when the new load starts, before any answer. That load stays pending
    // until teardown.
    EXPECT_EQ(state().failure, nullptr);
    EXPECT_EQ(useCase->pending()->page, 2);
}

// A broken or hostile backend cannot grow a list without bound: a page longer than asked for is
// refused with a failure and keeps nothing of it, a page named below 1 likewise, and the list
// ends at the last page number instead of wrapping round.
TEST_F(PaginatedDataBlocTest, PagesBeyondTheBoundsAreRefusedWithAFailure)
{
    // This bloc shares the fixture's use case, but the fixture's own bloc gets no event here, so
    // the pending calls all belong to this one. With a limit of 2, the three elements below are
    // one too many.
    auto small = std::make_unique<PaginatedDataBloc<Id>>(useCase, 2, delay);
    small->add(PaginatedLoadNextPageEvent{});
    useCase->answer(ids({"a", "b", "c"}));
    ASSERT_NE(small->state().failure, nullptr);
    EXPECT_TRUE(small->state().failure->message().contains(QStringLiteral("3 elements")))
        << small->state().failure->message().toStdString();
    EXPECT_TRUE(small->state().results.isEmpty());
    // A refused page does not count as loaded, so the number stays at its starting value of 0.
    EXPECT_EQ(small->state().lastPageLoaded, 0);
    EXPECT_FALSE(small->state().isLoading);

    small->add(PaginatedFocusElementEvent<Id>{Id("k")});
    useCase->answerFocus(1, ids({"j", "k", "l"}));
    EXPECT_NE(small->state().failure, nullptr);
    EXPECT_TRUE(small->state().results.isEmpty());
    small->add(PaginatedFocusElementEvent<Id>{Id("k")});
    useCase->answerFocus(-3, ids({"k"}));
    EXPECT_NE(small->state().failure, nullptr);
    EXPECT_TRUE(small->state().results.isEmpty());

    small->add(PaginatedFocusElementEvent<Id>{Id("k")});
    // Page max - 1 is accepted, but the load after it is refused before it reaches the use case.
    // The list ends there with a failure and keeps the element it has.
    useCase->answerFocus(std::numeric_limits<int>::max() - 1, ids({"k"}));
    ASSERT_EQ(small->state().lastPageLoaded, std::numeric_limits<int>::max() - 1);
    small->add(PaginatedLoadNextPageEvent{});
    EXPECT_EQ(useCase->pendingCount(), 0u) << "no page after the last number";
    EXPECT_FALSE(small->state().hasNextPage);
    EXPECT_NE(small->state().failure, nullptr);
    EXPECT_EQ(small->state().results, ids({"k"}));
}

TEST_F(PaginatedDataBlocTest, EachNewFailureIsLoggedOnce)
{
    // The logger is process-wide and the one set below writes to the local list by reference,
    // while the fixture's bloc outlives this body. The previous logger must therefore be back
    // before the test returns, and the restore stands above the ASSERT, which can return early.
    const auto previousLogger = LoggerConfig::instance().logger();
    QStringList logged;
    LoggerConfig::instance().setLogger(std::make_shared<DevLogger>([&](const DeveloperLogRecord& record) {
        if (record.name == "PaginatedDataBloc") {
            logged.append(record.message);
        }
    }));
    // Two elements are loaded so that deleting one later changes the state while the failure in it
    // stays the same.
    loadFirstPage(ids({"a", "b"}));
    bloc->add(PaginatedLoadNextPageEvent{});
    useCase->answerFailure(makeFailure<UnknownFailure>(UnknownFailure::kCode, QStringLiteral("down")));
    bloc->add(PaginatedElementDeletedEvent<Id>{Id("a")}); // a new state, the same failure
    LoggerConfig::instance().setLogger(previousLogger);

    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.front().contains("down"));
}

TEST_F(PaginatedDataBlocTest, ClosingWhileALoadIsPendingDropsItsAnswer)
{
    bloc->add(PaginatedLoadNextPageEvent{});
    bloc->add(PaginatedSearchEvent{"x"});
    // This must be a copy: state() returns a reference, and comparing that with itself would prove
    // nothing.
    const auto before = state();
    bloc->close();
    useCase->answer(ids({"late"}));
    // One second is past the 300 ms search delay, so the pending search wakes as well and must not
    // change the closed bloc.
    delay->advance(1s);
    EXPECT_EQ(state(), before);

    // Also after the holder is gone altogether.
    bloc = std::make_unique<PaginatedDataBloc<Id>>(useCase, 10, delay);
    bloc->add(PaginatedLoadNextPageEvent{});
    // The test still owns the use case, so the call can be answered after the bloc is destroyed;
    // the late answer must not reach it.
    bloc.reset();
    useCase->answer(ids({"late"}));
}

TEST(PaginatedDataEventTest, EventsCompareAndPrintByTheirField)
{
    EXPECT_EQ(PaginatedSearchEvent{"ab"}.toString(), "PaginatedSearchEvent(query: ab)");
    EXPECT_EQ(PaginatedFocusElementEvent<Id>{Id("7")}.toString(), "PaginatedFocusResultEvent(element: 7)");
    EXPECT_EQ(PaginatedElementDeletedEvent<Id>{Id("7")}.toString(), "PaginatedElementDeletedEvent(element: 7)");
    EXPECT_EQ(PaginatedElementDeletedEvent<Id>{Id("7")}, PaginatedElementDeletedEvent<Id>{Id("7")});
    EXPECT_FALSE(PaginatedElementDeletedEvent<Id>{Id("7")} == PaginatedElementDeletedEvent<Id>{Id("8")});
}

} // namespace
} // namespace movra
