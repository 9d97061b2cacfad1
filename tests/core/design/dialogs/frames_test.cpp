// The app scaffold, top bar, tab pages, collapsing header, master-detail layout, sidebar parts
// and the ready-made dialog kinds.
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_nested_scroll_view.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"
#include "tests/core/design/dialogs/dialog_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace movra {
namespace {

using testing::makeWindow;
using testing::pressKey;
using testing::settle;

// Builds real widgets in shown windows, drives them with synthetic keys, clicks, wheel turns and
// resizes, and checks geometry, focus and state through their accessors. The usual path is: make a
// window, add the widget to its layout, call settle() so that queued layout and focus work has
// run, then measure; sizes read before that may be those from before the layout. The helpers
// supply named buttons, a scaffold with one field in its page, and boxes of fixed height. Object
// names are how tests find parts and tell which one has the focus. Each window is held by a
// unique_ptr and takes its child widgets with it, so raw pointers to them last only as long as the
// window.
MovraButton* navButton(const QString& name)
{
    auto* b = new MovraButton(ButtonType::navigationBar,
                              MovraButtonOptions().withIcon(glyphs::search).withTooltip(name).withOnPressed([] {}));
    b->setObjectName(name);
    return b;
}

// The window owns the other two through Qt's parent chain. Returning a Shell by value moves the
// unique_ptr but not the widget it points to, so the raw pointers stay valid after the move.
struct Shell
{
    std::unique_ptr<QWidget> window;
    MovraAppScaffold* scaffold = nullptr;
    QLineEdit* pageField = nullptr;
};

// Only the width varies. The height is fixed at 800, and the geometry checks on the navigation bar
// count on that number.
Shell makeShell(int width)
{
    Shell s;
    s.window = makeWindow(width, 800);
    auto* l = new QVBoxLayout(s.window.get());
    // With the layout's default margins the scaffold would be inset, and checks such as x() == 0
    // or a bar height of 800 could not hold.
    l->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* bl = new QVBoxLayout(body);
    // The one focusable widget put into the page, so it is where Tab has to land on leaving the
    // navigation bar.
    s.pageField = new QLineEdit(body);
    s.pageField->setObjectName(QStringLiteral("page-field"));
    bl->addWidget(s.pageField);
    // Passed apart from the list of destinations. The order of stops the keyboard test relies on
    // is avatar, cases, customers, guide, settings.
    auto* settings = navButton(QStringLiteral("settings"));
    s.scaffold = new MovraAppScaffold({navButton(QStringLiteral("cases")), navButton(QStringLiteral("customers")),
                                       navButton(QStringLiteral("guide"))},
                                      navButton(QStringLiteral("avatar")), settings, body, s.window.get());
    l->addWidget(s.scaffold);
    settle();
    return s;
}

// Tests both sides of the border, 1279 and 1278, plus one width far from it on each side, with a
// new scaffold for each.
TEST(AppScaffold, RailFrom1279AndBottomBarBelow)
{
    struct Case
    {
        int width;
        bool rail;
    };
    for (const Case c : {Case{1279, true}, Case{1278, false}, Case{1920, true}, Case{600, false}}) {
        Shell s = makeShell(c.width);
        EXPECT_EQ(s.scaffold->showsRail(), c.rail) << c.width;
        MovraNavigationBar* bar = s.scaffold->navigationBar();
        if (c.rail) {
            // The rail is a 64-wide column over the full window height; the bottom bar instead
            // spans the full width and ends at y = 800.
            EXPECT_EQ(bar->width(), 64);
            EXPECT_EQ(bar->height(), 800);
            EXPECT_EQ(bar->x(), 0);
        } else {
            EXPECT_EQ(bar->width(), c.width);
            EXPECT_EQ(bar->y() + bar->height(), 800); // at the bottom
        }
    }
    // Resizing switches the same scaffold.
    Shell s = makeShell(1279);
    // One pixel is enough to cross the border. This shows that the choice is made again on a
    // resize and not just when the scaffold is built.
    s.window->resize(1278, 800);
    settle();
    EXPECT_FALSE(s.scaffold->showsRail());
}

// A width of 1400 gives the rail, where Up and Down move; 1000 gives the bottom bar, where Left
// and Right do. In both, the whole bar counts as a single tab stop.
TEST(NavigationBar, ArrowsMoveInsideAlongItsAxisAndTabLeavesIt)
{
    Shell s = makeShell(1400);
    auto* first = s.scaffold->findChild<QWidget*>(QStringLiteral("cases"));
    // pressKey() sends to whichever widget has the focus and fails if there is none, so a starting
    // point has to be set by hand.
    first->setFocus();
    settle();
    pressKey(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("customers"));
    // From customers the first Up returns to cases and the second reaches the avatar, which stands
    // before the first destination.
    pressKey(Qt::Key_Up);
    pressKey(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("avatar"));
    pressKey(Qt::Key_Up); // wraps round to the last stop
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("settings"));
    pressKey(Qt::Key_Right); // the other axis is not the rail's
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("settings"));
    // Back to the first destination, so that customers, guide and settings still lie ahead. Tab
    // must skip them all and go to the page.
    first->setFocus();
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.pageField);

    // The first shell is still alive here. makeWindow() activates the new window, so the focus and
    // the keys that follow belong to the second one.
    Shell bottom = makeShell(1000);
    bottom.scaffold->findChild<QWidget*>(QStringLiteral("cases"))->setFocus();
    pressKey(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("customers"));
    // Leaving backwards from the middle of the bar must not stop at cases or the avatar. Where the
    // focus goes instead is left open.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(bottom.scaffold->navigationBar()->isAncestorOf(QApplication::focusWidget()));
}

