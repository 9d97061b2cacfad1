/*
 * Exercises the dialog frame from outside. Apart from the plain size rule, the tests open a
 * window, put a dialog on it as a route and then read geometry, focus or the routes left open.
 * showMovraDialog() takes a builder that receives the parent widget and returns the DialogRoute,
 * whose pop() closes the dialog. makeDialog() builds the usual edit dialog, whose callbacks work
 * on a Probe held by the test. A settle() between a change and its check lets queued layout and
 * focus work finish first.
 */
#include "core/design/dialogs/movra_basic_dialog.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/dropdown/movra_dropdown.h"
#include "tests/core/design/dialogs/dialog_test_support.h"
#include "tests/support/event_loop_idle.h"

#include <QStyleHints>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace movra {
namespace {

using testing::makeWindow;
using testing::pressKey;
using testing::settle;

// One row of the size table: the width is turned into a display size first, while the height goes
// into the rule as it is.
struct SizeCase
{
    MovraDialogContentStyle style;
    int width;
    int height;
    MovraDialogSize expected;
};

TEST(DialogSizeRule, FollowsDisplaySizeAndWindowHeightAtTheBoundaries)
{
    using S = MovraDialogContentStyle;
    // Expanded content in a window 1400 wide turns from full screen to standard between the
    // heights 749 and 750. Shrinked content needs a large display as well: 1279 x 1000 is still
    // full screen. The message box rows stay standard at 700 x 500 and 1400 x 300, although those
    // sizes miss the limits that hold for the other styles.
    const SizeCase cases[] = {
        {S::expanded, 1400, 749, MovraDialogSize::fullScreen},  {S::expanded, 1400, 750, MovraDialogSize::standard},
        {S::shrinked, 1280, 750, MovraDialogSize::standard}, // 1280 is the first large width
        {S::shrinked, 1279, 1000, MovraDialogSize::fullScreen}, {S::expanded, 1000, 1000, MovraDialogSize::fullScreen},
        {S::expanded, 700, 1000, MovraDialogSize::fullScreen},  {S::messageBox, 700, 500, MovraDialogSize::standard},
        {S::messageBox, 1400, 300, MovraDialogSize::standard},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(movraDialogSizeFor(c.style, displaySizeFromWidth(c.width), c.height), c.expected)
            << "style " << int(c.style) << " at " << c.width << " x " << c.height;
    }
    // The same style gives two answers here: shrinked content expands in a full-screen dialog and
    // does not in a standard one.
    EXPECT_TRUE(movraDialogContentExpands(S::shrinked, MovraDialogSize::fullScreen));
    EXPECT_FALSE(movraDialogContentExpands(S::shrinked, MovraDialogSize::standard));
    EXPECT_FALSE(movraDialogContentExpands(S::messageBox, MovraDialogSize::standard));
}

// A counter and a switch that the dialog's callbacks reach by reference, so a Probe must live as
// long as the dialog can still call them.
struct Probe
{
    int primaryPresses = 0;
    bool dataChanged = false;
};

// Builds a dialog with a headline, one line edit named "field" and a Save action. The probe is
// captured by reference, so setting dataChanged later changes the answer of a dialog that is
// already open. Without withPrimaryCallback the action is still there but carries an empty
// callback, which is the disabled case of the Ctrl+Enter test.
MovraBasicDialog* makeDialog(QWidget* parent, Probe& probe, MovraDialogContentStyle style,
                             bool withPrimaryCallback = true, bool withSidebar = false)
{
    MovraBasicDialogOptions o;
    o.contentStyle = style;
    // The close button looks its dialog up through the headline's parent at the time of the click,
    // because the dialog does not exist yet while the options are being filled.
    o.headlineBuilder = [](QWidget* p) {
        return new MovraDialogHeadlineBar(
            QStringLiteral("Title"), [p] { MovraBasicDialog::of(p)->requestClose(); }, {}, p);
    };
    // Created without a parent; the dialog that receives the options takes it in, so one set of
    // options serves one dialog.
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    auto* field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("field"));
    l->addWidget(field);
    o.content = content;
    if (withSidebar) {
        o.sidebar = new QWidget;
        o.sidebar->setObjectName(QStringLiteral("sidebar"));
    }
    o.constraints = MovraDialogConstraints::maxWidthOf(1280);
    o.hasDataChanged = [&probe] { return probe.dataChanged; };
    o.primaryAction = MovraBottomButtonBarAction(
        QStringLiteral("Save"),
        withPrimaryCallback ? ActionCallback([&probe] { ++probe.primaryPresses; }) : ActionCallback());
    return new MovraBasicDialog(o, parent);
}

