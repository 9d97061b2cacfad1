#include "core/design/dialogs/movra_anchor_dialog.h"

#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/dialogs/movra_stepper_dialog.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/theme/toolkit_theme.h"
#include "tests/core/design/dialogs/dialog_test_support.h"
#include "tests/support/qt_wait.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace movra {
namespace {

using testing::makeWindow;
using testing::pressKey;
using testing::settle;

// A section of `fields` line edits named "<name>-<i>".
MovraDialogOption section(const QString& title, const QString& name, int fields, int spacerHeight = 0)
{
    return {title,
            [=](QWidget* parent) {
                auto* w = new QWidget(parent);
                auto* l = new QVBoxLayout(w);
                for (int i = 0; i < fields; ++i) {
                    auto* e = new QLineEdit(w);
                    e->setObjectName(QStringLiteral("%1-%2").arg(name).arg(i));
                    l->addWidget(e);
                }
                if (spacerHeight > 0) {
                    l->addSpacing(spacerHeight);
                }
                return w;
            },
            {}};
}

MovraAnchorDialog* showAnchor(QWidget* window)
{
    MovraAnchorDialogOptions o;
    o.title = QStringLiteral("Customer");
    o.icon = 0xE04F;
    // The first option has no title: no entry, but the indices of the others stay.
    o.groups = {{QStringLiteral("Person"),
                 {section({}, QStringLiteral("a"), 1), section(QStringLiteral("Name"), QStringLiteral("b"), 2, 600),
                  section(QStringLiteral("Address"), QStringLiteral("c"), 2, 600)}},
                {QStringLiteral("Contact"),
                 {section(QStringLiteral("Phone"), QStringLiteral("d"), 1, 600),
                  section(QStringLiteral("Nothing"), QStringLiteral("e"), 0)}}};
    o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Save"), [] {});
    DialogRoute* route = showMovraDialog(window, [&](QWidget* p) { return new MovraAnchorDialog(o, p); });
    settle();
    return qobject_cast<MovraAnchorDialog*>(route->dialog());
}

QWidget* named(QWidget* root, const char* name)
{
    return root->findChild<QWidget*>(QString::fromLatin1(name));
}

TEST(AnchorDialog, SelectionFollowsTheFocusAndEntriesMoveTheFocus)
{
    auto window = makeWindow(1400, 900);
    MovraAnchorDialog* dialog = showAnchor(window.get());
    ASSERT_NE(dialog, nullptr);
    using Index = MovraAnchorDialog::Index;
    // Selected from the start, before any focus entered a section.
    EXPECT_EQ(dialog->focusedIndex(), Index(0, 0));
    EXPECT_EQ(dialog->navigationItem({0, 0}), nullptr);
    ASSERT_NE(dialog->navigationItem({0, 1}), nullptr);

    // The first listed entry goes to the second section, whose first field takes the focus.
    dialog->navigationItem({0, 1})->click();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), named(dialog, "b-0"));
    EXPECT_EQ(dialog->focusedIndex(), Index(0, 1));
    EXPECT_TRUE(dialog->navigationItem({0, 1})->entry()->isSelected());

    // Tab from the last field of a section into the next selects its entry, no click needed.
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), named(dialog, "b-1"));
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), named(dialog, "c-0"));
    EXPECT_EQ(dialog->focusedIndex(), Index(0, 2));
    EXPECT_FALSE(dialog->navigationItem({0, 1})->entry()->isSelected());
    EXPECT_TRUE(dialog->navigationItem({0, 2})->entry()->isSelected());
    // The new entry's bar fades in to its full strength; the old one's is gone at once.
    EXPECT_EQ(dialog->navigationItem({0, 1})->entry()->barOpacity(), 0.0);
    QTRY_COMPARE(dialog->navigationItem({0, 2})->entry()->barOpacity(), 1.0);

    // Shift+Tab goes back.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(dialog->focusedIndex(), Index(0, 1));

    // An entry far below scrolls its section into view; Enter on the focused entry works too.
    QScrollBar* bar = dialog->contentScrollArea()->verticalScrollBar();
    bar->setValue(0);
    dialog->navigationItem({1, 0})->setFocus();
    pressKey(Qt::Key_Return);
    settle();
    QWidget* d0 = named(dialog, "d-0");
    EXPECT_EQ(QApplication::focusWidget(), d0);
    EXPECT_GT(bar->value(), 0);
    const QRect visible = dialog->contentScrollArea()->viewport()->rect();
    EXPECT_TRUE(visible.contains(QRect(d0->mapTo(dialog->contentScrollArea()->viewport(), QPoint(0, 0)), d0->size())));

    // A section with nothing focusable only changes the selection.
    dialog->navigationItem({1, 1})->click();
    settle();
    EXPECT_EQ(dialog->focusedIndex(), Index(1, 1));
    EXPECT_EQ(QApplication::focusWidget(), dialog->navigationItem({1, 1}));
}

