#include "core/components/paged_list/list_tiles.h"
#include "core/components/paged_list/load_more_wrapper.h"
#include "core/design/tiles/movra_tile_builder.h"
#include "kivo_localization/l10n.h"
#include "core/components/paged_list/paginated_list.h"
#include "core/components/paged_list/paginated_list_focus_indicator_item.h"
#include "core/design/focus/screen_order.h"
#include "core/design/theme/toolkit_theme.h"
#include "tests/core/bloc/base/manual_async_delay.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace movra;
using namespace std::chrono_literals;

namespace {

// Elements are the numbers 0 .. total-1; every call answers at once.
class CountingUseCase final : public PaginatedDataUseCase<int>
{
public:
    explicit CountingUseCase(int total) : total(total) {}

    QCoro::Task<Result<QList<int>>> get(int limit, int page) override
    {
        ++getCalls;
        pagesAsked << page;
        co_return answer(limit, page);
    }
    QCoro::Task<Result<QList<int>>> search(int limit, int page, QString query) override
    {
        ++searchCalls;
        if (query == QStringLiteral("none")) {
            co_return Result<QList<int>>::success({});
        }
        co_return answer(limit, page);
    }
    QCoro::Task<Result<PaginatedData<int>>> getPageForElement(int element, int limit) override
    {
        const int page = element / limit + 1;
        co_return Result<PaginatedData<int>>::success(PaginatedData<int>{page, answer(limit, page).dataOrThrow()});
    }

    int total;
    FailurePtr failure;
    int getCalls = 0;
    int searchCalls = 0;
    QList<int> pagesAsked;

private:
    Result<QList<int>> answer(int limit, int page) const
    {
        if (failure) {
            return Result<QList<int>>::failure(failure);
        }
        QList<int> elements;
        for (int element = (page - 1) * limit; element < std::min(page * limit, total); ++element) {
            elements << element;
        }
        return Result<QList<int>>::success(elements);
    }
};

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
}

// A row of two buttons, 40 pixels high.
QWidget* row(int element, std::map<int, int>& builds)
{
    ++builds[element];
    auto* widget = new QWidget;
    widget->setFixedHeight(40);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* open = new QPushButton(QStringLiteral("open %1").arg(element));
    open->setObjectName(QStringLiteral("open-%1").arg(element));
    auto* more = new QPushButton(QStringLiteral("more"));
    more->setObjectName(QStringLiteral("more-%1").arg(element));
    layout->addWidget(open);
    layout->addWidget(more);
    return widget;
}

// A row of row() shows `element` instead: what a row built for it would show.
bool rebindRow(QWidget* widget, int element, std::map<int, int>& rebinds)
{
    const auto buttons = widget->findChildren<QPushButton*>();
    if (buttons.size() != 2) {
        return false;
    }
    ++rebinds[element];
    buttons[0]->setText(QStringLiteral("open %1").arg(element));
    buttons[0]->setObjectName(QStringLiteral("open-%1").arg(element));
    buttons[1]->setObjectName(QStringLiteral("more-%1").arg(element));
    return true;
}

QWidget* label(const QString& name)
{
    auto* widget = new QLabel(name);
    widget->setObjectName(name);
    return widget;
}

// A window whose Tab follows the screen, as the application's root does.
class ScreenWindow : public QWidget
{
protected:
    bool focusNextPrevChild(bool next) override
    {
        focusNextRound(this, next);
        return true;
    }
};