TEST(BasicDialog, StandardAndFullScreenGeometryAtTheHeightBoundary)
{
    Probe probe;
    // Opens the same dialog one pixel below the height limit and exactly at it; the sidebar must
    // be 300 wide in both rounds.
    for (const auto& [height, full] : {std::pair{749, true}, std::pair{750, false}}) {
        auto window = makeWindow(1400, height);
        DialogRoute* route = showMovraDialog(window.get(), [&](QWidget* p) {
            return makeDialog(p, probe, MovraDialogContentStyle::expanded, true, true);
        });
        settle();
        auto* dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
        ASSERT_NE(dialog, nullptr);
        const QRect surface = dialog->surface()->geometry();
        if (full) {
            EXPECT_EQ(dialog->dialogSize(), MovraDialogSize::fullScreen);
            EXPECT_EQ(surface, window->rect());
            EXPECT_EQ(dialog->cornerRadius(), 0);
        } else {
            EXPECT_EQ(dialog->dialogSize(), MovraDialogSize::standard);
            EXPECT_EQ(dialog->cornerRadius(), 8);
            EXPECT_EQ(surface.width(), 1280); // the constraint, not the window less 64
            // At height 750 the 64 pixels of margin split into 32 above and 32 below, which leaves
            // a surface 686 high.
            EXPECT_EQ(surface.top(), 32);
            EXPECT_EQ(surface.height(), height - 64); // expanded content fills the height
        }
        EXPECT_TRUE(dialog->sidebarColumn()->isVisible());
        EXPECT_EQ(dialog->sidebarColumn()->width(), 300);
        route->pop();
        settle();
    }
}

// An open dialog nobody touches leaves the event loop at rest: placing the surface must not post
// the request that places it again. Every content style, at a standard size and full screen,
// with a wrapping text whose height follows the width.
TEST(BasicDialog, AnUntouchedDialogLeavesTheEventLoopAtRest)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a blinking cursor is not the dialog's work
    using S = MovraDialogContentStyle;
    // Three styles at two sizes give six dialogs, each with its own window and probe.
    for (const S style : {S::expanded, S::shrinked, S::messageBox}) {
        for (const QSize size : {QSize(1400, 900), QSize(1000, 700)}) {
            SCOPED_TRACE(QStringLiteral("style %1 at %2 x %3")
                             .arg(int(style))
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            auto window = makeWindow(size.width(), size.height());
            Probe probe;
            DialogRoute* route = showMovraDialog(window.get(), [&](QWidget* p) {
                auto* dialog = makeDialog(p, probe, style, true, true);
                // 23 characters repeated 40 times make 920, too many for one line at either window
                // width, so the label's height depends on the width it gets.
                auto* wrapping = new QLabel(QString(QStringLiteral("a long line that wraps ")).repeated(40), dialog);
                wrapping->setWordWrap(true);
                // The label joins the layout that makeDialog() gave its content widget, so child()
                // has to be that widget.
                dialog->contentBox()->child()->layout()->addWidget(wrapping);
                return dialog;
            });
            testing::EventLoopActivity activity;
            const testing::Settling settling = testing::settleEventLoop(activity, 3000);
            EXPECT_TRUE(settling.settled) << "still busy after " << settling.milliseconds
                                          << " ms: " << activity.busiest().join(QStringLiteral("; ")).toStdString();
            // Coming to rest once is not enough: activity counted after that point must be zero
            // too, so a request that posts itself again is caught.
            EXPECT_EQ(settling.activeTurnsAfter, 0) << activity.busiest().join(QStringLiteral("; ")).toStdString();
            route->pop();
            settle();
        }
    }
}

// One dialog is checked at two widths: at 700 the stepper row stands in for the sidebar, and at
// 1000 the two change places without the dialog being built again.
TEST(BasicDialog, SmallDisplayHidesTheSidebarAndDialogWithoutPrimaryKeepsABottomArea)
{
    auto window = makeWindow(700, 900);
    MovraBasicDialogOptions o;
    o.content = new QLineEdit;
    o.sidebar = new QWidget;
    o.horizontalStepper = new QWidget;
    DialogRoute* route = showMovraDialog(window.get(), [&](QWidget* p) { return new MovraBasicDialog(o, p); });
    settle();
    auto* dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
    EXPECT_FALSE(dialog->sidebarColumn()->isVisible());
    EXPECT_TRUE(dialog->stepperRow()->isVisible());
    EXPECT_EQ(dialog->stepperRow()->height(), 56);
    // No primaryAction was set, so there is no button bar, yet the bottom area still takes its 72
    // pixels.
    EXPECT_EQ(dialog->buttonBar(), nullptr);
    EXPECT_EQ(dialog->bottomArea()->height(), 72);
    window->resize(1000, 900);
    settle();
    EXPECT_TRUE(dialog->sidebarColumn()->isVisible());
    EXPECT_FALSE(dialog->stepperRow()->isVisible());
}

