/*
 * Tests the design layer's button bar, shortcuts, sizing helpers, borders, overlay controller,
 * surfaces and scroll controllers by building small widget trees and checking geometry, focus,
 * colours or recorded calls. Many tests put a light or dark toolkit theme on the root widget
 * first, and the widgets below it take their colours and sizes from there. Tests that send keys
 * through the focus show and activate their window before the first key. Application-wide
 * shortcuts are installed inside single tests and removed again before each ends, since all tests
 * share one application object.
 */
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/layout/scroll_controller.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace movra;

namespace {

// A themed top-level window with a margin-free column, so a widget added to the layout spans the
// full window width and positions can be checked against that width directly.
struct Window
{
    // The width decides which display size the content sees: the tests use 1000 for the
    // side-by-side bar and 700 for the stacked one. The theme is set before any child exists, so
    // children find it as soon as they join.
    explicit Window(int width)
    {
        widget.resize(width, 400);
        setWidgetTheme(&widget, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Call this after the content is added. It waits until the window is active, because Qt gives
    // keyboard focus only to widgets in the active window; a timeout is recorded as a failure but
    // the test goes on.
    void show()
    {
        widget.show();
        QApplication::setActiveWindow(&widget);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    QWidget widget;
    // Owned by the widget, which is its parent, so it needs no delete and must not be used after
    // the widget is gone.
    QVBoxLayout* layout;
};

// Gives the rectangle of a nested widget in the coordinates of root, which must be one of its
// ancestors. The buttons sit inside the bar, so their own x() and y() would be relative to the
// wrong parent.
QRect in(QWidget* w, QWidget* root)
{
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

} // namespace

// Secondary stands at the left edge, tertiary and primary together at the right edge, all 16
// pixels inside the window.
TEST(BottomButtonBar, WideDisplaysSplitTheActionsToBothEdges)
{
    Window win(1000); // medium
    auto* bar = new MovraBottomButtonBar({QStringLiteral("Save"), [] {}},
                                         MovraBottomButtonBarAction(QStringLiteral("Delete"), [] {}),
                                         MovraBottomButtonBarAction(QStringLiteral("Cancel"), [] {}));
    // The stretch comes first and takes the spare height, which pushes the bar to the bottom.
    win.layout->addStretch();
    win.layout->addWidget(bar);
    win.show();
    const QRect secondary = in(bar->secondaryButton(), &win.widget);
    const QRect tertiary = in(bar->tertiaryButton(), &win.widget);
    const QRect primary = in(bar->primaryButton(), &win.widget);
    EXPECT_EQ(secondary.left(), 16);
    // QRect::right() is the last pixel inside the rectangle, not the one after it: with 1000
    // pixels and a margin of 16 it is 983. The gap below subtracts 1 for the same reason.
    EXPECT_EQ(primary.right(), 1000 - 16 - 1);
    EXPECT_EQ(primary.left() - tertiary.right() - 1, 8);
    EXPECT_EQ(secondary.top(), primary.top());
}

// On a small display the order from top to bottom is secondary, tertiary, primary, each 700 - 32 =
// 668 pixels wide with 8 pixels between them. The same bar must then rearrange itself when its
// window grows.
TEST(BottomButtonBar, SmallDisplaysStackFullWidthButtons)
{
    Window win(700);
    auto* bar = new MovraBottomButtonBar({QStringLiteral("Save"), [] {}},
                                         MovraBottomButtonBarAction(QStringLiteral("Delete"), [] {}),
                                         MovraBottomButtonBarAction(QStringLiteral("Cancel"), [] {}));
    win.layout->addStretch();
    win.layout->addWidget(bar);
    win.show();
    const QRect s = in(bar->secondaryButton(), &win.widget);
    const QRect t = in(bar->tertiaryButton(), &win.widget);
    const QRect p = in(bar->primaryButton(), &win.widget);
    EXPECT_EQ(s.width(), 700 - 32);
    EXPECT_EQ(p.width(), 700 - 32);
    EXPECT_EQ(t.top() - s.bottom() - 1, 8);
    EXPECT_EQ(p.top() - t.bottom() - 1, 8);

    // Growing the window re-lays the bar out.
    win.widget.resize(1400, 400);
    // The layout settles on the event loop: wait for it, not for a time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->primaryButton()->width() < 400; }));
}

// The optional actions give null buttons when left out, so callers have to check before using
// them. The primary keeps its place at the right edge without them. An action without a label is
// refused by the constructor with std::logic_error, for the primary as well as for the secondary.
TEST(BottomButtonBar, PrimaryOnlyAndMissingLabels)
{
    Window win(1000);
    auto* bar = new MovraBottomButtonBar({QStringLiteral("OK"), [] {}});
    win.layout->addStretch();
    win.layout->addWidget(bar);
    win.show();
    EXPECT_EQ(bar->secondaryButton(), nullptr);
    EXPECT_EQ(in(bar->primaryButton(), &win.widget).right(), 1000 - 16 - 1);
    EXPECT_THROW(MovraBottomButtonBar(MovraBottomButtonBarAction(std::nullopt, [] {})), std::logic_error);
    EXPECT_THROW(MovraBottomButtonBar({QStringLiteral("OK"), [] {}}, MovraBottomButtonBarAction(std::nullopt, [] {})),
                 std::logic_error);
}

// Tab must lead from the secondary to the primary button, and Return then runs the action exactly
// once. The callback writes to a local variable by reference, so that variable has to outlive the
// window's events.
TEST(BottomButtonBar, EnterOnTheFocusedPrimaryRunsIt)
{
    Window win(1000);
    int saved = 0;
    auto* bar = new MovraBottomButtonBar({QStringLiteral("Save"), [&] { ++saved; }},
                                         MovraBottomButtonBarAction(QStringLiteral("Back"), [] {}));
    win.layout->addWidget(bar);
    win.show();
    bar->secondaryButton()->setFocus();
    QTest::keyClick(bar->secondaryButton(), Qt::Key_Tab);
    EXPECT_TRUE(bar->primaryButton()->hasFocus());
    QTest::keyClick(bar->primaryButton(), Qt::Key_Return);
    EXPECT_EQ(saved, 1);
}

// Pins the ends of the shortcut table and how key events are matched to intents, without any
// widget or focus.
TEST(MovraShortcuts, TableOrderAndMatching)
{
    const auto table = MovraShortcuts::create();
    ASSERT_EQ(table.size(), 17); // the game-pad entry has no key in Qt
    EXPECT_EQ(table.first().intent, Intent::activate);
    EXPECT_EQ(table.last().intent, Intent::scrollDownPage);
    // Enter on the number pad arrives as Key_Enter with the keypad modifier, unlike the main
    // Return key; the match has to succeed despite that modifier.
    QKeyEvent numpadEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(MovraShortcuts::intentFor(table, numpadEnter, false), Intent::activate);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(MovraShortcuts::intentFor(table, left, false), Intent::directionalFocusLeft);
    // With the last argument true a plain arrow gives no intent at all, so the key is left to
    // whoever has the focus.
    EXPECT_EQ(MovraShortcuts::intentFor(table, left, true), std::nullopt);
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(MovraShortcuts::intentFor(table, ctrlDown, false), Intent::scrollDownLine);
    // Qt reports Shift+Tab as Key_Backtab with Shift still set, so the table entry must match that
    // pair and not Key_Tab.
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(MovraShortcuts::intentFor(table, backtab, false), Intent::previousFocus);
}

// The controls form a two by two grid, so each arrow has one obvious target: Right goes from 1 to
// 2, Down from 2 to the text field, Up from 3 back to 1.
TEST(ApplicationShortcuts, ArrowsMoveFocusButNotOutOfTextFields)
{
    QWidget window;
    window.resize(400, 300);
    setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    auto* grid = new QGridLayout(&window);
    auto* topLeft = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("1")).withOnPressed([] {}));
    auto* topRight = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("2")).withOnPressed([] {}));
    auto* bottomLeft = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("3")).withOnPressed([] {}));
    auto* field = new QLineEdit(QStringLiteral("abc"));
    grid->addWidget(topLeft, 0, 0);
    grid->addWidget(topRight, 0, 1);
    grid->addWidget(bottomLeft, 1, 0);
    grid->addWidget(field, 1, 1);
    auto* shortcuts = ApplicationShortcuts::install(qApp);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    topLeft->setFocus();
    QTest::keyClick(topLeft, Qt::Key_Right);
    EXPECT_TRUE(topRight->hasFocus());
    QTest::keyClick(topRight, Qt::Key_Down);
    EXPECT_TRUE(field->hasFocus());
    // Puts the caret behind "abc", so that Left has a character to pass and goes from 3 to 2.
    field->setCursorPosition(3);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_TRUE(field->hasFocus()); // the caret moved instead
    EXPECT_EQ(field->cursorPosition(), 2);
    bottomLeft->setFocus();
    QTest::keyClick(bottomLeft, Qt::Key_Up);
    EXPECT_TRUE(topLeft->hasFocus());
    // The shortcuts are installed on the application, not on this window, so they would go on
    // handling keys in later tests if they stayed.
    delete shortcuts;
}