TEST(TopBar, SmallDisplayPutsTheSearchOnItsOwnRowAndClearingReportsEmpty)
{
    L10n::load(u"en");
    // Declared outside the loop because the search callback holds it by reference and both bars
    // write to it.
    QStringList searches;
    for (int width : {600, 1400}) {
        auto window = makeWindow(width, 600);
        auto* l = new QVBoxLayout(window.get());
        auto* bar = new MovraTopBar(
            QStringLiteral("Customers"),
            MovraButtonAction(
                QStringLiteral("Add customer"), [] {}, glyphs::add, QStringLiteral("Add")),
            QStringLiteral("mil"), [&](const QString& t) { searches.append(t); }, QStringLiteral("Name"), window.get());
        l->addWidget(bar);
        l->addStretch(1);
        settle();
        const bool small = width == 600;
        EXPECT_EQ(bar->searchOnOwnRow(), small);
        if (small) {
            // y() is relative to a widget's own parent, so the action button's position is mapped
            // into the bar's coordinates before the two are compared.
            EXPECT_GT(bar->searchBar()->y(), bar->actionButton()->mapTo(bar, QPoint(0, 0)).y());
            // On the small display the button loses its label and the short text moves to its
            // tooltip; the wide one shows the full text, "Add customer".
            EXPECT_FALSE(bar->actionButton()->options().label.has_value());
            EXPECT_EQ(bar->actionButton()->options().tooltip, QStringLiteral("Add"));
        } else {
            // Four shares of 1400 are about 350 each, so the search gets about 700. The tolerance
            // of 40 in the width check leaves room for margins, spacing and rounding.
            EXPECT_EQ(bar->actionButton()->options().label, QStringLiteral("Add customer"));
            // Title, search, action: one, two and one share of the row.
            EXPECT_NEAR(bar->searchBar()->width(), 2 * bar->actionSlot()->width(), 40);
        }
        MovraTextField* field = bar->searchBar()->field()->textField();
        field->actionButton()->click(); // the clear button
        settle();
        // A fatal check, because last() must not be called on an empty list.
        ASSERT_FALSE(searches.isEmpty());
        // A null QString compares equal to an empty one, so this holds for either form of cleared
        // text.
        EXPECT_EQ(searches.last(), QString());
    }
    // Without an action a 40-wide space keeps the place.
    auto window = makeWindow(1400, 600);
    auto* bar = new MovraTopBar(QStringLiteral("Lab catalog"), std::nullopt, {}, {}, {}, window.get());
    // This bar is not put into a layout, so nothing else would give it a size.
    bar->resize(1400, 100);
    settle();
    EXPECT_EQ(bar->actionButton(), nullptr);
    EXPECT_GE(bar->actionSlot()->minimumWidth(), 40);
}