// The lab-device dialog at 800 x 600: two long labels beside the 300-pixel sidebar. The sidebar
// gives way so that both labels stand whole and apart; where even the narrowest sidebar leaves too
// little, the primary action keeps its label, the other one is cut (its whole label in the
// tooltip), and the buttons never touch. The buttons stay the same widgets throughout.
TEST(BasicDialog, TheSidebarGivesWayBeforeAFooterLabelIsCut)
{
    // Makes fresh options on each call, with new content and sidebar widgets, because those
    // widgets go into the dialog built from them. Two dialogs must not share one set.
    const auto footer = [](const QString& secondary, const QString& primary) {
        MovraBasicDialogOptions o;
        o.contentStyle = MovraDialogContentStyle::expanded;
        o.content = new QLineEdit;
        o.sidebar = new QWidget;
        o.primaryAction = MovraBottomButtonBarAction(primary, ActionCallback([] {}));
        o.secondaryAction = MovraBottomButtonBarAction(secondary, ActionCallback([] {}));
        return o;
    };
    const QString save = QStringLiteral("Speichern und schließen");
    const QString saveAndAdd = QStringLiteral("Speichern und weiteres Laborgerät hinzufügen");
    auto window = makeWindow(800, 600);
    DialogRoute* route =
        showMovraDialog(window.get(), [&](QWidget* p) { return new MovraBasicDialog(footer(saveAndAdd, save), p); });
    settle();
    auto* dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
    ASSERT_NE(dialog, nullptr);
    MovraButton* secondary = dialog->buttonBar()->secondaryButton();
    MovraButton* primary = dialog->buttonBar()->primaryButton();
    EXPECT_TRUE(dialog->sidebarColumn()->isVisible());
    // Both limits together mean a width from 220 up to 299: narrower than the full sidebar, but
    // not below its smallest width.
    EXPECT_LT(dialog->sidebarColumn()->width(), 300);
    EXPECT_GE(dialog->sidebarColumn()->width(), 220);
    EXPECT_EQ(secondary->shownLabel(), saveAndAdd);
    EXPECT_EQ(primary->shownLabel(), save);
    // The free space between the buttons: with the secondary button at x 20 and 400 wide, the
    // primary one must start at 428 or later.
    EXPECT_GE(primary->x() - (secondary->x() + secondary->width()), 8);

    // Wider within the same display size: the sidebar has its 300 pixels back, and the buttons
    // are the same ones (nothing is built anew for the room).
    window->resize(1200, 600);
    settle();
    EXPECT_EQ(dialog->sidebarColumn()->width(), 300);
    EXPECT_EQ(dialog->buttonBar()->secondaryButton(), secondary);
    EXPECT_EQ(dialog->buttonBar()->primaryButton(), primary);
    route->pop();
    settle();

    const QString longer = saveAndAdd + QStringLiteral(" und danach den nächsten Schritt beginnen");
    route = showMovraDialog(window.get(), [&](QWidget* p) { return new MovraBasicDialog(footer(longer, save), p); });
    // The window is still 1200 wide when this dialog is pushed. The resize brings it down to 800
    // afterwards, so the sidebar and the labels have to react to a shrinking window as well.
    window->resize(800, 600);
    settle();
    dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
    // The earlier pointers belonged to the dialog that was popped, so the buttons are fetched
    // again from the new one.
    secondary = dialog->buttonBar()->secondaryButton();
    primary = dialog->buttonBar()->primaryButton();
    EXPECT_EQ(dialog->sidebarColumn()->width(), 220);
    EXPECT_EQ(primary->shownLabel(), save);
    EXPECT_NE(secondary->shownLabel(), longer);
    // 0x2026 is the ellipsis character, the mark of a cut label.
    EXPECT_TRUE(secondary->shownLabel().endsWith(QChar(0x2026)));
    EXPECT_GE(primary->x() - (secondary->x() + secondary->width()), 8);
    route->pop();
    settle();
}