struct Fixture
{
    explicit Fixture(int total, int limit = 10, int height = 400, std::function<QWidget*(int element)> makeRow = {},
                     std::function<bool(QWidget* row, int element)> rebind = {})
        : useCase(std::make_shared<CountingUseCase>(total))
        , delay(std::make_shared<movra::testing::ManualAsyncDelay>())
        , bloc(useCase, limit, delay)
    {
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(
                                    ToolkitTheme{Brightness::light, {}, {MovraThemeData::quarro(Brightness::light)}}));
        auto* layout = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("before"));
        after = new QPushButton(QStringLiteral("after"));
        PaginatedList<int>::Builders builders;
        builders.loading = [](QWidget*) { return label(QStringLiteral("loading")); };
        builders.item = [this, makeRow](QWidget*, const int& element) {
            return makeRow ? makeRow(element) : row(element, builds);
        };
        if (rebind) {
            builders.rebind = [rebind](QWidget* row, const int& element) { return rebind(row, element); };
        }
        builders.placeholder = [this](QWidget*) {
            ++placeholders;
            auto* widget = new QWidget;
            widget->setFixedHeight(40);
            return widget;
        };
        builders.failure = [](QWidget*, const FailurePtr& failure) { return label(failure->message()); };
        builders.noResult = [](QWidget*) { return label(QStringLiteral("no result")); };
        builders.empty = [](QWidget*) { return label(QStringLiteral("empty")); };
        list = new PaginatedList<int>(&bloc, builders);
        layout->addWidget(before);
        layout->addWidget(list, 1);
        layout->addWidget(after);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(400, height);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }

    PaginatedListView<int>* view() const { return list->listView(); }
    QString shown() const { return list->content() ? list->content()->objectName() : QString(); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    QWidget* button(const QString& name) const { return window.findChild<QWidget*>(name); }
    void scrollToEnd()
    {
        view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum());
        settle();
    }

    std::shared_ptr<CountingUseCase> useCase;
    std::shared_ptr<movra::testing::ManualAsyncDelay> delay;
    PaginatedDataBloc<int> bloc;
    ScreenWindow window;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
    PaginatedList<int>* list = nullptr;
    std::map<int, int> builds;
    int placeholders = 0;
};

} // namespace

