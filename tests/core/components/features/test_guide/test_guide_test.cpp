/*
 * Exercises the test guide from the paged search up to the finished page, with real widgets over a
 * scripted search and scripted entry reads. The search yields ids alone, and a row then reads its
 * own entry by id, so a page test has to script the hits and also an answer for each hit. Layout
 * and later answers come through the event loop, which is why the widget tests wait with the QTRY
 * macros. The delay before a typed search is moved by hand.
 */
#include "core/components/features/test_guide/paginated_test_guide_use_case.h"
#include "core/components/features/test_guide/test_guide_list_item.h"
#include "core/components/features/lab_order_info/test_guide_entry_cubit.h"
#include "core/components/features/test_guide/test_guide_page.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tests/core/components/features/customers/customer_test_data.h"

#include "core/design/tiles/movra_list_tile.h"

#include <QScrollBar>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

#include <tuple>

namespace movra {
namespace {

using namespace testing_customers;
using namespace std::chrono_literals;

// A test-guide search as (page, page size, query).
using SearchCall = std::tuple<int, int, QString>;

// Copies the recorded calls into a list of tuples that can be compared with a literal in one step.
QList<SearchCall> testGuideCallsOf(const ScriptedSearch& search)
{
    const auto& calls = search.onSearchTestGuides.calls();
    return QList<SearchCall>(calls.begin(), calls.end());
}

// Test-guide entries read per identifier from `reads`.
class FakeTestGuides final : public testing::FakeTestGuideRepository
{
public:
    FakeTestGuides()
    {
        // The answer is looked up when a read happens, so tests can add answers after
        // construction. The lambda holds this, so the fake must not be moved; the tests keep it
        // behind a shared pointer.
        onReadTestGuide.runs([this](const TestGuideId& id) { return reads.next(id.value()); });
    }

