/*
 * Clicks and types into real windows to check the drop-down buttons: how the list opens and
 * closes, where the focus goes and where the list is placed. One fixture sets the button between
 * two plain ones, so that the focus has neighbours to move to; the other puts it at chosen points
 * of a content box, so that the list's geometry can be calculated. Both give the window its theme
 * before they add any widgets. Tests press the trigger and then read the expanded state, the
 * entries and the overlay. The text catalogue is shared by all of them, and most expected tooltips
 * are English.
 */
#include "core/design/buttons/animated_rotation_icon.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

using namespace movra;

namespace {

// Used in two steps: a test adds its widgets to the row after construction and then calls
// finish(), so that "After" follows them both in the row and in the Tab order.
struct Fixture
{
    Fixture()
    {
        window.resize(600, 400);
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        row = new QHBoxLayout(&window);
        before = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("Before")).withOnPressed([] {}));
        row->addWidget(before);
    }
    void finish()
    {
        after = MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("After")).withOnPressed([] {}));
        row->addWidget(after);
        // Keeps the buttons together on the left and leaves the rest of the row empty.
        row->addStretch();
        window.show();
        // A widget reports hasFocus() only in the active window, so the focus checks depend on
        // this and on the wait below.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Owns the layout and the buttons as its children, so the plain pointers below are not deleted
    // here.
    QWidget window;
    QHBoxLayout* row;
    MovraButton* before;
    // Null until finish() has run.
    MovraButton* after = nullptr;
};

MovraButtonActionMore<MovraButtonAction> moreAction(QList<MovraButtonAction> subs,
                                                    std::optional<QString> tooltip = std::nullopt,
                                                    IconGlyph icon = 57362)
{
    return MovraButtonActionMore<MovraButtonAction>(icon, std::move(subs), MoreButtonType::tertiary, {}, tooltip);
}

} // namespace

// Opening puts the focus on entry 0. The keys then lead 0, 1, 0, 2 and back to 0, wrapping at both
// ends, and Return runs the entry reached.
TEST(MoreButton, EntriesRunTheirCallbackAndClose)
{
    Fixture f;
    int first = 0;
    auto* more = new MovraMoreButton(moreAction({MovraButtonAction(QStringLiteral("First"), [&] { ++first; }),
                                                 MovraButtonAction(QStringLiteral("No callback"), nullptr),
                                                 MovraButtonAction(QStringLiteral("Third"), [] {})}));
    f.row->addWidget(more);
    f.finish();
    // moreAction() passed no tooltip, so this is the button's default text.
    EXPECT_EQ(more->tooltip(), QStringLiteral("Add treatment"));
    EXPECT_EQ(more->trigger()->toolTip(), QStringLiteral("Add treatment"));
    QTest::mouseClick(more->trigger(), Qt::LeftButton);
    ASSERT_TRUE(more->isExpanded());
    ASSERT_EQ(more->entries().size(), 3);
    EXPECT_TRUE(more->overlay()->isVisible());
    EXPECT_TRUE(more->entries()[0]->hasFocus());

    // Each key goes to the entry that must have the focus then.
    QTest::keyClick(more->entries()[0], Qt::Key_Down);
    EXPECT_TRUE(more->entries()[1]->hasFocus());
    QTest::keyClick(more->entries()[1], Qt::Key_Up);
    EXPECT_TRUE(more->entries()[0]->hasFocus());
    QTest::keyClick(more->entries()[0], Qt::Key_Up);
    EXPECT_TRUE(more->entries()[2]->hasFocus()); // wraps
    // Down on the last entry wraps to the first, whose callback Return then runs: first goes from
    // 0 to 1.
    QTest::keyClick(more->entries()[2], Qt::Key_Down);
    QTest::keyClick(more->entries()[0], Qt::Key_Return);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(more->isExpanded());
    EXPECT_FALSE(more->overlay()->isVisible());

    // An entry without a callback only closes the list.
    QTest::mouseClick(more->trigger(), Qt::LeftButton);
    ASSERT_TRUE(more->isExpanded());
    QTest::mouseClick(more->entries()[1], Qt::LeftButton);
    EXPECT_FALSE(more->isExpanded());
    EXPECT_EQ(first, 1);
}