// The focus is on a button inside the area, not on the area itself, so the scroll intents have to
// find the enclosing scrollable.
TEST(ApplicationShortcuts, ControlArrowsAndPagesScrollTheFocusedScrollable)
{
    QScrollArea area;
    area.resize(200, 200);
    auto* content = new QWidget;
    // Larger than the 200 by 200 area in both directions, so both scroll bars have a range to move
    // in.
    content->setFixedSize(600, 2000);
    auto* button =
        MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("In")).withOnPressed([] {}), content);
    button->move(10, 10);
    area.setWidget(content);
    auto* shortcuts = ApplicationShortcuts::install(qApp);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Down, Qt::ControlModifier);
    const int afterLine = area.verticalScrollBar()->value();
    EXPECT_GT(afterLine, 0);
    QTest::keyClick(button, Qt::Key_PageDown);
    // A page must move clearly further than a line, hence the margin of 50 pixels over the
    // position after the line step.
    EXPECT_GT(area.verticalScrollBar()->value(), afterLine + 50);
    QTest::keyClick(button, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_GT(area.horizontalScrollBar()->value(), 0);
    delete shortcuts;
}

// A one-line text field has no lines for Control+Up and Control+Down: they scroll what holds it.
// Control+Left and Control+Right stay the field's own (the caret moves by a word).
TEST(ApplicationShortcuts, ControlUpAndDownInAOneLineTextFieldScrollWhatHoldsIt)
{
    QScrollArea area;
    area.resize(200, 200);
    auto* content = new QWidget;
    content->setFixedSize(180, 2000);
    auto* field = new QLineEdit(QStringLiteral("zwei Worte"), content);
    // Placed at 300, below the 200 pixels first in view, so bringing it into view leaves the area
    // scrolled away from the top.
    field->move(10, 300);
    area.setWidget(content);
    auto* shortcuts = ApplicationShortcuts::install(qApp);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    field->setFocus();
    area.ensureWidgetVisible(field);
    const int shown = area.verticalScrollBar()->value();
    // Checks that more than one step lies above the position. Starting near 0, a wrong scroll
    // upwards could be cut off at the end of the range and go unnoticed.
    ASSERT_GT(shown, area.verticalScrollBar()->singleStep());
    QTest::keyClick(field, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(area.verticalScrollBar()->value(), shown + area.verticalScrollBar()->singleStep());
    QTest::keyClick(field, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(area.verticalScrollBar()->value(), shown);
    EXPECT_TRUE(field->hasFocus());
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_GT(field->cursorPosition(), 0) << "the caret moves by a word";
    EXPECT_EQ(area.horizontalScrollBar()->value(), 0);
    delete shortcuts;
}

// Controls that move within themselves with the arrows keep them: the value, the row or the
// caret moves and the focus stays.
TEST(ApplicationShortcuts, ControlsThatUseTheArrowsThemselvesKeepThem)
{
    QWidget window;
    window.resize(500, 400);
    auto* column = new QVBoxLayout(&window);
    auto* above = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("Above")).withOnPressed([] {}));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    list->setCurrentRow(0);
    auto* table = new QTableWidget(3, 2);
    table->setCurrentCell(0, 0);
    auto* field = new QLineEdit(QStringLiteral("abc"));
    auto* below = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("Below")).withOnPressed([] {}));
    for (QWidget* w : std::initializer_list<QWidget*>{above, combo, list, table, field, below}) {
        column->addWidget(w);
    }
    // Declared after the window, so it is destroyed first and no longer handles keys while the
    // controls go away.
    std::unique_ptr<ApplicationShortcuts> shortcuts(ApplicationShortcuts::install(qApp));
    window.show();

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    // window.focusWidget() names the child that has or would get the focus, even when the window
    // is not active. That is why this test does not wait for activation as the hasFocus() checks
    // elsewhere do.
    EXPECT_EQ(window.focusWidget(), combo);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up); // at the first row: the list keeps the key and the focus
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(window.focusWidget(), list);

    table->setFocus();
    QTest::keyClick(table, Qt::Key_Right);
    EXPECT_EQ(table->currentColumn(), 1);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(window.focusWidget(), table);

    // Right moves the caret from 0 to 1. Down has no line to go to, yet it must neither move the
    // caret nor hand the focus to the button below.
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(window.focusWidget(), field);

    // From a button the arrows move the focus, past the other controls' insides.
    below->setFocus();
    QTest::keyClick(below, Qt::Key_Up);
    EXPECT_EQ(window.focusWidget(), field);
    above->setFocus();
    QTest::keyClick(above, Qt::Key_Down);
    EXPECT_EQ(window.focusWidget(), combo);
}