TEST(BasicDialog, InitialFocusIsTheFirstFocusableElementAndTabStaysInside)
{
    auto window = makeWindow(1400, 900);
    // A field of the page takes the focus first, so that there is a known place to return to once
    // the dialog is popped.
    auto* pageField = new QLineEdit(window.get());
    pageField->setObjectName(QStringLiteral("page-field"));
    pageField->show();
    pageField->setFocus();
    Probe probe;
    DialogRoute* route = showMovraDialog(
        window.get(), [&](QWidget* p) { return makeDialog(p, probe, MovraDialogContentStyle::expanded); });
    settle();
    auto* dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
    // The headline's close button comes first in traversal order.
    EXPECT_EQ(QApplication::focusWidget(), qobject_cast<MovraDialogHeadlineBar*>(dialog->headline())->closeButton());
    // If the close button, the field and the Save button are the stops, six presses go round
    // twice, so the step from the last stop back to the first is covered.
    for (int i = 0; i < 6; ++i) {
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()))
            << "Tab " << i << " left the dialog for " << QApplication::focusWidget()->objectName().toStdString();
    }
    route->pop();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), pageField); // the focus comes back to the page
}

// A dialog whose content is built anew while another dialog is open over it (its data reloaded
// on a change event) must not pull the focus out of where the user is typing: a field of the
// dialog above, or the search field of a list that dialog opened over the whole window (a layer
// of the window that belongs to no dialog).
TEST(BasicDialog, ADialogRebuiltBelowAnotherLeavesTheFocusInTheDialogAbove)
{
    for (const bool inWindowLayer : {false, true}) {
        SCOPED_TRACE(inWindowLayer ? "a list over the window" : "the dialog above");
        auto window = makeWindow(inWindowLayer ? 700 : 1400, 900);
        Probe below;
        Probe above;
        // Set when the lower route's builder runs, and kept so that the test can add to that
        // dialog's layout later. A QPointer turns null if the widget is deleted, which the
        // assertion further down would catch.
        QPointer<QWidget> holder;
        DialogRoute* lower = showMovraDialog(window.get(), [&](QWidget* p) {
            // The route's dialog is this plain widget and not the MovraBasicDialog inside it, so a
            // new inner dialog can appear while the route stays the same.
            holder = new QWidget(p);
            auto* layout = new QVBoxLayout(holder);
            layout->addWidget(makeDialog(holder, below, MovraDialogContentStyle::expanded));
            return holder.data();
        });
        settle();
        DialogRoute* upper = showMovraDialog(
            window.get(), [&](QWidget* p) { return makeDialog(p, above, MovraDialogContentStyle::expanded); });
        settle();
        // Both dialogs contain an object named "field", so the search has to start at the upper
        // one.
        QPointer<QLineEdit> typing = upper->dialog()->findChild<QLineEdit*>(QStringLiteral("field"));
        // A child of the window that the test owns. Declared after the window, it is destroyed
        // first if an assertion leaves the loop early, so the window does not delete it a second
        // time.
        std::unique_ptr<QWidget> list;
        if (inWindowLayer) {
            list = std::make_unique<QWidget>(window.get());
            list->setGeometry(window->rect());
            typing = new QLineEdit(list.get());
            list->show();
            list->raise();
        }
        typing->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), typing);

        ASSERT_TRUE(holder);
        // Another MovraBasicDialog comes up in the holder while the upper route is on top. A new
        // dialog normally puts the focus on its first element, and here that must not happen.
        holder->layout()->addWidget(makeDialog(holder, below, MovraDialogContentStyle::expanded));
        settle();
        EXPECT_EQ(QApplication::focusWidget(), typing);

        // Deletes the layer together with the field in it, so `typing` turns null in the second
        // round. In the first round the pointer is empty and nothing happens.
        list.reset();
        upper->pop();
        settle();
        EXPECT_TRUE(lower->dialog()->isAncestorOf(QApplication::focusWidget()))
            << "the focus comes back to the dialog below";
        lower->pop();
        settle();
    }
}