TEST(AnchorDialog, SmallDisplayIsFullScreenWithoutSidebar)
{
    auto window = makeWindow(767, 900);
    MovraAnchorDialog* dialog = showAnchor(window.get());
    EXPECT_EQ(dialog->basicDialog()->dialogSize(), MovraDialogSize::fullScreen);
    EXPECT_FALSE(dialog->basicDialog()->sidebarColumn()->isVisible());
}

// Fields that fill the width keep a gap to the scroll bar while the content scrolls, and take the
// whole width again once everything fits.
TEST(AnchorDialog, TheContentKeepsAGapToTheScrollBarOnlyWhileItScrolls)
{
    auto window = makeWindow(1400, 900);
    MovraAnchorDialog* dialog = showAnchor(window.get());
    ASSERT_NE(dialog, nullptr);
    QScrollArea* scroll = dialog->contentScrollArea();
    QScrollBar* bar = scroll->verticalScrollBar();
    const auto contentRight = [scroll] {
        return scroll->widget()->mapTo(scroll, QPoint(scroll->widget()->width(), 0)).x();
    };
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LE(contentRight() + 8, bar->mapTo(scroll, QPoint(0, 0)).x());

    window->resize(1400, 4000);
    settle();
    ASSERT_FALSE(bar->isVisible());
    EXPECT_EQ(contentRight(), scroll->width());
}

struct StepperProbe
{
    bool step1Completed = false;
    bool checkResult = true;
    int step1Callbacks = 0;
    int lastCallbacks = 0;
    int checks = 0;
};

QList<MovraStepperDialogOption> stepperOptions(StepperProbe& probe)
{
    auto check = [&probe]() -> QCoro::Task<bool> {
        ++probe.checks;
        QTimer timer;
        timer.start(5);
        co_await timer; // a check that takes a while, as a backend check would
        co_return probe.checkResult;
    };
    QList<MovraStepperDialogOption> options;
    for (int i = 0; i < 3; ++i) {
        MovraStepperDialogOption o;
        o.title = QStringLiteral("Step %1").arg(i + 1);
        o.builder = [i](QWidget* p) -> QWidget* {
            auto* e = new QLineEdit(p);
            e->setObjectName(QStringLiteral("step-field-%1").arg(i + 1));
            if (i < 2) {
                return e;
            }
            // The last page scrolls, as long pages do: its scroll area is a stop of its own.
            auto* scroll = new QScrollArea(p);
            scroll->setWidget(e);
            return scroll;
        };
        o.validate = check;
        o.isCompleted = i == 0 ? probe.step1Completed : false;
        if (i == 0) {
            o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Next"), [&probe] { ++probe.step1Callbacks; });
        } else if (i == 1) {
            o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Next"), {});
            o.secondaryAction = MovraBottomButtonBarAction(QStringLiteral("Previous"), {});
        } else {
            o.primaryAction = MovraBottomButtonBarAction(QStringLiteral("Finish"), [&probe] { ++probe.lastCallbacks; });
        }
        options.append(o);
    }
    return options;
}

MovraStepperDialog* showStepper(QWidget* window, StepperProbe& probe)
{
    MovraStepperDialogOptions o;
    o.title = QStringLiteral("New box");
    o.icon = 0xE045;
    o.optionGroup = {QStringLiteral("Steps"), stepperOptions(probe)};
    DialogRoute* route = showMovraDialog(window, [&](QWidget* p) { return new MovraStepperDialog(o, p); });
    settle();
    return qobject_cast<MovraStepperDialog*>(route->dialog());
}