TEST(PaginatedList, NextPageIsLoadedWhenTheLastRowIsReached)
{
    Fixture f(25);
    EXPECT_EQ(f.shown(), QStringLiteral("empty")); // nothing asked for yet: not loading, nothing loaded
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    // Page 1 fits the viewport, so its last row is built and asks for page 2; the last row of
    // page 2 is out of sight and asks for nothing.
    ASSERT_NE(f.view(), nullptr);
    EXPECT_EQ(f.useCase->pagesAsked, (QList<int>{1, 2}));
    EXPECT_EQ(f.view()->itemCount(), 20);
    EXPECT_FALSE(f.view()->isBuilt(19));
    // Rows are built once, also across pages.
    for (const auto& [element, count] : f.builds) {
        EXPECT_EQ(count, 1) << element;
    }

    // At the end page 3 comes, its rows are near enough to be built, and its last row asks for
    // page 4, which is empty: nothing more comes, and nothing is asked again.
    f.scrollToEnd();
    f.scrollToEnd();
    EXPECT_EQ(f.useCase->pagesAsked, (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(f.bloc.state().hasNextPage);
    EXPECT_EQ(f.view()->itemCount(), 25);
    LoadMoreWrapper* last = f.view()->wrapperAt(24);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->showsProgress());
    EXPECT_EQ(last->spaceBelow(), 16);
    EXPECT_EQ(f.view()->wrapperAt(23)->spaceBelow(), 0);
    // The list reads the holder's elements where they are: no copy of a practice's whole list.
    EXPECT_EQ(f.view()->results().constData(), f.bloc.state().results.constData());
}

TEST(PaginatedList, LoadMoreWrapperShowsProgressAndAsksOnEveryRebuild)
{
    int asked = 0;
    LoadMoreWrapper wrapper([&asked] { ++asked; }, new QWidget, true, true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(wrapper.showsProgress());
    wrapper.setFlags(true, true);
    EXPECT_EQ(asked, 2);
    wrapper.setFlags(false, true);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(wrapper.showsProgress());
    EXPECT_EQ(wrapper.spaceBelow(), 16);
    wrapper.setFlags(true, false);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(wrapper.spaceBelow(), 0);
}

TEST(PaginatedList, EmptyNoResultAndFailureViews)
{
    Fixture empty(0);
    empty.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    EXPECT_EQ(empty.shown(), QStringLiteral("empty"));

    Fixture searched(30);
    searched.bloc.add(PaginatedSearchEvent{QStringLiteral("none")});
    searched.delay->advance(300ms);
    settle();
    EXPECT_EQ(searched.shown(), QStringLiteral("no result"));

    Fixture failing(30);
    failing.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    EXPECT_NE(failing.view(), nullptr);
    failing.useCase->failure = std::make_shared<const UnknownFailure>(nullptr);
    failing.scrollToEnd(); // the next page fails: the loaded rows give way to the failure
    EXPECT_EQ(failing.shown(), failing.useCase->failure->message());
    EXPECT_EQ(failing.view(), nullptr);
}

TEST(PaginatedList, OpensAtTheFocusedElementBehindPlaceholders)
{
    Fixture f(1000, 100);
    f.bloc.add(PaginatedFocusElementEvent<int>{250});
    settle();
    ASSERT_NE(f.view(), nullptr);
    // Page 3 holds the element: 200 positions of pages 1 and 2 come first, and the list opens
    // at the element. Its first loaded row (200) is out of sight, so nothing more is asked.
    EXPECT_EQ(f.view()->offset(), 200);
    EXPECT_EQ(f.view()->itemCount(), 300);
    EXPECT_EQ(f.view()->firstVisiblePosition(), 250);
    EXPECT_NE(f.button(QStringLiteral("open-250")), nullptr);
    EXPECT_TRUE(f.useCase->pagesAsked.isEmpty());
    EXPECT_EQ(f.placeholders, 0);

    // Scrolling up to the first loaded row asks for page 2, which replaces its placeholders;
    // the rows in view stay where they are.
    f.view()->scrollToPosition(200);
    settle();

    EXPECT_EQ(f.useCase->pagesAsked, (QList<int>{2}));
    EXPECT_EQ(f.view()->offset(), 100);
    EXPECT_EQ(f.view()->firstVisiblePosition(), 200);
    EXPECT_NE(f.view()->itemAt(200), nullptr);
    EXPECT_EQ(f.builds[200], 1);

    // The focused element opens the list at the page's first element: it is built at once and
    // asks for the page before.
    Fixture g(1000, 100);
    g.bloc.add(PaginatedFocusElementEvent<int>{200});
    settle();
    EXPECT_EQ(g.useCase->pagesAsked, (QList<int>{2}));
    EXPECT_EQ(g.bloc.state().firstPageLoaded, 2);
    EXPECT_EQ(g.view()->firstVisiblePosition(), 200);
}

TEST(PaginatedList, FocusedElementThatIsNotLoadedOpensBeforeTheFirstLoadedRow)
{
    auto useCase = std::make_shared<CountingUseCase>(1000);
    PaginatedDataBloc<int> bloc(useCase, 100, std::make_shared<movra::testing::ManualAsyncDelay>());
    PaginatedListView<int> view(&bloc, [](QWidget*, const int&) { return new QWidget; }, {});
    PaginatedDataState<int> state = PaginatedDataState<int>::initial(100);
    state.firstPageLoaded = 3;
    state.lastPageLoaded = 3;
    for (int element = 200; element < 300; ++element) {
        state.results << element;
    }
    state.focusedResult = 7; // not among the results
    view.update(state);
    EXPECT_EQ(view.startPosition(), 199);
    state.firstPageLoaded = 1;
    view.update(state);
    EXPECT_EQ(view.startPosition(), 0);
}

TEST(PaginatedList, ArrowKeysMoveBetweenRowsAndTabWalksTheRowThenLeavesTheList)
{
    Fixture f(3);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    ASSERT_FALSE(f.bloc.state().hasNextPage);
    f.button(QStringLiteral("open-0"))->setFocus();
    settle();
    ASSERT_EQ(f.focused(), f.button(QStringLiteral("open-0")));
    EXPECT_TRUE(f.view()->itemAt(0)->focusFlag());

    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* focusAfter;
    } steps[] = {
        {Qt::Key_Up, Qt::NoModifier, "open-0"},    // first row: nowhere to go
        {Qt::Key_Right, Qt::NoModifier, "more-0"}, // inside the row
        {Qt::Key_Right, Qt::NoModifier, "open-0"}, // wraps inside the row
        {Qt::Key_Left, Qt::NoModifier, "more-0"},
        {Qt::Key_Down, Qt::NoModifier, "open-1"},
        {Qt::Key_Down, Qt::NoModifier, "open-2"},
        {Qt::Key_Down, Qt::NoModifier, "open-2"}, // last row: nowhere to go
        {Qt::Key_Up, Qt::NoModifier, "open-1"},
        {Qt::Key_Tab, Qt::NoModifier, "more-1"}, // Tab walks the row's controls
        {Qt::Key_Tab, Qt::NoModifier, "after"},  // and then leaves the list
        // Back into the list at the row it was left from, not at the first one.
        {Qt::Key_Backtab, Qt::ShiftModifier, "more-1"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "open-1"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "before"},
        {Qt::Key_Tab, Qt::NoModifier, "open-1"},
        {Qt::Key_Down, Qt::NoModifier, "open-2"},
        {Qt::Key_Tab, Qt::NoModifier, "more-2"},
        {Qt::Key_Tab, Qt::NoModifier, "after"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "more-2"},
    };
    f.after->setObjectName(QStringLiteral("after"));
    f.before->setObjectName(QStringLiteral("before"));
    for (const Step& step : steps) {
        QTest::keyClick(f.focused(), step.key, step.modifiers);
        settle();
        ASSERT_NE(f.focused(), nullptr);
        EXPECT_EQ(f.focused()->objectName().toStdString(), step.focusAfter)
            << "after key " << step.key << " row " << f.view()->currentPosition();
    }
    EXPECT_FALSE(f.view()->itemAt(1)->focusFlag());
    EXPECT_TRUE(f.view()->itemAt(2)->focusFlag());
    EXPECT_EQ(f.view()->currentPosition(), 2);

    // A click (or the application) picks a row itself; it is the row Tab comes back to.
    QTest::mouseClick(f.button(QStringLiteral("more-0")), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.focused(), f.button(QStringLiteral("more-0")));
    EXPECT_EQ(f.view()->currentPosition(), 0);
    f.before->setFocus();
    QTest::keyClick(f.focused(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(f.focused(), f.button(QStringLiteral("open-0")));
}

// A list that ends its window: Tab from its current row's last control goes round to the
// window's first control, as Tab does everywhere else, instead of staying in the list.
TEST(PaginatedList, TabAfterAListAtTheEndOfTheWindowGoesRoundToTheStart)
{
    Fixture f(3);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    f.after->hide();
    f.before->setObjectName(QStringLiteral("before"));
    f.button(QStringLiteral("more-1"))->setFocus();
    settle();
    QTest::keyClick(f.focused(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(f.focused(), f.before);
    QTest::keyClick(f.focused(), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(f.focused(), f.button(QStringLiteral("more-1")));
}

// Only the rows near the view exist: walking down with the arrow key builds each next row as the
// focus reaches it, pages in while it goes, and gives up the rows it left far behind.
TEST(PaginatedList, TheArrowKeyWalksIntoRowsNotBuiltYetAndPagesIn)
{
    Fixture f(250, 100);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    f.button(QStringLiteral("open-0"))->setFocus();
    settle();
    for (int step = 1; step <= 210; ++step) {
        QTest::keyClick(f.focused(), Qt::Key_Down);
        settle();
        ASSERT_NE(f.focused(), nullptr) << step;
        ASSERT_EQ(f.focused()->objectName(), QStringLiteral("open-%1").arg(step)) << step;
    }
    EXPECT_EQ(f.useCase->pagesAsked, (QList<int>{1, 2, 3}));
    const int shown = f.view()->firstVisiblePosition();
    EXPECT_TRUE(shown <= 210 && 210 < shown + 10) << shown;
    EXPECT_FALSE(f.view()->isBuilt(0));
    EXPECT_TRUE(f.view()->itemAt(210)->focusFlag());
    for (const auto& [element, count] : f.builds) {
        EXPECT_EQ(count, 1) << element;
    }
}

TEST(PaginatedList, DeletedElementDropsItsRowAndKeepsTheOthers)
{
    Fixture f(5);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    QWidget* rowOf3 = f.view()->itemAt(3);
    f.bloc.add(PaginatedElementDeletedEvent<int>{2});
    settle();
    EXPECT_EQ(f.view()->itemCount(), 4);
    EXPECT_EQ(f.view()->itemAt(2), rowOf3); // kept, one position up
    EXPECT_EQ(f.button(QStringLiteral("open-2")), nullptr);
    EXPECT_EQ(f.builds[3], 1);
}

// Item views put the loading, failure and deleted rows in an element's place.
TEST(PaginatedList, RowsOfElementsThatLoadFailedOrWereDeleted)
{
    L10n::load(u"en");
    int retries = 0;
    const auto makeRow = [&retries](int element) -> QWidget* {
        switch (element) {
        case 0: return new ListTileShimmerLoading(2);
        case 1: return new ListTileFailure(std::make_shared<const UnknownFailure>(nullptr), [&retries] { ++retries; });
        default: return new ListTileDeleted(QStringLiteral("Bello"), QStringLiteral("Deleted"));
        }
    };
    Fixture f(3, 10, 400, makeRow);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    ASSERT_NE(f.view(), nullptr);
    EXPECT_NE(qobject_cast<ListTileShimmerLoading*>(f.view()->itemAt(0)->content()), nullptr);
    auto* failure = qobject_cast<ListTileFailure*>(f.view()->itemAt(1)->content());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->title(), QStringLiteral("Error"));
    EXPECT_NE(qobject_cast<ListTileDeleted*>(f.view()->itemAt(2)->content()), nullptr);

    auto* frame = failure->findChild<MovraTileBuilder*>();
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    EXPECT_EQ(retries, 1);

    // The failure row takes the keyboard: Enter retries, arrows reach its neighbours.
    frame->setFocus();
    settle();
    EXPECT_TRUE(f.view()->itemAt(1)->focusFlag());
    QTest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(retries, 2);
    QTest::keyClick(frame, Qt::Key_Down);
    settle();
    EXPECT_TRUE(f.view()->itemAt(2)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == f.view()->itemAt(2));
}

// The rows go after the list's own members: an element holding the focus moves it as it goes, and
// that must neither reach the list's destroyed members nor damage the element's own bookkeeping
// (Qt reports the latter as a shared object deleted directly, which fails the test run).
TEST(PaginatedList, ListDeletedWhileAnElementOfARowHasTheFocus)
{
    for (const char* name : {"open-1", "more-2"}) {
        Fixture f(3);
        f.bloc.add(PaginatedRefreshPageEvent{});
        settle();
        QPointer<QWidget> element = f.button(QString::fromLatin1(name));
        ASSERT_TRUE(element);
        element->setFocus();
        settle();
        ASSERT_EQ(f.focused(), element.data());
        const QPointer<QWidget> watcher = element; // a second holder, as the application's own
        f.list->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watcher.isNull()) << name;
        EXPECT_EQ(f.focused(), nullptr);
    }
}

namespace {

TEST(PaginatedList, RowsFarOutOfViewAreGivenUpAndBuiltAgainWhenTheyComeBack)
{
    // 400 rows of 40 pixels: a long list keeps only the rows near the view, the focused one too.
    Fixture f(400, 100);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    f.button(QStringLiteral("open-1"))->setFocus();
    settle();
    ASSERT_EQ(f.focused(), f.button(QStringLiteral("open-1")));
    for (int i = 0; i < 6 && f.view()->itemCount() < 400; ++i) {
        f.scrollToEnd();
    }
    ASSERT_EQ(f.view()->itemCount(), 400);
    f.scrollToEnd();
    int built = 0;
    for (int position = 0; position < f.view()->itemCount(); ++position) {
        built += f.view()->isBuilt(position) ? 1 : 0;
    }
    EXPECT_LT(built, 150);
    EXPECT_TRUE(f.view()->isBuilt(399));
    EXPECT_FALSE(f.view()->isBuilt(5));
    // The focused row stays built and keeps the focus.
    EXPECT_TRUE(f.view()->isBuilt(1));
    EXPECT_EQ(f.focused(), f.button(QStringLiteral("open-1")));
    // Back at the start, given-up rows are built anew at the place they had.
    const int top = f.view()->itemAt(399) ? f.view()->itemAt(399)->mapTo(f.view()->widget(), QPoint()).y() : -1;
    f.view()->scrollToPosition(5);
    settle();
    EXPECT_TRUE(f.view()->isBuilt(5));
    EXPECT_EQ(f.builds[5], 2);
    EXPECT_EQ(f.view()->firstVisiblePosition(), 5);
    EXPECT_EQ(f.view()->itemAt(399) ? -2 : top, top); // the last row, far away now, is given up
}

} // namespace

namespace {

// Counts the rows of a list that are hidden (a row given up and not taken again).
class HideCounter : public QObject
{
public:
    HideCounter() { qApp->installEventFilter(this); }
    ~HideCounter() override { qApp->removeEventFilter(this); }
    int rows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && qobject_cast<LoadMoreWrapper*>(watched)) {
            ++rows;
        }
        return false;
    }
};

} // namespace

// With a rebinder, rows given up far above are kept hidden and rebound to the rows built below:
// walking down a long list builds only the first screens of rows, every position shows its own
// element with its own edges, and a row that refuses is replaced by a new one.
TEST(PaginatedList, RowsGivenUpAreReboundToTheRowsBuiltNext)
{
    std::map<int, int> rebinds;
    std::map<int, int> builds;
    const auto rebind = [&rebinds](QWidget* row, int element) {
        return element % 50 != 7 && rebindRow(row, element, rebinds);
    };
    Fixture f(
        400, 100, 400, [&builds](int element) { return row(element, builds); }, rebind);
    f.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    // The focused row is never given up, so never rebound.
    QWidget* focusedRow = f.view()->itemAt(1);
    f.button(QStringLiteral("open-1"))->setFocus();
    settle();
    HideCounter hidden;
    for (int value = 0; value <= f.view()->verticalScrollBar()->maximum(); value += 90) {
        f.view()->verticalScrollBar()->setValue(value);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int position = 0; position < f.view()->itemCount(); ++position) {
            PaginatedListFocusIndicatorItem* item = f.view()->itemAt(position);
            if (!item) {
                continue;
            }
            ASSERT_TRUE(item->isVisible()) << position;
            ASSERT_NE(item->findChild<QWidget*>(QStringLiteral("open-%1").arg(position)), nullptr) << position;
            EXPECT_EQ(item->isFirst(), position == 0) << position;
            EXPECT_EQ(item->isLast(), position == f.view()->itemCount() - 1) << position;
            EXPECT_EQ(item->focusFlag(), position == 1) << position;
            EXPECT_EQ(f.view()->wrapperAt(position)->showsProgress(),
                      position == f.view()->itemCount() - 1 && f.bloc.state().hasNextPage)
                << position;
        }
        EXPECT_LE(f.view()->spareRowCount(), PaginatedListViewBase::kSpareRows);
        // A row given up and not taken again in the step is out of sight, of the keyboard and of
        // screen readers; one taken again was never hidden on its way.
        int spare = 0;
        for (auto* wrapper : f.view()->widget()->findChildren<LoadMoreWrapper*>(Qt::FindDirectChildrenOnly)) {
            bool built = false;
            for (int position = 0; position < f.view()->itemCount() && !built; ++position) {
                built = f.view()->wrapperAt(position) == wrapper;
            }
            if (!built) {
                ++spare;
                ASSERT_TRUE(wrapper->isHidden()) << value;
            }
        }
        EXPECT_EQ(spare, f.view()->spareRowCount()) << value;
    }
    ASSERT_EQ(f.view()->itemCount(), 400);
    EXPECT_EQ(f.useCase->pagesAsked, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(f.view()->wrapperAt(399)->spaceBelow(), 16);
    EXPECT_EQ(f.view()->itemAt(1), focusedRow);
    EXPECT_EQ(f.focused(), f.button(QStringLiteral("open-1")));

    // About three screens of rows were built; every other row came from a given-up one, except
    // where the rebinder refused and a new row was built for the element.
    int built = 0;
    for (const auto& [element, count] : builds) {
        built += count;
        EXPECT_EQ(count, 1) << element;
    }
    int rebound = 0;
    for (const auto& [element, count] : rebinds) {
        rebound += count;
    }
    EXPECT_LT(built, 100);
    EXPECT_GT(rebound, 250);
    // A step rebinds and moves the rows it needs: hardly any is hidden and shown again.
    EXPECT_LT(hidden.rows, rebound / 10);
    for (const int refused : {57, 107, 157, 207, 257, 307, 357}) {
        EXPECT_EQ(builds[refused], 1) << refused;
        EXPECT_EQ(rebinds[refused], 0) << refused;
    }

    // Without a rebinder nothing is kept: given-up rows go.
    Fixture plain(400, 100);
    plain.bloc.add(PaginatedRefreshPageEvent{});
    settle();
    for (int i = 0; i < 6 && plain.view()->itemCount() < 400; ++i) {
        plain.scrollToEnd();
    }
    EXPECT_EQ(plain.view()->spareRowCount(), 0);
}