TEST(BasicDialog, CtrlEnterRunsThePrimaryActionOnlyWhenItHasACallback)
{
    auto window = makeWindow(1400, 900);
    Probe probe;
    DialogRoute* route = showMovraDialog(
        window.get(), [&](QWidget* p) { return makeDialog(p, probe, MovraDialogContentStyle::expanded); });
    settle();
    route->dialog()->findChild<QLineEdit*>(QStringLiteral("field"))->setFocus();
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(probe.primaryPresses, 1);
    route->pop();

    // A probe of its own keeps the press counted for the first dialog out of this half.
    Probe disabled;
    DialogRoute* second = showMovraDialog(
        window.get(), [&](QWidget* p) { return makeDialog(p, disabled, MovraDialogContentStyle::expanded, false); });
    settle();
    second->dialog()->findChild<QLineEdit*>(QStringLiteral("field"))->setFocus();
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(disabled.primaryPresses, 0);
    // The key press must not close the dialog either when there is no callback to run.
    EXPECT_TRUE(second->isActive());
}

TEST(BasicDialog, EscapeClosesAtOnceWithoutChanges)
{
    auto window = makeWindow(1400, 900);
    Probe probe;
    DialogRoute* route = showMovraDialog(
        window.get(), [&](QWidget* p) { return makeDialog(p, probe, MovraDialogContentStyle::expanded); });
    QPointer<DialogRoute> guard(route);
    // Starts out valid, so the invalid value checked below shows that finished was emitted and
    // carried no result.
    QVariant result(42);
    QObject::connect(route, &DialogRoute::finished, [&](const QVariant& r) { result = r; });
    settle();
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(result.isValid()); // popped without a result
    EXPECT_TRUE(DialogNavigator::of(window.get())->routes().isEmpty());
}

TEST(BasicDialog, EscapeWithChangesAsksAndOnlyCancelEditingCloses)
{
    auto window = makeWindow(1400, 900);
    Probe probe;
    // hasDataChanged reads this flag when it is asked, so each request to close below leads to the
    // question first.
    probe.dataChanged = true;
    DialogNavigator* navigator = DialogNavigator::of(window.get());
    DialogRoute* route =
        navigator->push([&](QWidget* p) { return makeDialog(p, probe, MovraDialogContentStyle::expanded); });
    bool finished = false;
    QObject::connect(route, &DialogRoute::finished, [&] { finished = true; });
    settle();

    // Gives the question only when exactly two routes are open and the upper one is a
    // MovraMessageBox, and null otherwise. It looks afresh on each call, so no pointer to a
    // question already closed is kept.
    auto confirmation = [&]() -> MovraMessageBox* {
        return navigator->routes().size() == 2 ? qobject_cast<MovraMessageBox*>(navigator->top()->dialog()) : nullptr;
    };

    // Escape: the question appears, the dialog stays.
    pressKey(Qt::Key_Escape);
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(confirmation()->title(), QStringLiteral("Cancel editing?"));
    // "Continue editing" keeps the dialog open.
    confirmation()->buttonBar()->secondaryButton()->click();
    settle();
    EXPECT_EQ(navigator->routes().size(), 1);
    EXPECT_FALSE(finished);

    // The second Escape reaches the question, which closes without an answer.
    pressKey(Qt::Key_Escape);
    ASSERT_NE(confirmation(), nullptr);
    pressKey(Qt::Key_Escape);
    // One route is left and finished is still false: leaving the question counts as a no, and the
    // same key press does not go on to the edit dialog.
    EXPECT_EQ(navigator->routes().size(), 1);
    EXPECT_FALSE(finished);

    // The headline's close button takes the same path; "Cancel editing" closes.
    auto* headline =
        qobject_cast<MovraDialogHeadlineBar*>(qobject_cast<MovraBasicDialog*>(route->dialog())->headline());
    // The click reaches requestClose() through the callback that makeDialog() put into the
    // headline.
    headline->closeButton()->click();
    settle();
    ASSERT_NE(confirmation(), nullptr);
    // Confirming takes two routes away, the question and the dialog below it, so the list ends up
    // empty.
    confirmation()->buttonBar()->primaryButton()->click();
    settle();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(navigator->routes().isEmpty());
}