void waitForCheck(MovraStepperDialog* dialog, int index)
{
    EXPECT_TRUE(testing::waitUntil([&] { return dialog->currentIndex() == index; }));
}

TEST(StepperDialog, ReachabilityFollowsCompletionAndButtonsFollowTheStep)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    ASSERT_NE(dialog, nullptr);
    auto items = dialog->navigationList()->items();
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());                                       // step 1 not completed
    EXPECT_EQ(dialog->basicDialog()->buttonBar()->secondaryButton(), nullptr); // no back on step 1
    EXPECT_EQ(dialog->basicDialog()->buttonBar()->primaryButton()->options().label, QStringLiteral("Next"));

    probe.step1Completed = true;
    dialog->setOptions(stepperOptions(probe));
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled());                         // step 2 still open
    EXPECT_EQ(items[0]->badge()->style(), AvatarStyle::primary); // active wins over success

    // Jumping runs no check.
    items[1]->click();
    settle();
    EXPECT_EQ(dialog->currentIndex(), 1);
    EXPECT_EQ(probe.checks, 0);
    EXPECT_EQ(items[0]->badge()->style(), AvatarStyle::success);
    EXPECT_EQ(dialog->basicDialog()->buttonBar()->secondaryButton()->options().label, QStringLiteral("Previous"));
    dialog->basicDialog()->buttonBar()->secondaryButton()->click();
    settle();
    EXPECT_EQ(dialog->currentIndex(), 0);
    EXPECT_EQ(probe.checks, 0);
}

TEST(StepperDialog, CtrlEnterChecksAndOnlyASuccessfulCheckMovesOn)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    probe.checkResult = false;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    dialog->findChild<QWidget*>(QStringLiteral("step-field-1"))->setFocus();

    pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(testing::waitUntil([&] { return probe.checks == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(dialog->currentIndex(), 0);
    EXPECT_EQ(probe.step1Callbacks, 0);

    probe.checkResult = true;
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    waitForCheck(dialog, 1);
    EXPECT_TRUE(testing::waitUntil([&] { return probe.step1Callbacks == 1; }));
    EXPECT_EQ(dialog->pages()->currentIndex(), 1);
    EXPECT_EQ(dialog->basicDialog()->buttonBar()->secondaryButton()->options().label, QStringLiteral("Previous"));
}

TEST(StepperDialog, LastStepRunsItsCallbackOnceAndStays)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    dialog->jumpTo(2); // the test jumps directly; reachability is covered above
    settle();
    // Two presses while the first check runs count once.
    dialog->basicDialog()->buttonBar()->primaryButton()->click();
    dialog->basicDialog()->buttonBar()->primaryButton()->click();
    EXPECT_TRUE(testing::waitUntil([&] { return probe.lastCallbacks == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(probe.lastCallbacks, 1);
    EXPECT_EQ(probe.checks, 1);
    EXPECT_EQ(dialog->currentIndex(), 2);
}

TEST(StepperDialog, ClosedDuringTheCheckDoesNothingAfterIt)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    dialog->basicDialog()->buttonBar()->primaryButton()->click();
    DialogNavigator::of(window.get())->top()->pop();
    QTest::qWait(80);
    EXPECT_EQ(probe.checks, 1);
    EXPECT_EQ(probe.step1Callbacks, 0);
}

// The focus does not stay behind on a step that is no longer shown: in the step list it goes to
// the current step's entry (into the page when that entry cannot take it), from a page into the
// page shown. The frame of a focused entry lies over the step line that runs through the entry.
TEST(StepperDialog, TheFocusGoesWithTheStepAndItsFrameLiesOverTheStepLine)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    probe.step1Completed = true;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    const auto items = dialog->navigationList()->items();
    const auto field = [dialog](int step) {
        return dialog->findChild<QWidget*>(QStringLiteral("step-field-%1").arg(step));
    };
    items[1]->setFocus();
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(items[0]->hasFocus());

    const QImage shot = items[0]->grab().toImage();
    const QPoint badge = items[0]->badge()->mapTo(items[0], items[0]->badge()->rect().center());
    EXPECT_EQ(shot.pixel(badge.x(), shot.height() - 1), movraOf(items[0]).color.focus);

    dialog->jumpTo(1);
    settle();
    EXPECT_TRUE(items[1]->hasFocus());
    dialog->jumpTo(2); // the third entry is not reachable yet: the focus goes to the page's first control
    settle();
    EXPECT_TRUE(field(3)->hasFocus());
    dialog->pressBack();
    settle();
    EXPECT_TRUE(field(2)->hasFocus());
    // The bottom bar keeps it, as it does for every change of its buttons.
    dialog->basicDialog()->buttonBar()->secondaryButton()->setFocus();
    dialog->jumpTo(2);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), dialog->basicDialog()->buttonBar()->primaryButton());
}