// A control under an overlay (a dialog's barrier) is not a neighbour; the focus moves only
// between what can be seen.
TEST(ApplicationShortcuts, ControlsUnderAnOverlayAreSkipped)
{
    QWidget window;
    window.resize(400, 300);
    auto* left =
        MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("L")).withOnPressed([] {}), &window);
    auto* covered =
        MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("C")).withOnPressed([] {}), &window);
    left->setGeometry(10, 10, 80, 30);
    covered->setGeometry(150, 10, 80, 30);
    // Created after the buttons and therefore stacked above them. It spans x from 120 to 400 over
    // the full height, which hides the button at 150 but leaves the one at 10 in the open.
    auto* layer = new QWidget(&window);
    layer->setGeometry(120, 0, 280, 300);
    auto* inside =
        MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("I")).withOnPressed([] {}), layer);
    // Relative to the layer, so in the window it starts at x 270, y 200. It is further away and
    // lower than the covered button, which would be the nearer choice if covering were ignored.
    inside->setGeometry(150, 200, 80, 30);
    std::unique_ptr<ApplicationShortcuts> shortcuts(ApplicationShortcuts::install(qApp));
    window.show();
    EXPECT_EQ(ApplicationShortcuts::neighbourInDirection(left, Intent::directionalFocusRight), inside);
    // Hiding the layer hides the button in it too and uncovers the other one, so the answer
    // changes with no new call to set anything up.
    layer->hide();
    EXPECT_EQ(ApplicationShortcuts::neighbourInDirection(left, Intent::directionalFocusRight), covered);
}