TEST(BasicDialog, EscapeClosesAnOpenDropdownFirstAndDropdownsOpenInsideTheContent)
{
    // The controller outlives the window, which owns the dropdown that listens to it.
    ListenableOverlayPortalController controller;
    auto window = makeWindow(1400, 900);
    QLineEdit* anchor = nullptr;
    MovraDropdown* dropdown = nullptr;
    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::expanded;
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    anchor = new QLineEdit(content);
    l->addWidget(anchor);
    // The dropdown is a child of the content widget and is built before the dialog exists, so its
    // placement container can be the dialog's content box only after the dialog has taken the
    // content in.
    dropdown = new MovraDropdown(
        &controller, anchor, [](QWidget* p, bool) { return new QLineEdit(p); }, {}, content);
    l->addWidget(dropdown);
    o.content = content;
    DialogRoute* route = showMovraDialog(window.get(), [&](QWidget* p) { return new MovraBasicDialog(o, p); });
    settle();
    auto* dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
    EXPECT_EQ(dropdown->placementContainer(), dialog->contentBox());

    anchor->setFocus();
    controller.show();
    settle();
    ASSERT_TRUE(controller.isShowing());
    // Opening may have moved the focus into the list, and the key press has to start from the
    // anchor.
    anchor->setFocus();
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(controller.isShowing());
    EXPECT_TRUE(route->isActive());
    // The same key from the same field, now with no dropdown in the way, closes the dialog.
    anchor->setFocus();
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(route->isActive());
}

TEST(BasicDialog, BarrierClickDismissesOnlyWhenTheRouteAllowsIt)
{
    auto window = makeWindow(1400, 900);
    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::messageBox;
    o.content = new QLineEdit;
    DialogRoute* fixed = showMovraDialog(
        window.get(), [&](QWidget* p) { return new MovraBasicDialog(o, p); }, DialogRouteOptions{false, 0x8A000000});
    settle();
    // The click goes to the route's layer near its top left corner. With `false` in the route
    // options it must have no effect.
    QTest::mouseClick(fixed->layer(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_TRUE(fixed->isActive());
    fixed->pop();
    settle();

    // The second dialog gets its own options and content widget, since the first content went into
    // the dialog that was popped.
    MovraBasicDialogOptions o2;
    o2.contentStyle = MovraDialogContentStyle::messageBox;
    o2.content = new QLineEdit;
    DialogRoute* route = showMovraDialog(window.get(), [&](QWidget* p) { return new MovraBasicDialog(o2, p); });
    settle();
    // A click on the dialog's own surface does nothing; one beside it closes.
    auto* dialog = qobject_cast<MovraBasicDialog*>(route->dialog());
    QTest::mouseClick(dialog->surface(), Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    EXPECT_TRUE(route->isActive());
    // This click goes to the dialog widget and not to the layer as above: the dialog reaches
    // beyond its surface, so a point beside the surface can land on it and has to close the route
    // too.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_FALSE(DialogNavigator::of(window.get())->canPop());
}

TEST(BasicDialog, BarrierClickBesideAnEditDialogWithChangesAsksFirst)
{
    auto window = makeWindow(1400, 900);
    Probe probe;
    // With the flag set, a click beside the dialog must bring up the question, although the
    // route's default options let such a click dismiss it.
    probe.dataChanged = true;
    DialogNavigator* navigator = DialogNavigator::of(window.get());
    DialogRoute* route = showMovraDialog(
        window.get(), [&](QWidget* p) { return makeDialog(p, probe, MovraDialogContentStyle::messageBox); });
    settle();
    QTest::mouseClick(route->layer(), Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    ASSERT_EQ(navigator->routes().size(), 2); // the question, over the dialog
    navigator->top()->pop();                  // the question closed without an answer: the dialog stays
    settle();
    EXPECT_TRUE(route->isActive());
}

TEST(DialogRoute, ResultArrivesThroughTheTaskAndOnceWhenTheHostGoesAway)
{
    auto window = makeWindow(800, 600);
    DialogRoute* route = showMovraDialog(window.get(), [](QWidget* p) { return new QWidget(p); });
    // Both tasks are taken before the pop, so two readers are waiting for one result.
    auto task = route->result();
    auto sameTask = route->result();
    route->pop(QStringLiteral("done"));
    route->pop(QStringLiteral("again")); // a second pop changes nothing
    EXPECT_EQ(QCoro::waitFor(std::move(task)).toString(), QStringLiteral("done"));
    EXPECT_EQ(QCoro::waitFor(std::move(sameTask)).toString(), QStringLiteral("done")) << "every reader gets the result";

    int finishedCount = 0;
    DialogRoute* orphan = showMovraDialog(window.get(), [](QWidget* p) { return new QWidget(p); });
    // The task and the connection are set up before the window goes, because the route must not be
    // used after that.
    auto orphanResult = orphan->result();
    QObject::connect(orphan, &DialogRoute::finished, [&] { ++finishedCount; });
    // Destroying the window ends the route without a pop(): the waiting task gets an invalid value
    // instead of hanging, and finished is emitted a single time.
    window.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(orphanResult)).isValid());
    EXPECT_EQ(finishedCount, 1);
}

} // namespace
} // namespace movra
