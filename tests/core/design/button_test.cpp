/*
 * Checks how buttons look and behave, from the bare style rules up to live widgets. The rule tests
 * pass a type, flags and interaction states to resolveButtonLook with one shared light theme and
 * compare the result with fixed colours and sizes. The widget tests place buttons in a window,
 * send them input events and read back focus, look, size and callback counts; focus checks need
 * the window shown and active first. The loaded language is shared by the whole process, so the
 * test that switches it goes back to English at its end.
 */
#include "core/design/buttons/animated_rotation_icon.h"
#include "core/design/buttons/button_actions.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace movra;

namespace {

// Built on the first call and kept for the rest of the run, so the returned reference stays valid
// and all table rows are resolved against the same theme.
const MovraThemeData& lightTheme()
{
    static const MovraThemeData t = MovraThemeData::quarro(Brightness::light);
    return t;
}

// The four flags are, in order, hovered, pressed, focused and disabled.
constexpr InteractionStates kRest{};
constexpr InteractionStates kHover{true, false, false, false};
// A press keeps the hover flag set, as the pointer is over the button while it presses. The press
// rows thus also show that pressed wins over hovered.
constexpr InteractionStates kPress{true, true, false, false};
constexpr InteractionStates kFocus{false, false, true, false};
constexpr InteractionStates kHoverFocus{true, false, true, false};
// Hover is set on purpose: the disabled rows show that disabled wins over it. "primary disabled"
// expects DIS and not the hover colour PH.
constexpr InteractionStates kDisabled{true, false, false, true};

// Quarro light: primary A35A8C (as text A05889), hovered 8A4C76, pressed 5E3451 (= focus), white,
// placeholder 767676.
constexpr QRgb P = 0xFFA35A8C, PT = 0xFFA05889, PH = 0xFF8A4C76, PP = 0xFF5E3451, W = 0xFFFFFFFF, PL = 0xFF767676,
               BLACK = 0xFF000000, SURF = 0xFFFFFFFF, SV = 0xFFE5E5E5, DIS = 0xFFE5E5E5, BORDER = 0xFFC7C7C7,
               BG = 0xFFF5F5F5, T = 0;

// One case of the table: the first five fields go into resolveButtonLook, the others are the look
// expected back.
struct Row
{
    const char* name;
    ButtonType type;
    InteractionStates states;
    bool iconOnly;
    bool selected;
    // No value and T are different results: an optional holding 0 does not equal an empty one.
    // Link rows expect no background at all, "nav rest" expects a transparent one.
    std::optional<QRgb> background;
    double labelSize;
    bool labelUnderline;
    QRgb labelColor;
    QRgb icon;
    // Compared as a whole, so both width and colour must match; no value means that no border is
    // expected.
    std::optional<BorderSide> border;
};

// Focus and hover do not combine alike for all types: under hover+focus the secondary button keeps
// its 1-pixel hover border, while the tertiary one shows the 2-pixel focus border with hover
// colours inside. An icon-only link at rest has a black icon although its label colour stays PT.
const Row kRows[] = {
    {"primary rest", ButtonType::primary, kRest, false, false, P, 14, false, W, W, std::nullopt},
    {"primary hover", ButtonType::primary, kHover, false, false, PH, 14, false, W, W, std::nullopt},
    {"primary press", ButtonType::primary, kPress, false, false, PP, 14, false, W, W, std::nullopt},
    {"primary focus", ButtonType::primary, kFocus, false, false, P, 14, false, W, W, BorderSide{2, PP}},
    {"primary disabled", ButtonType::primary, kDisabled, false, false, DIS, 14, false, PL, PL, std::nullopt},
    {"secondary rest", ButtonType::secondary, kRest, false, false, SURF, 14, false, PT, PT, BorderSide{1, P}},
    {"secondary hover", ButtonType::secondary, kHover, false, false, SURF, 14, false, PH, PH, BorderSide{1, PH}},
    {"secondary press", ButtonType::secondary, kPress, false, false, SV, 14, false, PP, PP, BorderSide{1, PP}},
    {"secondary focus", ButtonType::secondary, kFocus, false, false, SURF, 14, false, PT, PT, BorderSide{2, PP}},
    {"secondary hover+focus", ButtonType::secondary, kHoverFocus, false, false, SURF, 14, false, PH, PH,
     BorderSide{1, PH}},
    {"secondary disabled", ButtonType::secondary, kDisabled, false, false, SURF, 14, false, PL, PL,
     BorderSide{1, BORDER}},
    {"tertiary rest", ButtonType::tertiary, kRest, false, false, SURF, 14, false, BLACK, BLACK, BorderSide{1, BORDER}},
    {"tertiary hover", ButtonType::tertiary, kHover, false, false, SURF, 14, false, PH, PH, BorderSide{1, PH}},
    {"tertiary press", ButtonType::tertiary, kPress, false, false, SV, 14, false, PP, PP, BorderSide{1, PP}},
    {"tertiary hover+focus", ButtonType::tertiary, kHoverFocus, false, false, SURF, 14, false, PH, PH,
     BorderSide{2, PP}},
    {"tertiary disabled", ButtonType::tertiary, kDisabled, false, false, SURF, 14, false, PL, PL,
     BorderSide{1, BORDER}},
    {"link rest", ButtonType::link, kRest, false, false, std::nullopt, 14, false, PT, PT, std::nullopt},
    {"link rest icon-only", ButtonType::link, kRest, true, false, std::nullopt, 14, false, PT, BLACK, std::nullopt},
    {"link hover", ButtonType::link, kHover, false, false, std::nullopt, 14, true, PH, PH, std::nullopt},
    {"link press", ButtonType::link, kPress, false, false, std::nullopt, 14, true, PP, PP, std::nullopt},
    {"link focus", ButtonType::link, kFocus, false, false, std::nullopt, 14, false, PT, PT, BorderSide{2, PP}},
    {"link disabled", ButtonType::link, kDisabled, false, false, std::nullopt, 14, false, PL, PL, std::nullopt},
    {"nav rest", ButtonType::navigationBar, kRest, true, false, T, 14, false, T, W, std::nullopt},
    {"nav selected", ButtonType::navigationBar, kRest, true, true, PP, 14, false, T, W, std::nullopt},
    {"nav hover", ButtonType::navigationBar, kHover, true, false, PH, 14, false, T, W, std::nullopt},
    {"nav focus", ButtonType::navigationBar, kFocus, true, false, T, 14, false, T, W, BorderSide{2, W}},
    {"nav disabled selected", ButtonType::navigationBar, kDisabled, true, true, DIS, 14, false, T, PL, std::nullopt},
    {"anchor rest", ButtonType::anchorSideBar, kRest, false, false, T, 14, false, BLACK, BLACK, std::nullopt},
    {"anchor hover", ButtonType::anchorSideBar, kHover, false, false, BG, 14, false, BLACK, BLACK, std::nullopt},
    {"anchor selected", ButtonType::anchorSideBar, kRest, false, true, BG, 14, false, BLACK, BLACK, std::nullopt},
    {"stepper focus", ButtonType::stepperSideBar, kFocus, false, false, T, 14, false, BLACK, BLACK, BorderSide{2, PP}},
};

} // namespace