TEST(MoreButton, EscapeOutsidePressAndEmptyActions)
{
    Fixture f;
    auto* more = new MovraMoreButton(moreAction({MovraButtonAction(QStringLiteral("One"), [] {})}));
    auto* empty = new MovraMoreButton(moreAction({}));
    f.row->addWidget(more);
    f.row->addWidget(empty);
    f.finish();
    QTest::mouseClick(more->trigger(), Qt::LeftButton);
    ASSERT_TRUE(more->isExpanded());
    QTest::keyClick(more->entries()[0], Qt::Key_Escape);
    EXPECT_FALSE(more->isExpanded());
    EXPECT_TRUE(more->trigger()->hasFocus());

    QTest::mouseClick(more->trigger(), Qt::LeftButton);
    ASSERT_TRUE(more->isExpanded());
    // Near the bottom right corner of the 600 x 400 window, away from the buttons that the stretch
    // holds on the left.
    QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(590, 390));
    EXPECT_FALSE(more->isExpanded());

    // Without entries the trigger is disabled, so the click below has nothing to open.
    EXPECT_FALSE(empty->trigger()->isEnabled());
    QTest::mouseClick(empty->trigger(), Qt::LeftButton);
    EXPECT_FALSE(empty->isExpanded());
    // A button without an icon is refused by the constructor.
    EXPECT_THROW(MovraMoreButton(MovraButtonActionMore<MovraButtonAction>(std::nullopt, {}, MoreButtonType::tertiary)),
                 std::logic_error);
}

// The list stays closed here. Its entries must not become Tab stops between the button and its
// neighbours, in either direction.
TEST(DropdownButton, TabLeavesTheButtonInsteadOfEnteringTheList)
{
    Fixture f;
    auto* more = new MovraMoreButton(moreAction({MovraButtonAction(QStringLiteral("One"), [] {})}));
    f.row->addWidget(more);
    f.finish();
    more->trigger()->setFocus();
    QTest::keyClick(more->trigger(), Qt::Key_Tab);
    EXPECT_TRUE(f.after->hasFocus());
    more->trigger()->setFocus();
    QTest::keyClick(more->trigger(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.before->hasFocus());
}

TEST(DropdownButton, ChevronTriggersRotateAndDefaultTooltip)
{
    Fixture f;
    const MovraDropdownAction action(
        57371,
        {MovraButtonActionBuilder(
            [](QWidget* parent, bool, std::function<void()> onPressed) {
                // The builder is handed the press handler and has to attach it to the widget it
                // makes; otherwise a press on the entry would do nothing.
                return MovraButton::link(
                    MovraButtonOptions().withLabel(QStringLiteral("Entry")).withOnPressed(std::move(onPressed)),
                    parent);
            },
            [] {})},
        MoreButtonType::tertiary);
    auto* dropdown = new MovraDropdownButton(action);
    f.row->addWidget(dropdown);
    f.finish();
    EXPECT_EQ(dropdown->tooltip(), QStringLiteral("Show list"));
    auto* chevron = qobject_cast<AnimatedRotationIcon*>(dropdown->trigger());
    ASSERT_NE(chevron, nullptr);
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(dropdown->isExpanded());
    // Half a turn, 180 degrees. It is read right after the click, so turns() must already give the
    // end value without waiting for an animation.
    EXPECT_DOUBLE_EQ(chevron->turns(), 0.5);
    // Focus moving elsewhere closes the list.
    f.before->setFocus();
    // No events are processed in between: the list has to close within the focus change itself.
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_DOUBLE_EQ(chevron->turns(), 0.0);
}

// A face built anew for the open state (a sidebar heading: a title and a chevron): a click on its
// chevron opens the list and it stays open, the focus on the new face's chevron.
TEST(DropdownButton, ABuiltFaceKeepsTheListOpenThatItsChevronOpened)
{
    Fixture f;
    const MovraDropdownAction action(
        57371,
        {MovraButtonActionBuilder(
            [](QWidget* parent, bool, std::function<void()> onPressed) {
                // An entry that takes no focus (a sidebar item drawn in the list): the focus stays
                // on the face.
                auto* entry = MovraButton::link(
                    MovraButtonOptions().withLabel(QStringLiteral("Entry")).withOnPressed(std::move(onPressed)),
                    parent);
                entry->setFocusPolicy(Qt::NoFocus);
                return entry;
            },
            [] {})},
        MoreButtonType::tertiary);
    // Set again by every build of the face. It turns null if its widget is deleted, so a replaced
    // chevron never leaves a dangling pointer.
    QPointer<QWidget> chevron;
    auto face = [&chevron](QWidget* parent, bool isExpanded, std::function<void()> onToggle) -> QWidget* {
        auto* box = new QWidget(parent);
        auto* l = new QHBoxLayout(box);
        l->addWidget(MovraButton::link(MovraButtonOptions().withLabel(QStringLiteral("Title"))));
        auto* turn = AnimatedRotationIcon::forChevron(57371, isExpanded, std::move(onToggle));
        l->addWidget(turn);
        chevron = turn;
        return box;
    };
    auto* dropdown = new MovraDropdownButton(action, nullptr, 0, face);
    f.row->addWidget(dropdown);
    f.finish();
    ASSERT_TRUE(chevron);
    // Remembers the chevron of the closed face, to be compared with the one built for the open
    // state.
    QPointer<QWidget> clicked = chevron;
    QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
    // Lets queued work from the rebuild run first. A list that closed again because the focus left
    // the old face would show up after this.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropdown->isExpanded());
    ASSERT_TRUE(chevron);
    // If the old chevron has been deleted by now, clicked is null, which still differs from the
    // live new one.
    EXPECT_NE(chevron.data(), clicked.data()) << "the face was not built anew";
    EXPECT_TRUE(chevron->hasFocus());
    QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dropdown->isExpanded());
}