// The key goes to the text field inside the scope and still runs the handler registered on the
// scope. Plain Return must not match: the modifiers are part of the key combination, so the count
// stays at 1.
TEST(ActionDetector, KeysBelowTheScopeRunTheirIntent)
{
    QWidget scope;
    auto* inner = new QLineEdit(&scope);
    int primary = 0;
    new ActionDetector(&scope, {{QKeyCombination(Qt::ControlModifier, Qt::Key_Return), Intent::activatePrimaryButton}},
                       {{Intent::activatePrimaryButton, [&] { ++primary; }}});
    scope.show();
    QApplication::setActiveWindow(&scope);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scope));
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(primary, 1);
    QTest::keyClick(inner, Qt::Key_Return);
    EXPECT_EQ(primary, 1);
}

// The width is the fraction of the parent held between minimum and maximum: 0.3 of 1000 is 300, of
// 500 is 150 and rises to 200, of 2000 is 600 and drops to 400.
TEST(LayoutUtilities, FractionallyConstrainedWidths)
{
    const std::tuple<double, double> cases[] = {{1000, 300}, {500, 200}, {2000, 400}};
    for (const auto& [parent, expected] : cases) {
        EXPECT_DOUBLE_EQ(fractionallyConstrainedWidth(parent, 0.3, 200, 400), expected);
    }
    // Here the minimum 500 lies above the maximum 400. The plain share would be 300, and the
    // result is the minimum.
    EXPECT_DOUBLE_EQ(fractionallyConstrainedWidth(1000, 0.3, 500, 400), 500); // empty range keeps the minimum
    QWidget holder;
    auto* child = new QWidget;
    auto* box = new FractionallyConstraintedBox(child, 0.3, 200, 400, &holder);
    holder.show();
    box->resize(1000, 50);
    EXPECT_EQ(child->width(), 300);
}