TEST(ButtonStyleRules, TypeTimesStateTable)
{
    for (const Row& r : kRows) {
        // Names the failing row in the output, since the checks below are the same lines for each
        // row.
        SCOPED_TRACE(r.name);
        // The third flag is expanded; it stays false here because the minimum size test covers it.
        const ButtonLook look = resolveButtonLook({r.type, r.iconOnly, false, r.selected}, r.states, lightTheme());
        EXPECT_EQ(look.background, r.background);
        EXPECT_EQ(look.label.size, r.labelSize);
        EXPECT_EQ(look.label.underline, r.labelUnderline);
        EXPECT_EQ(look.label.color, r.labelColor);
        EXPECT_EQ(look.icon, r.icon);
        EXPECT_EQ(look.border, r.border);
    }
    // Label weights: primary uses headlineSmall (semi-bold), the others bodyLarge.
    EXPECT_EQ(resolveButtonLook({ButtonType::primary}, kRest, lightTheme()).label.weight, 600);
    EXPECT_EQ(resolveButtonLook({ButtonType::secondary}, kRest, lightTheme()).label.weight, 400);
}

// Covers what the state table leaves out: the smallest size per type, and which types honour the
// icon-only and expanded flags.
TEST(ButtonStyleRules, MinimumSizesAndIconOnlyRule)
{
    struct SizeRow
    {
        ButtonType type;
        bool iconOnly;
        bool expanded;
        QSize min;
        // Expected to be true just for the expanded rows; their minimum width itself stays 0.
        bool unbounded;
    };
    // A width of 0 sets no lower limit. Icon-only buttons are square, 40 by 40 or 32 by 32 for a
    // link; with a label only the height is fixed, and the stepper entry has no minimum in either
    // direction.
    const SizeRow rows[] = {
        {ButtonType::primary, true, false, {40, 40}, false}, {ButtonType::primary, false, false, {0, 40}, false},
        {ButtonType::tertiary, false, true, {0, 40}, true},  {ButtonType::link, true, false, {32, 32}, false},
        {ButtonType::link, false, true, {0, 32}, true},      {ButtonType::stepperSideBar, false, false, {0, 0}, false},
    };
    for (const SizeRow& r : rows) {
        const ButtonLook l = resolveButtonLook({r.type, r.iconOnly, r.expanded, false}, kRest, lightTheme());
        EXPECT_EQ(l.minimumSize, r.min);
        EXPECT_EQ(l.minimumWidthUnbounded, r.unbounded);
    }
    // For a tertiary button the last flag alone gives icon-only, and either of the two flags
    // before it cancels that. The type can override the flags: a navigation bar button is
    // icon-only even with the first flag set and the last one clear, while an anchor button is
    // not, with the very flags that make the tertiary one so.
    EXPECT_TRUE(buttonIsIconOnly(ButtonType::tertiary, false, false, true));
    EXPECT_FALSE(buttonIsIconOnly(ButtonType::tertiary, true, false, true));
    EXPECT_FALSE(buttonIsIconOnly(ButtonType::tertiary, false, true, true));
    EXPECT_TRUE(buttonIsIconOnly(ButtonType::navigationBar, true, false, false));
    EXPECT_FALSE(buttonIsIconOnly(ButtonType::anchorSideBar, false, false, true));
    // The navigation bar ignores a request to expand; the avatar button follows it.
    EXPECT_FALSE(buttonIsExpanded(ButtonType::navigationBar, true));
    EXPECT_TRUE(buttonIsExpanded(ButtonType::avatar, true));
}