// Next and Back pressed by keyboard take the keyboard along to the first field of the step they
// show: it is not left on the button, which now stands for another step.
TEST(StepperDialog, NextAndBackPressedByKeyboardLandOnTheShownStepsFirstField)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    probe.step1Completed = true;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    const auto field = [dialog](int step) {
        return dialog->findChild<QWidget*>(QStringLiteral("step-field-%1").arg(step));
    };
    dialog->basicDialog()->buttonBar()->primaryButton()->setFocus();
    pressKey(Qt::Key_Space);
    waitForCheck(dialog, 1);
    settle();
    EXPECT_TRUE(field(2)->hasFocus()) << "Next";
    dialog->basicDialog()->buttonBar()->secondaryButton()->setFocus();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->currentIndex() == 0; }));
    settle();
    EXPECT_TRUE(field(1)->hasFocus()) << "Back";
}

// Every entry of a step list is as wide as the list, whichever step is current, completed or
// out of reach: a selected entry's tile never shrinks to its title (entries are rebuilt with new
// state on every change, which must not undo their width).
TEST(StepperDialog, EveryStepEntrySpansTheListWhateverItsState)
{
    auto window = makeWindow(1400, 900);
    StepperProbe probe;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    ASSERT_NE(dialog, nullptr);
    const auto expectFullWidth = [dialog](const char* when) {
        const auto items = dialog->navigationList()->items();
        for (const MovraStepperNavigationListItem* item : items) {
            EXPECT_EQ(item->width(), item->parentWidget()->contentsRect().width()) << when;
        }
    };
    expectFullWidth("at opening");
    probe.step1Completed = true;
    dialog->setOptions(stepperOptions(probe));
    settle();
    expectFullWidth("after a step was completed");
    dialog->jumpTo(1);
    settle();
    expectFullWidth("on the second step");

    auto anchorWindow = makeWindow(1400, 900);
    MovraAnchorDialog* anchor = showAnchor(anchorWindow.get());
    ASSERT_NE(anchor, nullptr);
    for (const MovraAnchorDialog::Index& index : {MovraAnchorDialog::Index(0, 1), MovraAnchorDialog::Index(1, 1)}) {
        const MovraAnchorNavigationListItem* item = anchor->navigationItem(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->width(), item->parentWidget()->contentsRect().width());
    }
}

TEST(StepperDialog, SmallDisplayShowsTheCompactRowAndTheStepListOverlay)
{
    auto window = makeWindow(700, 900);
    StepperProbe probe;
    probe.step1Completed = true;
    MovraStepperDialog* dialog = showStepper(window.get(), probe);
    EXPECT_FALSE(dialog->basicDialog()->sidebarColumn()->isVisible());
    EXPECT_TRUE(dialog->basicDialog()->stepperRow()->isVisible());
    EXPECT_TRUE(dialog->horizontalStepper()->stepButtons()[1]->isEnabled());
    EXPECT_FALSE(dialog->horizontalStepper()->stepButtons()[2]->isEnabled());

    dialog->horizontalStepper()->showStepsButton()->click();
    settle();
    DialogRoute* overlay = dialog->stepListOverlay();
    ASSERT_NE(overlay, nullptr);
    auto* simple = qobject_cast<MovraSimpleDialog*>(overlay->dialog());
    ASSERT_NE(simple, nullptr);
    // Its close button hides only the list.
    simple->findChild<QWidget*>(QStringLiteral("close-button-dialog-headline-bar"))->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(dialog->stepListOverlay(), nullptr);
    EXPECT_EQ(DialogNavigator::of(window.get())->routes().size(), 1);
}

} // namespace
} // namespace movra