// Each button is made after its catalogue was loaded, so this covers the text picked up by new
// buttons, not a change of language under an existing one.
TEST(DropdownButton, DefaultTooltipsFollowTheCurrentCatalogue)
{
    L10n::load(u"de");
    const MovraMoreButton more(moreAction({MovraButtonAction(QStringLiteral("One"), [] {})}));
    EXPECT_EQ(more.tooltip(), QStringLiteral("Behandlung hinzufügen"));
    EXPECT_EQ(MovraDropdownButton(MovraDropdownAction(57371, {}, MoreButtonType::tertiary)).tooltip(),
              QStringLiteral("Liste anzeigen"));
    // Also puts English back for tests that run later: the loaded catalogue does not go away with
    // this test's objects.
    L10n::load(u"en");
    EXPECT_EQ(MovraDropdownButton(MovraDropdownAction(57371, {}, MoreButtonType::tertiary)).tooltip(),
              QStringLiteral("Show list"));
}

namespace {

// A window of 800 x 800 whose upper half is a dialog's content box.
struct DialogContentBox
{
    DialogContentBox()
    {
        window.resize(800, 800);
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        box = new MovraChildSize(nullptr, &window);
        // Set by hand, without a layout, so that the tests know the exact room around the button.
        box->setGeometry(0, 0, 800, 400);
        more = new MovraMoreButton(moreAction({MovraButtonAction(QStringLiteral("One"), [] {}),
                                               MovraButtonAction(QStringLiteral("Two"), [] {})}),
                                   box);
        // No layout sizes the button inside the box, so it takes its preferred size here.
        more->adjustSize();
        window.show();
    }
    // Brings the trigger into window coordinates, the ones the overlay's geometry is compared in.
    QRect triggerInWindow() const { return {more->trigger()->mapTo(&window, QPoint(0, 0)), more->trigger()->size()}; }
    QWidget window;
    MovraChildSize* box;
    MovraMoreButton* more;
};

} // namespace

TEST(DropdownButton, OpensUpwardsWhenLessThanHalfOfItsContainerLiesBelow)
{
    struct Case
    {
        QPoint at; // in the content box
        bool upwards;
        bool extendsRight;
    };
    // 300 lies in the upper half of the window but in the lower half of the content box, which is
    // what counts.
    const Case cases[] = {{{20, 20}, false, true}, {{20, 300}, true, true}, {{700, 20}, false, false}};
    for (const Case& c : cases) {
        // A new window for each case, so no open list or earlier placement carries over.
        DialogContentBox f;
        f.more->move(c.at);
        QTest::mouseClick(f.more->trigger(), Qt::LeftButton);
        ASSERT_TRUE(f.more->isExpanded());
        ASSERT_TRUE(f.more->lastPlacement());
        EXPECT_EQ(f.more->lastPlacement()->opensUpwards, c.upwards) << c.at.y();
        const QRect trigger = f.triggerInWindow();
        const QRect list = f.more->overlay()->geometry();
        if (c.upwards) {
            // top + height is used because QRect::bottom() lies one less than that. The list ends
            // 4 above the trigger.
            EXPECT_EQ(list.top() + list.height(), trigger.top() - 4);
            // The room from the box's top at 0 to the trigger's top at 300; the gap of 4 is not
            // taken off.
            EXPECT_EQ(f.more->lastPlacement()->availableHeight, 300);
        } else {
            EXPECT_EQ(list.top(), trigger.top() + trigger.height() + 4);
        }
        if (c.extendsRight) {
            EXPECT_EQ(list.left(), trigger.left());
        } else {
            EXPECT_EQ(list.left() + list.width(), trigger.left() + trigger.width());
        }
        // Sized by its entries (dynamic): wider than the icon trigger.
        EXPECT_GT(list.width(), trigger.width());
        EXPECT_GT(list.height(), 0);
    }
}

TEST(DropdownButton, AParentSizedListIsAsWideAsItsTriggerAndFillsTheRoomLeft)
{
    DialogContentBox f;
    f.more->move(20, 20);
    // Given as a function and set before the click, so that it is in place when the list opens.
    f.more->setOverlaySize([] { return OverlaySize::parent; });
    QTest::mouseClick(f.more->trigger(), Qt::LeftButton);
    ASSERT_TRUE(f.more->isExpanded());
    const QRect trigger = f.triggerInWindow();
    const QRect list = f.more->overlay()->geometry();
    EXPECT_EQ(list.width(), trigger.width());
    // Downwards from the trigger: the room below it inside the content box, less 16.
    EXPECT_EQ(list.height(), 400 - (trigger.top() + trigger.height()) - 16);
}