// Gives each test its own themed window with an empty row. Buttons added to the row become
// children of the window and are deleted with it, so tests do not delete them.
class ButtonWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 200);
        // The same light Quarro theme as in the table, so colours read from look() can be compared
        // with the constants above.
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
        layout = new QHBoxLayout(&window);
    }
    // Takes a button without a parent; adding it to the row makes the window its owner. Returning
    // the pointer lets a test create, add and keep a button in one expression.
    MovraButton* add(MovraButton* b)
    {
        layout->addWidget(b);
        return b;
    }
    // Call it before any focus check: hasFocus() is true only for a widget in the active window,
    // and activation arrives through the event loop, hence the wait.
    void showWindow()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    // Owned by window, which it is installed on; not to be deleted by hand.
    QHBoxLayout* layout = nullptr;
};

TEST_F(ButtonWidgetTest, KeyboardActivatesWithEnterSpaceAndSelect)
{
    int presses = 0;
    // The callback refers to a local of the test while the button lives on until the fixture is
    // destroyed, so nothing may press the button after the body returns.
    auto* b = add(
        MovraButton::primary(MovraButtonOptions().withLabel(QStringLiteral("Save")).withOnPressed([&] { ++presses; })));
    showWindow();
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    // The Enter key of the number pad arrives with KeypadModifier set, so the button must not
    // treat that modifier as a reason to ignore the key.
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(b, Qt::Key_Space);
    QTest::keyClick(b, Qt::Key_Select);
    // Each click sends a press and a release, so a count of 4 for four keys also shows that a key
    // does not fire twice.
    EXPECT_EQ(presses, 4);
    // With Shift held, Return does not activate the button, and the count stays at 4.
    QTest::keyClick(b, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(presses, 4);
}

TEST_F(ButtonWidgetTest, DisabledButtonsIgnoreClicksAndAreSkippedByTab)
{
    int first = 0;
    int middle = 0;
    auto* a = add(
        MovraButton::secondary(MovraButtonOptions().withLabel(QStringLiteral("A")).withOnPressed([&] { ++first; })));
    auto* b =
        add(MovraButton::primary(MovraButtonOptions().withLabel(QStringLiteral("B")).withOnPressed([&] { ++middle; })));
    // The empty callback matters: a button without one is disabled, and Tab would then find
    // nothing after A.
    auto* c = add(MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("C")).withOnPressed([] {})));
    showWindow();
    // Rebuilt without a callback: disabled, not clickable, skipped by Tab.
    b->setOnPressed({});
    // The colours of the "primary disabled" row: losing the callback changes the look at once, not
    // just the reaction to input.
    EXPECT_EQ(b->look().background, DIS);
    EXPECT_EQ(b->look().label.color, PL);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(middle, 0);
    a->setFocus();
    // B sits between A and C, so focus landing on C shows that B was passed over; the way back
    // checks the same in reverse.
    QTest::keyClick(a, Qt::Key_Tab);
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(a->hasFocus());
}