// Checks the plan as plain arithmetic first, then a real list that has to follow it.
TEST(LayoutUtilities, ResponsiveItemsPlans)
{
    struct Case
    {
        double width;
        double itemWidth;
        int count;
        ResponsiveItemsPlan plan;
    };
    // A plan holds the number of items shown, the width of each and the number left for the badge;
    // first and last add up to the item count. At 400 pixels, five items of 100 give 2 shown and 3
    // left over. At 100 pixels one item still shows but gets narrower, 52 alone and 28 when a
    // badge stands beside it.
    const Case cases[] = {
        {400, 100, 5, {2, 100, 3}},  {100, 100, 5, {1, 28, 4}}, {100, 100, 1, {1, 52, 0}},
        {1000, 100, 3, {3, 100, 0}}, {400, 100, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planResponsiveItems(c.width, c.itemWidth, c.count), c.plan) << c.width << " " << c.count;
    }
    QWidget root;
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    auto* list = new ResponsiveItemsList(
        5, [](int, QWidget* parent) { return new QWidget(parent); }, 100, Qt::AlignLeft, &root);
    root.show();
    // No layout manages the list, so this call alone sets the width it plans for.
    list->resize(400, 40);
    ASSERT_EQ(list->shownItems().size(), 2);
    EXPECT_EQ(list->shownItems().first()->width(), 100);
    ASSERT_NE(list->overflowBadge(), nullptr);
    EXPECT_EQ(list->overflowBadge()->accessibleName(), QStringLiteral("3"));
    // The marker is the text avatar of the animal rows: 32 pixels round, neutral fill, white digits.
    const MovraCircularAvatar* badge = list->overflowBadge();
    EXPECT_EQ(badge->options().size, AvatarSize::medium);
    EXPECT_EQ(badge->sizeHint(), QSize(32, 32));
    EXPECT_EQ(badge->look().fill, movraOf(badge).color.neutral);
    auto* digits = qobject_cast<MovraText*>(badge->content());
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->text(), QStringLiteral("3"));
    EXPECT_EQ(digits->def().textColor, TextColor::white);
    // Wide enough for every item: no marker.
    list->resize(1000, 40);
    EXPECT_EQ(list->shownItems().size(), 5);
    EXPECT_EQ(list->overflowBadge(), nullptr);
}

// A list given a new number of items shows what a list made for it would: the same items (their
// texts, widths and order) and the same overflow badge. Where as many items show as before they
// are the same widgets, rebound; otherwise, or when an item refuses, the row is built anew.
TEST(LayoutUtilities, ResponsiveItemsListTakesANewItemCountAsANewListWouldShowIt)
{
    QWidget root;
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    root.show();
    QStringList names; // the items of the moment
    // Captures names by reference and reads it when called, so the same function builds old or new
    // items depending on what names holds at that moment. value() gives an empty string for an
    // index out of range.
    const auto build = [&names](int index, QWidget* parent) -> QWidget* {
        auto* item = new MovraText(names.value(index), TextLevel::bodyMedium, parent);
        return item;
    };
    // Returns false to refuse an item, which makes the list build its row anew. Only this function
    // looks for "refused"; build accepts the name as any other, so the rebuilt row can still be
    // compared with a fresh list.
    const auto rebind = [&names](int index, QWidget* item) {
        auto* text = qobject_cast<MovraText*>(item);
        if (!text || names.value(index) == QStringLiteral("refused")) {
            return false;
        }
        text->setText(names.value(index));
        return true;
    };
    // Puts what a viewer sees into strings: one "text@width" per item in order, then the badge as
    // "+digits/accessible name". With 7 items of which 2 show, the last entry is "+5/5".
    const auto look = [](const ResponsiveItemsList& list) {
        QStringList parts;
        for (QWidget* item : list.shownItems()) {
            parts << QStringLiteral("%1@%2").arg(qobject_cast<MovraText*>(item)->text()).arg(item->width());
        }
        if (const MovraCircularAvatar* badge = list.overflowBadge()) {
            parts << QStringLiteral("+") + qobject_cast<MovraText*>(badge->content())->text() + u'/' +
                         badge->accessibleName();
        }
        return parts;
    };
    const auto namesOf = [](int count, const QString& stem) {
        QStringList all;
        for (int i = 0; i < count; ++i) {
            all << stem + QString::number(i);
        }
        return all;
    };
    struct Case
    {
        int before;
        int after;
        int width;
        bool sameWidgets; // the shown items are rebound, not built
        bool refuse = false;
    };
    // Widgets are kept only if the same number shows and the badge is there both before and after,
    // or absent both times. From 3 to 2 items at 400 pixels two show either way, but the badge
    // goes, so the row is built anew.
    const Case cases[] = {
        {1, 1, 1000, true},                     // one animal for another
        {3, 3, 1000, true},  {5, 7, 400, true}, // two show either way: only the badge counts anew
        {1, 3, 1000, false},                    // more items show
        {4, 2, 1000, false},                    // fewer
        {3, 2, 400, false},                     // as many show, but the badge goes
        {2, 3, 400, false},                     // as many show, but the badge comes
        {2, 0, 400, false},                     // nothing left to show
        {0, 2, 400, false},  {3, 3, 1000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << " at " << c.width);
        names = namesOf(c.before, QStringLiteral("old "));
        auto* list = new ResponsiveItemsList(c.before, build, 100, Qt::AlignLeft, &root);
        list->resize(c.width, 40);
        list->show();
        // Kept for comparing addresses only. The widgets may have been deleted by the time of the
        // comparison, so these pointers must not be followed.
        const QList<QWidget*> before = list->shownItems();
        // The names have to change before setItemCount, because rebinding and building read them
        // during that call.
        names = namesOf(c.after, QStringLiteral("new "));
        if (c.refuse) {
            names[1] = QStringLiteral("refused");
        }
        list->setItemCount(c.after, rebind);
        // No event loop runs between the rounds, so widgets waiting on deleteLater() are deleted
        // here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        auto* fresh = new ResponsiveItemsList(c.after, build, 100, Qt::AlignLeft, &root);
        fresh->resize(c.width, 40);
        fresh->show();
        EXPECT_EQ(look(*list), look(*fresh));
        EXPECT_EQ(list->plan(), fresh->plan());
        // Two empty lists would compare equal although no widget was kept, so a list that started
        // empty does not count as reuse.
        EXPECT_EQ(list->shownItems() == before && !before.isEmpty(), c.sameWidgets);
        EXPECT_EQ(list->sizeHint().height(), fresh->sizeHint().height());
        // Both are children of root, which outlives the loop; deleting them here keeps one round's
        // widgets out of the next.
        delete list;
        delete fresh;
    }
}