TEST(TabPageView, ArrowsWrapAndASingleTabIsNoTabStop)
{
    auto window = makeWindow(1000, 600);
    auto* l = new QVBoxLayout(window.get());
    int built = 0;
    // The inner lambda copies the name, since it runs when the page is first shown, long after the
    // argument is gone; the counter is taken by reference so that every page adds to the same one.
    auto page = [&built](const QString& name) {
        return MovraTabPageEntry{name, [&built, name](QWidget* p) {
                                     ++built;
                                     auto* w = new QLineEdit(p);
                                     w->setObjectName(name);
                                     return w;
                                 }};
    };
    auto* tabs = new MovraTabPageView(
        {page(QStringLiteral("one")), page(QStringLiteral("two")), page(QStringLiteral("three"))}, {}, window.get());
    l->addWidget(tabs);
    settle();
    EXPECT_EQ(built, 1); // pages are built when first shown
    tabs->tabBar()->setFocus();
    // From index 0, Left wraps to 2, Right wraps back to 0, and another Right reaches 1.
    pressKey(Qt::Key_Left);
    EXPECT_EQ(tabs->currentIndex(), 2);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 0);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(tabs->pages()->currentIndex(), 1);
    pressKey(Qt::Key_Down); // taken, nothing happens
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar());
    // The visits were 0, 2, 0 and 1. Coming back to 0 built nothing, so a page is kept once made
    // and the count is three, not four.
    EXPECT_EQ(built, 3);

    // With one tab the arrows have nowhere to go, so the strip must not hold up someone tabbing
    // through the page.
    MovraTabPageView single({page(QStringLiteral("only"))});
    EXPECT_FALSE(single.tabBar()->focusPolicy() & Qt::TabFocus);

    // A click on a tab switches it without drawing the focus frame around the whole strip.
    tabs->tabBar()->clearFocus();
    settle();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    settle();
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_FALSE(tabs->tabBar()->hasFocus());
}

// Exercises the plain calculation without widgets: scroll offset, collapsed height and expanded
// height go in; progress, current height and the part to show come out.
TEST(CollapsingHeader, StateAcrossTheScrollRange)
{
    struct Case
    {
        double s;
        double progress;
        double height;
        bool collapsed;
    };
    // Collapsed 40, expanded 200: the range is 160.
    for (const Case c : {Case{0, 0, 200, false}, Case{80, 0.5, 120, false}, Case{81, 81.0 / 160, 119, true},
                         Case{160, 1, 40, true}, Case{500, 1, 40, true}, Case{-10, 0, 200, false}}) {
        // Progress is the offset over the range, held between 0 and 1, and the height is 200 minus
        // the offset, held between 40 and 200. At 80 that gives 80 / 160 = 0.5 and 120, and
        // exactly half still shows the expanded part; 81 gives 119 and switches. Offsets of 500
        // and -10 lie beyond the ends and are held there.
        const CollapsingHeaderState st = collapsingHeaderState(c.s, 40, 200);
        EXPECT_DOUBLE_EQ(st.progress, c.progress) << c.s;
        EXPECT_DOUBLE_EQ(st.height, c.height) << c.s;
        EXPECT_EQ(st.showsCollapsed, c.collapsed) << c.s;
    }
    // An expanded part no taller than the collapsed one: no division by zero, just collapsed.
    const CollapsingHeaderState flat = collapsingHeaderState(0, 60, 50);
    // The range would be 50 - 60 = -10. The collapsed height of 60 wins over the smaller expanded
    // one.
    EXPECT_DOUBLE_EQ(flat.height, 60);
    EXPECT_TRUE(flat.showsCollapsed);
}

// A fixed height sets minimum and maximum alike, so no layout can stretch or squeeze the box and
// the expected heights are exact. It has no parent; whoever receives it must take it over.
QWidget* fixedBox(int height, const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setFixedHeight(height);
    return w;
}