TEST_F(ButtonWidgetTest, ClickRunsCallbackAndLeavesTheButtonFocused)
{
    int presses = 0;
    auto* other =
        add(MovraButton::tertiary(MovraButtonOptions().withLabel(QStringLiteral("Other")).withOnPressed([] {})));
    auto* b = add(
        MovraButton::secondary(MovraButtonOptions().withLabel(QStringLiteral("Go")).withOnPressed([&] { ++presses; })));
    showWindow();
    // Focus starts on the other button, so that b can only have it because of the click.
    other->setFocus();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(b->hasFocus());
    // While hovered, a focused secondary button shows the 1-pixel hover border, as the "secondary
    // hover+focus" row has it. The pointer must leave before the focus border can be seen;
    // sendEvent delivers at once, so look() can be read right after.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    // The clicked label button keeps its focus visibly: the 2-pixel border once the pointer left.
    EXPECT_EQ(b->look().border, (BorderSide{2, PP}));
}

TEST_F(ButtonWidgetTest, IconOnlyShowsTooltipAndLabelButtonsDoNot)
{
    auto* icon = add(MovraButton::tertiary(
        MovraButtonOptions().withIcon(glyphs::edit).withOnPressed([] {}).withTooltip(QStringLiteral("Edit"))));
    auto* label = add(MovraButton::tertiary(MovraButtonOptions()
                                                .withLabel(QStringLiteral("Edit"))
                                                .withIcon(glyphs::edit)
                                                .withOnPressed([] {})
                                                .withTooltip(QStringLiteral("Edit"))));
    showWindow();
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Edit"));
    EXPECT_GE(icon->width(), 40);
    EXPECT_GE(icon->height(), 40);
    // The tooltip was given in the options, yet a button with a label does not take it over, as it
    // would only repeat the visible text.
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_EQ(label->height(), 40);
    // The row has far more room than both buttons need; a label button that is not expanded still
    // keeps to its size hint.
    EXPECT_EQ(label->width(), label->sizeHint().width());
}