TEST(FieldBorder, ValidationLineAlongTheBottom)
{
    const QRgb border = 0xFFC7C7C7;
    const QRgb error = 0xFFDC586E;
    // Paints the border on a white image, so single pixels can be checked without a window or a
    // style.
    auto render = [](const field::MovraBorder& b) {
        QImage img(100, 40, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        b.paint(p, QRectF(0, 0, 100, 40), 4);
        return img;
    };
    const field::MovraBorder rest = field::MovraBorder::all({1, border}, error);
    EXPECT_TRUE(rest.paintsValidation());
    const QImage img = render(rest);
    // Tells the error colour (220, 88, 110) from the others with room for blending: the grey
    // border has red 199, the focused border red 94, and white has green 255, so each fails one
    // limit. Sampling at x 50 keeps clear of the corners.
    const auto isError = [&](QRgb p) { return qRed(p) > 200 && qGreen(p) < 140 && qBlue(p) < 160; };
    EXPECT_TRUE(isError(img.pixel(50, 39)));
    EXPECT_TRUE(isError(img.pixel(50, 38))); // 2 pixels thick
    EXPECT_FALSE(isError(img.pixel(50, 0))); // the other sides keep their colour

    // The focused border carries the same error colour but does not paint the line, so its bottom
    // row must not look like an error.
    const field::MovraBorder focused = field::MovraBorder::all({2, 0xFF5E3451}, error);
    EXPECT_FALSE(focused.paintsValidation());
    EXPECT_FALSE(isError(render(focused).pixel(50, 39)));
    EXPECT_EQ(field::MovraBorder::all({1, border}, error), field::MovraBorder::all({1, border}, error));
    // The error colour takes part in equality, so a border that gains or loses it counts as
    // changed.
    EXPECT_FALSE(field::MovraBorder::all({1, border}, error) == field::MovraBorder::all({1, border}));
}

// Listeners hear the resulting state after every call, even if it is the same: show, show, toggle
// and hide give true, true, false, false, the hide coming when the overlay is already hidden.
TEST(OverlayController, NotifiesEveryCallEvenWithoutChange)
{
    ListenableOverlayPortalController c;
    bool portalShown = false;
    c.attach([&](bool s) { portalShown = s; });
    std::vector<bool> first;
    std::vector<bool> second;
    const auto id1 = c.addListener([&](bool s) { first.push_back(s); });
    c.addListener([&](bool s) { second.push_back(s); });
    c.show();
    c.show();
    c.toggle();
    c.hide();
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(first, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(second, first);
    EXPECT_FALSE(portalShown);
    c.removeListener(id1);
    c.toggle();
    // The removed listener still has its four entries, while the other one and the attached portal
    // get the new state.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(second.back(), true);
    EXPECT_TRUE(portalShown);
    c.detach();
    EXPECT_FALSE(c.isShowing());
    c.show(); // not attached: stays hidden, still notifies
    EXPECT_EQ(second.back(), false);
}

TEST(Surfaces, DefaultsComeFromTheContextTheme)
{
    QWidget dark;
    setWidgetTheme(&dark, std::make_shared<const ToolkitTheme>(QuarroThemeData().dark()));
    auto* container = new MovraContainer(nullptr, {}, &dark);
    EXPECT_EQ(container->resolvedColor(), 0xFF333333u); // surface
    EXPECT_EQ(container->options().radius, 4);

    // No colour is given, so it comes from the theme's divider role. With false as the first
    // option the thickness of 2 applies to the width.
    auto* divider = new MovraDivider(MovraDividerOptions{false, 2, 0, 0, std::nullopt}, &dark);
    EXPECT_EQ(divider->resolvedColor(), 0xFF474747u); // divider role, dark
    EXPECT_EQ(divider->width(), 2);
    EXPECT_EQ(divider->sizeHint().width(), 2);

    // The card is built before it joins the dark subtree and still paints the dark border.
    auto* bordered = new MovraCard(nullptr, true);
    bordered->setParent(&dark);
    ASSERT_TRUE(bordered->effectiveBorder().has_value());
    EXPECT_EQ(*bordered->effectiveBorder(), (MovraContainerBorder{1, 0xFF333333}));
    EXPECT_FALSE(MovraCard(nullptr, false, &dark).effectiveBorder().has_value());

    const MovraTag::Look tag = MovraTag::look(MovraThemeData::quarro(Brightness::light));
    EXPECT_EQ(tag.background, 0xFF8E8E8Eu);
    EXPECT_EQ(tag.style.color, 0xFF000000u);
    EXPECT_EQ(tag.style.size, 10);
    // Compared with a tolerance because the line height is a floating-point value.
    EXPECT_NEAR(tag.style.lineHeightPixels(), 14, 1e-9);
}

// The subordinate passes its scroll areas on to the parent, so a jump on the parent moves both.
// Detaching, or destroying the subordinate, takes them out again without touching the parent's own
// area.
TEST(SubordinateScrollController, ServesItsParentAndLeavesItUsable)
{
    ScrollController parent(QStringLiteral("treatments"), 0);
    QScrollArea own;
    auto* ownContent = new QWidget;
    // Content ten times the height of the area gives the scroll bar a range that includes 50 and
    // 80; a scroll bar cuts values outside its range.
    ownContent->setFixedSize(100, 1000);
    own.setWidget(ownContent);
    own.resize(100, 100);
    parent.attach(&own);
    QScrollArea list;
    auto* listContent = new QWidget;
    listContent->setFixedSize(100, 1000);
    list.setWidget(listContent);
    list.resize(100, 100);
    own.show();
    list.show();
    {
        SubordinateScrollController sub(&parent);
        EXPECT_EQ(sub.debugLabel(), QStringLiteral("treatments/subordinate"));
        sub.attach(&list);
        EXPECT_EQ(parent.positions().size(), 2);
        parent.jumpTo(50);
        EXPECT_EQ(list.verticalScrollBar()->value(), 50);
        sub.detach(&list);
        EXPECT_EQ(parent.positions().size(), 1);
        // Attached again and left so, because the end of this block has to remove the position
        // through the destructor alone. The parent must outlive the subordinate.
        sub.attach(&list);
    }
    // The subordinate is gone: its position left the parent, which still works.
    EXPECT_EQ(parent.positions(), QList<QAbstractScrollArea*>{&own});
    parent.jumpTo(80);
    EXPECT_EQ(own.verticalScrollBar()->value(), 80);
    // Still at 50 from the earlier jump, which shows that the jump to 80 no longer reached it.
    EXPECT_EQ(list.verticalScrollBar()->value(), 50);
    ScrollController unnamed;
    // Without a parent label there is none here either, rather than a bare "/subordinate".
    EXPECT_TRUE(SubordinateScrollController(&unnamed).debugLabel().isEmpty());
}