// Covers the real widget: the heights are measured from the boxes, the header follows the scroll
// bar, and a click on the slim header scrolls back to the top.
TEST(CollapsingHeader, ScrollingCollapsesAndATapOnTheSlimHeaderExpands)
{
    auto window = makeWindow(700, 600);
    auto* l = new QVBoxLayout(window.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto* view = new MovraNestedScrollView(fixedBox(48, QStringLiteral("slim")),
                                           fixedBox(300, QStringLiteral("summary")),
                                           fixedBox(2000, QStringLiteral("body")), window.get());
    l->addWidget(view);
    settle();
    EXPECT_EQ(view->collapsedHeight(), 48);
    EXPECT_EQ(view->expandedHeight(), 300); // measured, not the 200 used before
    EXPECT_EQ(view->header()->height(), 300);
    view->scrollArea()->verticalScrollBar()->setValue(1000); // clamped at the end of the range
    settle();
    // The outer bar's range is just what the header can lose, 300 - 48 = 252. The 2000-high body
    // adds nothing to it.
    EXPECT_EQ(view->scrollArea()->verticalScrollBar()->value(), 300 - 48);
    EXPECT_EQ(view->header()->height(), 48);
    EXPECT_TRUE(view->headerState().showsCollapsed);
    // y = 10 is well inside the 48-high slim header.
    QTest::mouseClick(view->collapsedHeader(), Qt::LeftButton, {}, QPoint(100, 10));
    // Polled instead of settled, because the way back to 0 need not be finished within the few
    // event rounds that settle() runs.
    EXPECT_TRUE(testing::waitUntil([&] { return view->scrollArea()->verticalScrollBar()->value() == 0; }, 20000));
    EXPECT_EQ(view->header()->height(), 300);
}

// The wheel turned down over a list in the body folds the summary first and scrolls the list
// only once the slim header is pinned; a wheel turned up is the list's.
TEST(CollapsingHeader, TheWheelOverTheBodyFoldsTheSummaryBeforeTheBodyScrolls)
{
    auto window = makeWindow(700, 600);
    auto* l = new QVBoxLayout(window.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto* list = new QScrollArea;
    // 3000 is far more than the 600-high window, so the list has a scroll range of its own to
    // compete with the header's.
    list->setWidget(fixedBox(3000, QStringLiteral("rows")));
    auto* view = new MovraNestedScrollView(fixedBox(48, QStringLiteral("slim")),
                                           fixedBox(300, QStringLiteral("summary")), list, window.get());
    l->addWidget(view);
    settle();
    QScrollBar* outer = view->scrollArea()->verticalScrollBar();
    QScrollBar* inner = list->verticalScrollBar();
    ASSERT_GT(inner->maximum(), 0);
    // One notch is 120 in Qt's wheel units, and a negative value turns the wheel down. The event
    // goes straight to the list's viewport, the place a real one would reach first, and
    // sendEvent() delivers it before returning, so both bars can be read right after.
    const auto turn = [&](int notches) {
        QWidget* target = list->viewport();
        const QPointF at(target->rect().center());
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    turn(-1);
    EXPECT_GT(outer->value(), 0);
    EXPECT_EQ(inner->value(), 0);
    // The number of notches needed is left open. The limit of 100 makes a bar that never reaches
    // its end fail the check below instead of looping for ever.
    for (int notch = 0; notch < 100 && outer->value() < outer->maximum(); ++notch) {
        turn(-1);
    }
    EXPECT_EQ(outer->value(), outer->maximum());
    EXPECT_EQ(inner->value(), 0);
    EXPECT_TRUE(view->headerState().showsCollapsed);
    turn(-1);
    EXPECT_GT(inner->value(), 0);
    const int scrolled = inner->value();
    // Turning up moves the list back while the outer bar stays at its maximum, so the summary
    // remains folded.
    turn(1);
    EXPECT_LT(inner->value(), scrolled);
    EXPECT_EQ(outer->value(), outer->maximum());
}

// A summary that arrives once the page is shown (the customer's, once read) is measured in the
// turn in which its layout places it: a button in it never stands there with its width but no
// height yet, for the summary in place and for one in a part of the header that shows later.
TEST(CollapsingHeader, ASummaryThatArrivesLaterIsMeasuredInTheTurnItIsPlaced)
{
    // The first pass adds the summary to a page already on show, the second to one hidden behind
    // another page of the stack.
    for (const bool hiddenFirst : {false, true}) {
        auto window = makeWindow(700, 600);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto* stack = new QStackedWidget(window.get());
        l->addWidget(stack);
        stack->addWidget(fixedBox(100, QStringLiteral("other page")));
        // As the master-detail layout insets the summary's host.
        auto* host = new QWidget;
        auto* hostColumn = new QVBoxLayout(host);
        hostColumn->setContentsMargins(0, 0, 0, 0);
        auto* inset = new QWidget;
        auto* insetColumn = new QVBoxLayout(inset);
        // The 8 above and 8 below are part of the expected height worked out further down.
        insetColumn->setContentsMargins(16, 8, 16, 8);
        insetColumn->addWidget(host);
        auto* view = new MovraNestedScrollView(fixedBox(48, QStringLiteral("slim")), inset,
                                               fixedBox(2000, QStringLiteral("body")));
        stack->addWidget(view);
        stack->setCurrentWidget(hiddenFirst ? stack->widget(0) : view);
        settle();

        auto* summary = new QWidget;
        auto* column = new QVBoxLayout(summary);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(fixedBox(200, QStringLiteral("summary")));
        auto* button = new QPushButton(QStringLiteral("Show details"));
        column->addWidget(button);
        hostColumn->addWidget(summary);
        // Shown with the page, as a part added to a page that is not shown yet.
        if (!hiddenFirst) {
            // Makes the summary visible at once. In the other case it becomes visible together
            // with its page.
            summary->show();
        } else {
            // Lets the arrival be handled while the page is still hidden, so that showing it
            // afterwards is a separate step.
            settle();
            stack->setCurrentWidget(view);
        }
        const int buttonHeight = button->sizeHint().height();
        // Top inset, fixed box, button, bottom inset. The columns in between have neither margins
        // nor spacing, so nothing else adds to it.
        const int expected = 8 + 200 + buttonHeight + 8;
        bool placed = false;
        // A page shown is measured as it shows: its summary is placed at once; one added to a
        // shown page, in the turn its layout places it.
        for (int turn = hiddenFirst ? 0 : 1; turn < 20 && !placed; ++turn) {
            if (turn > 0) {
                QApplication::processEvents();
            }
            // Placed by its layout (a widget not laid out yet keeps the size it was made with).
            if (button->testAttribute(Qt::WA_Resized) && button->isVisible()) {
                EXPECT_EQ(button->height(), buttonHeight) << "turn " << turn << (hiddenFirst ? ", shown later" : "");
                EXPECT_EQ(view->expandedHeight(), expected) << "turn " << turn;
                placed = true;
            }
        }
        // The checks in the loop run only once the button is placed; without this one, a button
        // that never was would go unnoticed.
        EXPECT_TRUE(placed);
        settle();
        // The height found in the first round must also be the final one, with no later
        // correction.
        EXPECT_EQ(view->expandedHeight(), expected);
        EXPECT_EQ(view->header()->height(), expected);
        EXPECT_EQ(button->height(), buttonHeight);
    }
}

// The same options are laid out at 1000 and at 700, which fall on either side of the compact
// limit.
TEST(MasterDetailLayout, MasterColumnOnWideDisplaysCollapsingHeaderOnSmallOnes)
{
    for (int width : {1000, 700}) {
        auto window = makeWindow(width, 800);
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        // Filled anew for each width, since a widget can have only one parent and the previous
        // window takes its own down with it.
        MovraMasterDetailLayoutOptions o;
        o.title = QStringLiteral("Customer");
        o.sidebar = new MovraText(QStringLiteral("Master"), TextLevel::bodyLarge);
        o.expandedHeader = new MovraText(QStringLiteral("Summary"), TextLevel::bodyLarge);
        o.collapsedHeader = new MovraText(QStringLiteral("Slim"), TextLevel::bodyLarge);
        o.tabs = new MovraTabPageView({{QStringLiteral("Animals"), [](QWidget* p) { return new QWidget(p); }}});
        o.actions = {MovraBottomButtonBarAction(QStringLiteral("Edit"), [] {})};
        auto* layout = new MovraMasterDetailLayout(o, window.get());
        l->addWidget(layout);
        settle();
        if (width == 1000) {
            EXPECT_FALSE(layout->isCompact());
            EXPECT_TRUE(layout->masterColumn()->isVisible());
            EXPECT_EQ(layout->masterColumn()->width(), 360);
            EXPECT_TRUE(layout->actionRow()->isVisible());
            // The master column takes x = 0 to 359, so a start at 361 or more leaves at least one
            // pixel between it and the tabs.
            EXPECT_GE(layout->tabs()->mapTo(window.get(), QPoint(0, 0)).x(), 361);
        } else {
            EXPECT_TRUE(layout->isCompact());
            EXPECT_FALSE(layout->masterColumn()->isVisible());
            EXPECT_TRUE(layout->nestedScrollView()->isVisible());
            // In the compact form the tabs sit inside the scroll view, below the header that
            // collapses.
            EXPECT_TRUE(layout->nestedScrollView()->isAncestorOf(layout->tabs()));
        }
    }
    // Empty actions: no divider, no action row.
    MovraMasterDetailLayoutOptions o;
    // Only the tabs are set, so the layout must also be buildable without a sidebar, headers or
    // title.
    o.tabs = new MovraTabPageView({{QStringLiteral("One"), {}}});
    MovraMasterDetailLayout layout(o);
    EXPECT_EQ(layout.actionRow(), nullptr);
}

TEST(SidebarParts, SubtitleCountsItsItemsAndHeadlineStartsWithTheTitle)
{
    auto window = makeWindow(1000, 600);
    // Builds a menu entry whose face is a text and whose action does nothing. The text is captured
    // by value because the face is made later, possibly more than once.
    auto item = [](const QString& text) {
        return MovraButtonActionBuilder(
            [text](QWidget* p, bool, std::function<void()>) { return new MovraText(MovraTextDef::bodyLarge(text), p); },
            [] {});
    };
    auto* withItems =
        new MovraSidebarSubtitle(QStringLiteral("Boxes"), nullptr, {item("A"), item("B")}, 1, window.get());
    EXPECT_NE(withItems->dropdown(), nullptr);
    ASSERT_NE(withItems->countAvatar(), nullptr);
    // The count is drawn as a text inside the avatar. The cast gives null for any other kind of
    // content, hence the fatal check before it is read.
    auto* count = qobject_cast<MovraText*>(withItems->countAvatar()->content());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    EXPECT_NE(withItems->chevron(), nullptr);

    auto* button = MovraButton::link(MovraButtonOptions().withIcon(glyphs::add).withTooltip(QStringLiteral("Add")));
    // Without items there is nothing to open or count, so dropdown, avatar and chevron are all
    // absent and only the given button remains.
    auto* plain = new MovraSidebarSubtitle(QStringLiteral("Animals"), button, {}, 0, window.get());
    EXPECT_EQ(plain->dropdown(), nullptr);
    EXPECT_EQ(plain->countAvatar(), nullptr);
    EXPECT_EQ(plain->chevron(), nullptr);
    EXPECT_EQ(plain->button(), button);

    auto* headline = new MovraSidebarHeadlineBar(QStringLiteral("Device management"), {}, window.get());
    // No layout manages the headline, so it is sized and shown by hand before its parts are
    // measured.
    headline->resize(360, 48);
    headline->show();
    settle();
    EXPECT_EQ(headline->backButton(), nullptr);
    EXPECT_EQ(headline->titleText()->x(), 16);
    // One less than the bar's 48, so the row holding the title leaves one pixel of the height
    // free.
    EXPECT_EQ(headline->titleText()->parentWidget()->height(), 47);
}

// The subtitle's menu opens by a click on its chevron and stays open while its face is built
// anew with the chevron turned; the button the face carries goes along into every new face.
TEST(SidebarParts, TheSubtitlesMenuOpensByItsChevronAndKeepsItsButton)
{
    auto window = makeWindow(700, 600);
    auto* column = new QVBoxLayout(window.get());
    auto item = [](const QString& text) {
        return MovraButtonActionBuilder(
            [text](QWidget* p, bool, std::function<void()>) { return new MovraText(MovraTextDef::bodyLarge(text), p); },
            [] {});
    };
    auto* button = MovraButton::link(MovraButtonOptions().withIcon(glyphs::add).withTooltip(QStringLiteral("Add")));
    // Turns null when the button is destroyed. The raw pointer would dangle, so the loop checks
    // this one before it uses the other.
    const QPointer<QWidget> guarded(button);
    auto* subtitle = new MovraSidebarSubtitle(QStringLiteral("Boxes"), button, {item("A"), item("B")}, 0);
    column->addWidget(subtitle);
    column->addWidget(new QLineEdit); // where the focus goes on from the subtitle
    column->addStretch(1);
    settle();
    // Three rounds of opening and closing make six clicks, so the button has to survive repeated
    // changes of face and not just the first.
    for (int round = 0; round < 3; ++round) {
        for (const bool open : {true, false}) {
            // Fetched again for each click, because the previous chevron belonged to a face that
            // may since have been replaced.
            QWidget* chevron = subtitle->chevron();
            ASSERT_NE(chevron, nullptr);
            QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
            settle();
            EXPECT_EQ(subtitle->dropdown()->isExpanded(), open) << "round " << round;
            ASSERT_TRUE(guarded) << "the button went with an old face, round " << round;
            // Being alive is not enough: the button must sit inside the current trigger, and be
            // visible there.
            EXPECT_TRUE(subtitle->dropdown()->trigger()->isAncestorOf(button)) << "round " << round;
            EXPECT_TRUE(button->isVisible()) << "round " << round;
        }
    }
}

TEST(DialogKinds, SimpleAuthenticationAndAboutSizes)
{
    struct Case
    {
        QSize window;
        bool fullWidth;
        int expectedWidth; // 0: full screen
    };
    // A window 1920 wide gives a surface of 880, or 1920 - 64 = 1856 with full width asked for. At
    // 1000 the dialog takes the whole screen.
    for (const Case c :
         {Case{{1920, 1080}, false, 880}, Case{{1920, 1080}, true, 1920 - 64}, Case{{1000, 1080}, false, 0}}) {
        auto window = makeWindow(c.window.width(), c.window.height());
        MovraSimpleDialogOptions o;
        o.title = QStringLiteral("Lab profile");
        o.content = new QLineEdit;
        o.fullWidth = c.fullWidth;
        DialogRoute* route = showMovraDialog(window.get(), [&](QWidget* p) { return new MovraSimpleDialog(o, p); });
        settle();
        auto* dialog = qobject_cast<MovraSimpleDialog*>(route->dialog());
        if (c.expectedWidth == 0) {
            EXPECT_EQ(dialog->dialogSize(), MovraDialogSize::fullScreen);
        } else {
            EXPECT_EQ(dialog->surface()->width(), c.expectedWidth);
        }
        // Its close button always exists and takes the close path.
        dialog->findChild<QWidget*>(QStringLiteral("close-button-dialog-headline-bar"))->setFocus();
        pressKey(Qt::Key_Return);
        // Nothing left to pop means that the route really ended, not merely that the dialog was
        // hidden.
        EXPECT_FALSE(DialogNavigator::of(window.get())->canPop());
    }
    // The width stays at 1920, so the height alone decides: 1080 gives a surface of 600 by 445,
    // while 700 makes it fill the window.
    for (const auto& [height, full] : {std::pair{1080, false}, std::pair{700, true}}) {
        auto window = makeWindow(1920, height);
        MovraAuthenticationDialogOptions o;
        o.content = new QLineEdit;
        o.title = QStringLiteral("Sign in");
        DialogRoute* route =
            showMovraDialog(window.get(), [&](QWidget* p) { return new MovraAuthenticationDialog(o, p); });
        settle();
        auto* dialog = qobject_cast<MovraAuthenticationDialog*>(route->dialog());
        if (full) {
            EXPECT_EQ(dialog->surface()->geometry(), window->rect());
        } else {
            EXPECT_EQ(dialog->surface()->size(), QSize(600, 445));
        }
        // Without callbacks the logo headline shows only the logo.
        auto* headline = qobject_cast<MovraLogoDialogHeadlineBar*>(dialog->headline());
        // The cast gives null if the headline is of another kind, and the checks that follow read
        // through the pointer.
        ASSERT_NE(headline, nullptr);
        EXPECT_EQ(headline->backButton(), nullptr);
        EXPECT_EQ(headline->advancedButton(), nullptr);
    }
    // The second part goes in brackets after the first. With no version information the text is
    // empty rather than a pair of empty brackets.
    EXPECT_EQ(MovraAboutDialog::versionText(MovraVersionInfo{QStringLiteral("1.0.6"), QStringLiteral("42")}),
              QStringLiteral("1.0.6 (42)"));
    EXPECT_EQ(MovraAboutDialog::versionText(std::nullopt), QString());
}

} // namespace
} // namespace movra