TEST_F(ButtonWidgetTest, ExpandedLinkFillsItsParentAndLongLabelsShrink)
{
    auto* linkButton = add(MovraButton::link(
        MovraButtonOptions().withLabel(QStringLiteral("More")).withOnPressed([] {}).withExpanded(true)));
    showWindow();
    EXPECT_EQ(linkButton->height(), 32);
    // The row's width without its margins, taking the right one to equal the left: with margins of
    // 9 the button must be at least 582 wide.
    EXPECT_GE(linkButton->width(), 600 - 2 * layout->contentsMargins().left());
    // Never added to the row and without a parent, so the test has to delete it itself. Size hints
    // can be read without showing it.
    auto* longOne = MovraButton::primary(
        MovraButtonOptions()
            .withLabel(QStringLiteral("A label far too long to fit into the small space it is given"))
            .withOnPressed([] {}));
    EXPECT_LT(longOne->minimumSizeHint().width(), longOne->sizeHint().width());
    delete longOne;
}

// Every variant of a label button fits its label in each of the five languages: laid out at its
// size hint it shows the whole label with air inside the 2-pixel focus border, and squeezed by its row to its minimum it still shows a short label such as "Back" whole.
TEST_F(ButtonWidgetTest, EveryVariantFitsItsLabelInTheFiveLanguages)
{
    // A button type with or without an icon; the icon takes room beside the label, so both forms
    // are measured.
    struct Variant
    {
        const char* name;
        ButtonType type;
        bool icon;
    };
    const Variant variants[] = {
        {"primary", ButtonType::primary, false},     {"primary with icon", ButtonType::primary, true},
        {"secondary", ButtonType::secondary, false}, {"secondary with icon", ButtonType::secondary, true},
        {"tertiary", ButtonType::tertiary, false},   {"tertiary with icon", ButtonType::tertiary, true},
        {"link", ButtonType::link, false},           {"link with icon (a menu entry)", ButtonType::link, true},
    };
    using Text = QString (L10nInternal::*)() const noexcept;
    // The back buttons of the stepper and the sign-in, and entries of the case's menus.
    const Text texts[] = {&L10nInternal::stepper_dialog_back_button_label, &L10nInternal::branch_selection_back,
                          &L10nInternal::medical_case_process_external_lab_request,
                          &L10nInternal::medical_case_dialog_patient_view_section_choose_lab_order};
    showWindow();
    constexpr InteractionStates focused{false, false, true, false};
    for (const char* language : {"de", "en", "es", "fr", "nl"}) {
        // Must come before the label is read: the texts are member functions called on whichever
        // language is current.
        L10n::load(QString::fromLatin1(language));
        for (const Text text : texts) {
            const QString label = (L10n::current().*text)();
            for (const Variant& variant : variants) {
                SCOPED_TRACE(std::string(language) + " " + variant.name + " \"" + label.toStdString() + "\"");
                MovraButtonOptions options = MovraButtonOptions().withLabel(label).withOnPressed([] {});
                if (variant.icon) {
                    options.withIcon(glyphs::edit);
                }
                // A child of the window but not in its row, so the layout does not undo the sizes
                // set below.
                auto* button = new MovraButton(variant.type, options, &window);
                // Sets the focused look directly, without moving real focus to each button, so
                // that the label is measured with the 2-pixel border present.
                button->setPreviewStates(focused);
                button->resize(button->sizeHint());
                EXPECT_EQ(button->shownLabel(), label);
                const QRectF text = button->labelRect();
                // 5 pixels are the 2 of the border and 3 of air. In a button 100 wide the text
                // must lie between 5 and 95.
                EXPECT_GE(text.left(), 5.0);
                EXPECT_LE(text.right(), button->width() - 5.0);
                // Longer labels may be shortened at the minimum width, so only those of up to 16
                // characters must stay whole there.
                if (label.size() <= 16) {
                    button->resize(button->minimumSizeHint());
                    EXPECT_EQ(button->shownLabel(), label);
                }
                delete button;
            }
        }
    }
    // Later tests rely on English, such as the chevron's "Show list". The checks in the loop do
    // not abort on failure, so this line is still reached.
    L10n::load(u"en");
}