    // Several answers for one id are handed out in the order they were added.
    Script<TestGuide> reads;
};

// Everything but id and code is fixed, and the tests look for these very texts and prices on
// screen.
TestGuide entry(const QString& id, const QString& code = QStringLiteral("T4"))
{
    TestGuide e;
    e.id = TestGuideId(id);
    e.name = QStringLiteral("Thyroxine");
    e.regionalCode = code;
    e.preferredSpecimenRequirement = QStringLiteral("Serum");
    e.turnAroundTime = QStringLiteral("1 day");
    e.price = Price{Currency::euro(), 12.5, 20.0};
    return e;
}

// findChildren() searches the whole subtree and also returns hidden widgets, so a text missing
// from this list is really gone and not merely invisible.
QStringList textsOf(const QWidget* root)
{
    QStringList all;
    for (const MovraText* text : root->findChildren<MovraText*>()) {
        all << text->text();
    }
    return all;
}

class TestGuideTest : public ::testing::Test
{
protected:
    void SetUp() override { L10n::load(u"en"); }
    std::shared_ptr<ScriptedSearch> search = std::make_shared<ScriptedSearch>();
    std::shared_ptr<FakeTestGuides> testGuides = std::make_shared<FakeTestGuides>();
};

TEST_F(TestGuideTest, EveryPageComesFromTheSearchAndNoPageIsFoundForAnEntry)
{
    search->testGuideHits = {TestGuideId(QStringLiteral("t-1")), TestGuideId(QStringLiteral("t-2"))};
    PaginatedTestGuideUseCase useCase(search);
    // Starts as a failure, so the success checked below can only come from the call.
    Result<QList<TestGuideId>> all = Result<QList<TestGuideId>>::failure(nullptr);
    // Nothing awaits this coroutine. The checks below count on the scripted search answering at
    // once, so that it has finished when the call returns.
    [&]() -> QCoro::Task<> {
        all = co_await useCase.get(100, 1);
        co_await useCase.search(50, 3, QStringLiteral("thyro"));
    }();
    ASSERT_TRUE(all.isSuccess());
    EXPECT_EQ(all.data().size(), 2);
    // get() takes the page size first, while a recorded call starts with the page: get(100, 1) is
    // recorded as {1, 100, ""}.
    EXPECT_EQ(testGuideCallsOf(*search), (QList<SearchCall>{{1, 100, QString()}, {3, 50, QStringLiteral("thyro")}}));

    search->testGuideFailure = serverDown();
    // Both results start as successes, the opposite of what is expected.
    Result<QList<TestGuideId>> failed = Result<QList<TestGuideId>>::success({});
    Result<PaginatedData<TestGuideId>> page = Result<PaginatedData<TestGuideId>>::success({});
    [&]() -> QCoro::Task<> {
        failed = co_await useCase.get(100, 1);
        page = co_await useCase.getPageForElement(TestGuideId(QStringLiteral("t-1")), 100);
    }();
    EXPECT_TRUE(sameFailure(failed.failure(), serverDown()));
    ASSERT_TRUE(page.isFailure());
    // The message shows that the page lookup fails by itself, not because of the server failure
    // scripted above.
    EXPECT_TRUE(page.failure()->message().contains(QStringLiteral("not implemented")));
}

TEST_F(TestGuideTest, RowShowsFailureThenPlaceholderThenTheEntryOnRetry)
{
    testing::ManualEvent retryGate;
    // Two answers for the same id: the first fails at once, the second is held back until the gate
    // opens.
    testGuides->reads.add(QStringLiteral("t-1"), Result<TestGuide>::failure(serverDown()));
    testGuides->reads.add(QStringLiteral("t-1"), Result<TestGuide>::success(entry(QStringLiteral("t-1"))), retryGate);
    TestGuideListItem row(TestGuideId(QStringLiteral("t-1")), testGuides);
    row.resize(1400, 120);
    row.show();
    // Checked without waiting, because the first read is answered straight away.
    ASSERT_TRUE(row.findChild<ListTileFailure*>(QStringLiteral("testGuideFailureItem")));
    EXPECT_TRUE(sameFailure(row.cubit()->state().failure, serverDown()));

    auto* frame = row.findChild<ListTileFailure*>()->findChild<MovraTileBuilder*>();
    ASSERT_TRUE(frame);
    // The click on the failure tile starts the second read. The closed gate keeps that read
    // pending, so the placeholder can be seen before the entry replaces it.
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    QTRY_VERIFY(row.findChild<QWidget*>(QStringLiteral("testGuideLoadingItem")) != nullptr);
    retryGate.set();
    QTRY_VERIFY(row.findChild<QWidget*>(QStringLiteral("testGuideTile")) != nullptr);
    EXPECT_FALSE(row.cubit()->state().failure);
    EXPECT_EQ(row.cubit()->state().testGuideEntry, entry(QStringLiteral("t-1")));
}

TEST_F(TestGuideTest, CodeTagOnlyForAnEntryWithACode)
{
    struct Case
    {
        QString code;
        bool hasTag;
    };
    for (const Case& c : {Case{QStringLiteral("T4"), true}, Case{QString(), false}}) {
        SCOPED_TRACE(c.code.toStdString());
        // Both cases use the same id, so a repository of their own keeps their answers apart.
        auto repository = std::make_shared<FakeTestGuides>();
        repository->reads.add(QStringLiteral("t-1"), Result<TestGuide>::success(entry(QStringLiteral("t-1"), c.code)));
        TestGuideListItem row(TestGuideId(QStringLiteral("t-1")), repository);
        // The row is never shown; its children exist as soon as it is built with an entry at hand.
        auto* tag = row.findChild<MovraTag*>(QStringLiteral("testGuideCode"));
        EXPECT_EQ(tag != nullptr, c.hasTag);
        if (tag) {
            // The tag pads the code with a space on both sides and ends with a zero-width space,
            // which does not show on screen but counts in the comparison.
            EXPECT_EQ(tag->text(), QStringLiteral(" T4 ") + QChar(0x200B));
        }
    }
}

TEST_F(TestGuideTest, PricesCarryTheCurrencyAndSmallDisplaysLabelEachValue)
{
    // Amounts get two decimals, so 12.5 becomes "€12.50". The list price is the one for the
    // practice, the other the one for the client.
    EXPECT_EQ(testGuideListPrice(entry(QStringLiteral("t-1"))), QStringLiteral("€12.50"));
    EXPECT_EQ(testGuideOwnerPrice(entry(QStringLiteral("t-1"))), QStringLiteral("€20.00"));

    QWidget window;
    window.resize(600, 800);
    // The window is the parent and deletes the header.
    auto* header = new TestGuideHeader(entry(QStringLiteral("t-1")), &window);
    window.show();
    // At a width of 600 the values are stacked, each with its own label. At 1500 they form a row
    // and the labels are gone, since the column titles take over.
    QTRY_VERIFY(!header->isRow());
    const QStringList small = textsOf(header);
    for (const QString& label : {QStringLiteral("Sample material"), QStringLiteral("Processing time"),
                                 QStringLiteral("Price (practice)"), QStringLiteral("Price (client)")}) {
        EXPECT_TRUE(small.contains(label)) << label.toStdString();
    }
    window.resize(1500, 800);
    QTRY_VERIFY(header->isRow());
    EXPECT_FALSE(textsOf(header).contains(QStringLiteral("Sample material")));
    EXPECT_TRUE(textsOf(header).contains(QStringLiteral("Serum")));
}

TEST_F(TestGuideTest, PageListsEntriesAndShowsColumnTitlesOnlyOnLargeDisplays)
{
    search->testGuideHits = {TestGuideId(QStringLiteral("t-1")), TestGuideId(QStringLiteral("t-2"))};
    testGuides->reads.add(QStringLiteral("t-1"), Result<TestGuide>::success(entry(QStringLiteral("t-1"))));
    testGuides->reads.add(QStringLiteral("t-2"), Result<TestGuide>::success(entry(QStringLiteral("t-2"))));
    TestGuideOverViewPage page({search, testGuides}, std::make_shared<testing::ManualAsyncDelay>());
    page.resize(1500, 900);
    page.show();
    // Two hits and two entry reads have to come through before both tiles exist.
    QTRY_COMPARE(page.findChildren<QWidget*>(QStringLiteral("testGuideTile")).size(), 2);
    // isVisible() is true only when all parents are shown as well, so the page has to be shown
    // first.
    EXPECT_TRUE(page.pageLayout()->headerRow()->isVisible());
    EXPECT_EQ(TestGuideHeaderRow::titles(),
              (QStringList{QStringLiteral("Test"), QStringLiteral("Sample material"), QStringLiteral("Processing time"),
                           QStringLiteral("Price (practice)"), QStringLiteral("Price (client)")}));

    page.resize(700, 900);
    QTRY_VERIFY(!page.pageLayout()->headerRow()->isVisible());
}

// Each column title stands exactly over its values: left-aligned columns start where their values
// start, the price columns end where the prices end, also once the list's scroll bar takes its
// width off the rows.
TEST_F(TestGuideTest, ColumnTitlesStandOverTheirValues)
{
    // Two rows fit into the height of 700 without a scroll bar, forty do not, so both widths of
    // the rows are measured.
    for (const int rows : {2, 40}) {
        SCOPED_TRACE(rows);
        // Both passes share the fixture. The hits are cleared, and the ids contain the row count
        // ("t-2-0", "t-40-0"), so no id is scripted twice.
        search->testGuideHits.clear();
        for (int i = 0; i < rows; ++i) {
            const QString id = QStringLiteral("t-%1-%2").arg(rows).arg(i);
            search->testGuideHits << TestGuideId(id);
            testGuides->reads.add(id, Result<TestGuide>::success(entry(id)));
        }
        TestGuideOverViewPage page({search, testGuides}, std::make_shared<testing::ManualAsyncDelay>());
        page.resize(1500, 700);
        page.show();
        QTRY_VERIFY(!page.findChildren<QWidget*>(QStringLiteral("testGuideTile")).isEmpty());
        const auto* view = page.view()->list()->listView();
        ASSERT_NE(view, nullptr);
        // The scroll bar has to be settled before measuring, because it narrows the rows.
        QTRY_COMPARE(view->verticalScrollBar()->isVisible(), rows > 2);
        // Delivers pending layout events, so the positions read below are final.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // The edges of the first visible text `text` under `root`, in the page's coordinates.
        const auto edges = [&page](const QWidget* root, const QString& text) {
            for (const MovraText* t : root->findChildren<MovraText*>()) {
                if (t->text() == text && t->isVisible()) {
                    const QPoint at = t->mapTo(&page, QPoint(0, 0));
                    return std::pair{at.x(), at.x() + t->width()};
                }
            }
            // Marks a text that was not found. If title and value were both missing, their edges
            // would be equal and pass the comparison, so the checks against 0 further down have to
            // stop the test first.
            return std::pair{-1000, -1000};
        };
        const QWidget* header = page.pageLayout()->headerRow();
        const QWidget* firstRow = page.findChildren<QWidget*>(QStringLiteral("testGuideTile")).first();
        // Pairs a column title with the text expected in the first row. The price does not depend
        // on the id, so an entry with an empty id yields the same text.
        const struct
        {
            QString title;
            QString value;
            bool rightAligned;
        } columns[] = {{QStringLiteral("Test"), QStringLiteral("Thyroxine"), false},
                       {QStringLiteral("Sample material"), QStringLiteral("Serum"), false},
                       {QStringLiteral("Processing time"), QStringLiteral("1 day"), false},
                       {QStringLiteral("Price (practice)"), testGuideListPrice(entry(QString())), true},
                       {QStringLiteral("Price (client)"), testGuideOwnerPrice(entry(QString())), true}};
        for (const auto& column : columns) {
            SCOPED_TRACE(column.title.toStdString());
            const auto title = edges(header, column.title);
            const auto value = edges(firstRow, column.value);
            ASSERT_GT(title.first, 0);
            ASSERT_GT(value.first, 0);
            if (column.rightAligned) {
                // One pixel of difference is allowed for rounding in the layout.
                EXPECT_NEAR(title.second, value.second, 1);
            } else {
                EXPECT_NEAR(title.first, value.first, 1);
            }
        }
    }
}

TEST_F(TestGuideTest, EmptyCatalogueIsAnErrorAndASearchWithoutHitsAWarning)
{
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    TestGuideOverViewPage page({search, testGuides}, delay);
    page.resize(1500, 900);
    page.show();
    // No hits are scripted. Without a query an empty result counts as a failure and shows the
    // default error message.
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("testGuideErrorView")) != nullptr);
    EXPECT_TRUE(textsOf(page.findChild<QWidget*>(QStringLiteral("testGuideErrorView")))
                    .contains(L10n::message(Failure::defaultErrorCode())));

    page.bloc()->add(PaginatedSearchEvent{QStringLiteral("nothing")});
    // Lets the bloc take up the event and start its delay; time moved forward before that would
    // not count for this search.
    QCoreApplication::processEvents();
    delay->advance(300ms);
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("testGuideNoSearchResultsView")) != nullptr);
    // The new query starts again at page 1 with the page size of 100.
    EXPECT_EQ(testGuideCallsOf(*search).last(), (SearchCall{1, 100, QStringLiteral("nothing")}));
}

} // namespace
} // namespace movra