TEST(ButtonActions, ValueEqualityAndRequiredLabels)
{
    const ActionCallback cb([] {});
    // Does the same as cb, namely nothing, yet must not equal it: callbacks are compared by
    // identity, not by what they do.
    const ActionCallback other([] {});
    EXPECT_EQ(cb, cb);
    EXPECT_NE(cb, other);
    const QList<MovraButtonAction> subs{MovraButtonAction(QStringLiteral("One"), cb)};
    const MovraButtonActionMore<MovraButtonAction> a(glyphs::add, subs, MoreButtonType::tertiary, cb,
                                                     QStringLiteral("More"));
    // A separate object made from equal parts, so a == b shows that actions compare by value; c
    // differs from them in its button type alone.
    const MovraButtonActionMore<MovraButtonAction> b(glyphs::add, subs, MoreButtonType::tertiary, cb,
                                                     QStringLiteral("More"));
    const MovraButtonActionMore<MovraButtonAction> c(glyphs::add, subs, MoreButtonType::avatar, cb,
                                                     QStringLiteral("More"));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(triggerButtonType(MoreButtonType::avatar), ButtonType::avatar);

    // An action may be created without a label; only asking for the label throws.
    const MovraBottomButtonBarAction missing(std::nullopt, cb);
    EXPECT_THROW((void)missing.label(), std::logic_error);
    EXPECT_EQ(MovraBottomButtonBarAction(QStringLiteral("Save"), cb).requiredLabel(), QStringLiteral("Save"));
}

TEST(AnimatedRotationIcon, TurnsHalfWhenExpandedWithinTheAnimation)
{
    QWidget root;
    setWidgetTheme(&root, std::make_shared<const ToolkitTheme>(QuarroThemeData().light()));
    // Without a tooltip of its own the collapsed chevron gets the default text, which is the
    // English one here.
    auto* chevron = AnimatedRotationIcon::forChevron(
        glyphs::chevronDown, false, [] {}, std::nullopt, ButtonType::link, &root);
    EXPECT_EQ(chevron->toolTip(), QStringLiteral("Show list"));
    EXPECT_EQ(chevron->type(), ButtonType::link);
    EXPECT_EQ(chevron->iconTurns(), 0.0);
    chevron->setExpanded(true);
    EXPECT_TRUE(chevron->isAnimating());
    // The turn ends when the animation does, however busy the machine is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chevron->isAnimating(); }, 20000));
    // Turns count full rotations, so 0.5 is 180 degrees: the chevron points the other way.
    EXPECT_DOUBLE_EQ(chevron->iconTurns(), 0.5);
    // Created expanded, it stands at half a turn from the start, with no wait needed. The
    // requested avatar type comes out as tertiary, while link above was kept.
    auto* tertiary = AnimatedRotationIcon::forChevron(
        glyphs::chevronDown, true, [] {}, QStringLiteral("Open"), ButtonType::avatar, &root);
    EXPECT_EQ(tertiary->type(), ButtonType::tertiary);
    EXPECT_DOUBLE_EQ(tertiary->iconTurns(), 0.5);
}

namespace movra {
namespace {

// A button whose row leaves too little room for its label ("Ajouter un appareil de laboratoire"
// on a box card) shows the whole label on hover.
TEST(ButtonTooltip, ACutLabelShowsItselfWholeOnHover)
{
    const QString label = QStringLiteral("Ajouter un appareil de laboratoire");
    QWidget window;
    auto* button =
        new MovraButton(ButtonType::primary, MovraButtonOptions().withLabel(label).withOnPressed([] {}), &window);
    window.resize(400, 60);
    window.show();
    // The window has no layout, so this size holds. 120 pixels are too few for the label.
    button->setGeometry(0, 0, 120, 40);
    // Stops the test if the label fits after all, since the tooltip check would then say nothing
    // about cut labels.
    ASSERT_NE(button->shownLabel(), label);
    // Sent by hand in place of waiting for the hover delay; the event needs the same point both in
    // the button's and in screen coordinates.
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &hover);
    EXPECT_EQ(QToolTip::text(), label);
    // The tooltip belongs to the application and not to this window, so it is hidden here to keep
    // it out of later tests.
    QToolTip::hideText();
}

} // namespace
} // namespace movra
