/*
 * Checks the checkbox, the radio group and the segmented control, first through plain functions
 * for index wrapping and checkbox colours, then through real widgets driven by simulated clicks
 * and keys. RadioPage and SegmentPage play the part of the application: they place the control
 * between two line edits, record what it reports and write the value back with setValue, so the
 * selection seen afterwards is the one the page stored. Where a test keeps no such page, a click
 * is reported but the control's value stays as it was. A window goes through showActive before
 * input is sent, because the focus checks need an active window.
 */
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/validation/validators.h"
#include "tests/core/design/forms/forms_test_support.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace movra;

namespace {

// Builds three options whose label is the capital of the value, such as "B" for "b", so that a
// check can tell a label from a value.
MovraFormFieldOptions abc()
{
    MovraFormFieldOptions o;
    for (const char* v : {"a", "b", "c"}) {
        // The members are label, an optional left unset, value, callback and validators, in that
        // order; the value is a QString inside a QVariant.
        o.append({QString::fromLatin1(v).toUpper(), std::nullopt, QString::fromLatin1(v), {}, {}});
    }
    return o;
}

// Adds nothing to its base and gives the widget tests their own suite name. GoogleTest does not
// let TEST and TEST_F share a suite, hence ChoiceRules for the tests without a fixture.
class Choice : public EnglishCatalogue
{
};

TEST(ChoiceRules, WrappedIndexMovesAroundBothEnds)
{
    struct Case
    {
        int index, step, count, expected;
    };
    // Index -1 means that nothing is chosen. A step forward from it lands on 0, but a step back
    // gives -2, which wraps in a count of 3 to 1 and not to the last index, 2. With a count of 1
    // both directions end at 0, and with a count of 0 the index comes back unchanged, here 5.
    const Case cases[] = {{2, 1, 3, 0},   {0, -1, 3, 2},  {1, 1, 3, 2}, {-1, 1, 3, 0},
                          {-1, -1, 3, 1}, {-1, -1, 1, 0}, {0, 1, 1, 0}, {5, 1, 0, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(wrappedIndex(c.index, c.step, c.count), c.expected) << c.index << " " << c.step << " " << c.count;
    }
}

TEST(ChoiceRules, CheckboxLookFollowsTheFirstMatchingState)
{
    const MovraThemeData t = MovraThemeData::movra(Brightness::light);
    const MovraColor& c = t.color;
    struct Case
    {
        CheckboxStates states;
        QRgb fill;
        // No value means that no border is drawn, which the comparison keeps apart from a border
        // of some width and colour.
        std::optional<BorderSide> border;
    };
    // The four flags stand for disabled, focused, selected and hovered. The first row sets all of
    // them and still expects the disabled look, so disabled outranks the rest. Focus decides the
    // border even when the box is selected, and a selected box that is hovered gets no border, so
    // the hover outline shows on an unselected box.
    const Case cases[] = {
        {{true, true, true, true}, c.disabled, BorderSide{1, c.border}},
        {{false, true, true, false}, c.primary, BorderSide{2, c.focus}},
        {{false, false, true, true}, c.primary, std::nullopt},
        {{false, false, false, true}, c.surface, BorderSide{1, c.primaryHovered}},
        {{false, false, false, false}, c.surface, BorderSide{1, controlOutline(c)}},
    };
    for (const Case& k : cases) {
        const CheckboxLook look = resolveCheckboxLook(k.states, t);
        EXPECT_EQ(look.fill, k.fill);
        EXPECT_EQ(look.border, k.border);
    }
    // The check mark is not in the table above. It is compared for a selected box alone, once
    // disabled and once enabled, because its colour depends on that too.
    EXPECT_EQ(resolveCheckboxLook({true, false, true, false}, t).checkMark, c.textPlaceholder);
    EXPECT_EQ(resolveCheckboxLook({false, false, true, false}, t).checkMark, c.white);
}

TEST_F(Choice, TappingACheckboxLabelTogglesItAndFocusesTheBox)
{
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    QList<bool> reported;
    auto* box = new MovraCheckbox(
        QStringLiteral("Accept"), false, [&reported](bool v) { reported.append(v); }, &window);
    // The empty callback is what makes this checkbox disabled; its value of true does not matter
    // for that.
    auto* disabled = new MovraCheckbox(QStringLiteral("Locked"), true, {}, &window);
    l->addWidget(box);
    l->addWidget(disabled);
    ASSERT_TRUE(showActive(window));
    // The click is sent to the checkbox itself at the centre of its label, not to the inner box,
    // so it shows that the label belongs to the clickable area.
    QTest::mouseClick(box, Qt::LeftButton, {}, box->labelText()->geometry().center());
    EXPECT_EQ(reported, QList<bool>{true});
    EXPECT_TRUE(box->box()->hasFocus());
    EXPECT_FALSE(box->states().focused); // no frame after a click (FocusFrames)
    QTest::keyClick(box->box(), Qt::Key_Space);
    EXPECT_EQ(reported, (QList<bool>{true, true})); // the page did not store the value: still false -> true
    // Focus was already on the box after the click. The key press is what brings the frame out.
    EXPECT_TRUE(box->states().focused);

    // With no callback there is nothing to record, so the refusal is read from the focus policy,
    // the label colour and the focus that does not arrive.
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_EQ(disabled->box()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(disabled->labelText()->def().textColor, TextColor::placeholder);
    EXPECT_FALSE(disabled->box()->hasFocus());
}

TEST_F(Choice, CheckboxGroupValidatesItsOptionsAndCallsOnlyWhileEnabled)
{
    // Pairs of option position and reported value, so that a call from the wrong option would
    // show.
    QList<std::pair<int, bool>> calls;
    MovraFormFieldOptions options;
    options.append({QStringLiteral("Terms"),
                    std::nullopt,
                    false,
                    OptionCallback([&calls](bool v) {
                        calls.append({0, v});
                    }),
                    {std::make_shared<RequiredValidator>()}});
    // This option has no validators, so it may stay unticked without holding up the form.
    options.append({QStringLiteral("News"),
                    std::nullopt,
                    false,
                    OptionCallback([&calls](bool v) {
                        calls.append({1, v});
                    }),
                    {}});
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    auto* group = new MovraCheckboxFormField(options, QStringLiteral("Consent"), true, &window);
    l->addWidget(group);
    ASSERT_TRUE(showActive(window));
    EXPECT_EQ(group->labelOptionalOrRequired(), QStringLiteral("Consent*"));
    // The unticked "Terms" holds false, not a null value, and RequiredValidator turns that down as
    // well.
    EXPECT_FALSE(validateForm(&window));
    EXPECT_EQ(group->displayedMessage(), QStringLiteral("Required"));

    QTest::mouseClick(group->checkboxes()[1], Qt::LeftButton);
    EXPECT_EQ(calls, (QList<std::pair<int, bool>>{{1, true}}));
    // A click is only reported, so the test plays the page: it changes its own list and hands it
    // back, and the boxes take their values from it. The earlier click on "News" was not stored,
    // yet the form now passes because "Terms" is true.
    options[0].value = true;
    group->setOptions(options);
    EXPECT_TRUE(group->checkboxes()[0]->value());
    EXPECT_TRUE(validateForm(&window));

    group->setGroupEnabled(false);
    QTest::mouseClick(group->checkboxes()[0], Qt::LeftButton);
    // The one call is the earlier one from "News". An enabled group would have added a report from
    // "Terms" here.
    EXPECT_EQ(calls.size(), 1);
}

// A page that stores what the radio group reports and rebuilds it.
struct RadioPage
{
    // Must stay ahead of the line edit below, whose initialiser already uses its address as
    // parent. The window owns the widgets placed in it and deletes them, so the raw pointers here
    // are not deleted by hand.
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    MovraRadioButtonFormField* group = nullptr;
    QLineEdit* after = nullptr;
    QVariantList reported;

    explicit RadioPage(QVariant value, MovraFormFieldOptions options = abc(), ValidatorList validators = {})
    {
        auto* l = new QVBoxLayout(&window);
        group = new MovraRadioButtonFormField(
            options,
            [this](const QVariant& v) {
                reported.append(v);
                // The group is reached through the page when the callback runs, by which time the
                // constructor has assigned it. Without this line the report would be recorded but
                // the selected button would not change.
                group->setValue(v);
            },
            QStringLiteral("Kind"), std::move(validators), std::move(value), &window);
        after = new QLineEdit(&window); // after the group in the focus chain
        l->addWidget(before);
        l->addWidget(group);
        l->addWidget(after);
    }
};

TEST_F(Choice, RadioGroupArrowKeysWrapAroundAndTabLeaves)
{
    // The application's own arrow-key handling (directional focus) must not take the keys.
    std::unique_ptr<ApplicationShortcuts> appKeys(ApplicationShortcuts::install(qApp));
    // Starts on the last option so that the very first key has to wrap.
    RadioPage page(QStringLiteral("c"));
    ASSERT_TRUE(showActive(page.window));
    page.before->setFocus();
    // Tab follows the order in which the widgets joined the window: the edit before, the group,
    // the edit after.
    QTest::keyClick(page.before, Qt::Key_Tab);
    ASSERT_TRUE(page.group->hasFocus());
    EXPECT_TRUE(page.group->field()->config().hasFocus);
    QTest::keyClick(page.group, Qt::Key_Down); // last -> first
    QTest::keyClick(page.group, Qt::Key_Right);
    QTest::keyClick(page.group, Qt::Key_Up);
    QTest::keyClick(page.group, Qt::Key_Left); // first -> last
    // From index 2, Down wraps to 0, Right goes to 1, Up returns to 0 and Left wraps to 2. Down
    // and Right are thus one direction, Up and Left the other. The bare literals become QString
    // variants and so compare equal to the option values.
    EXPECT_EQ(page.reported, (QVariantList{"a", "b", "a", "c"}));
    EXPECT_TRUE(page.group->buttons()[2]->isSelected());
    // The buttons are no stops of their own: Tab goes on past the group.
    QTest::keyClick(page.group, Qt::Key_Tab);
    EXPECT_TRUE(page.after->hasFocus());
    EXPECT_FALSE(page.group->field()->config().hasFocus);
}

TEST_F(Choice, RadioGroupWithoutAMatchingValueStartsBeforeTheFirstOption)
{
    {
        // No option has this value, so the group begins at index -1. A new page is built for each
        // key, since the first key leaves a choice behind from which the next would move.
        RadioPage page(QStringLiteral("none"));
        ASSERT_TRUE(showActive(page.window));
        page.group->setFocus();
        QTest::keyClick(page.group, Qt::Key_Down);
        EXPECT_EQ(page.reported, QVariantList{"a"});
    }
    {
        RadioPage page(QStringLiteral("none"));
        ASSERT_TRUE(showActive(page.window));
        page.group->setFocus();
        // From -1 a step back gives -2, which wraps in three options to index 1.
        QTest::keyClick(page.group, Qt::Key_Up);
        EXPECT_EQ(page.reported, QVariantList{"b"}); // the last but one
    }
    {
        // With a single option the same step back can only end at index 0, so Up picks it.
        MovraFormFieldOptions one{{QStringLiteral("Only"), std::nullopt, QStringLiteral("x"), {}, {}}};
        RadioPage page(QStringLiteral("none"), one);
        ASSERT_TRUE(showActive(page.window));
        page.group->setFocus();
        QTest::keyClick(page.group, Qt::Key_Up);
        EXPECT_EQ(page.reported, QVariantList{"x"});
    }
}

TEST_F(Choice, RadioGroupKeysMoveFromTheLastChoiceNotFromAValueSetOutside)
{
    RadioPage page(QStringLiteral("a"));
    ASSERT_TRUE(showActive(page.window));
    // This value comes from the page without a key or a tap, so the group's own record of the last
    // choice stays at index 0. Down then goes from 0 to 1 and reports "b"; counted from "c" it
    // would have wrapped to "a".
    page.group->setValue(QStringLiteral("c"));
    page.group->setFocus();
    QTest::keyClick(page.group, Qt::Key_Down);
    EXPECT_EQ(page.reported, QVariantList{"b"});
}

TEST_F(Choice, RadioTapsSelectOnceAndFocusTheGroupAndLeavingValidates)
{
    // The null value leaves nothing selected, so the required rule can only be met by the tap that
    // follows.
    RadioPage page(QVariant(), abc(), {std::make_shared<RequiredValidator>()});
    ASSERT_TRUE(showActive(page.window));
    QTest::mouseClick(page.group->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(page.reported, QVariantList{"b"});
    EXPECT_TRUE(page.group->hasFocus());
    QTest::mouseClick(page.group->buttons()[1], Qt::LeftButton); // already selected: nothing
    EXPECT_EQ(page.reported.size(), 1);
    // Nobody calls validateForm here; losing the focus is what starts the validation. It succeeds
    // because the page stored "b" when it was reported.
    page.after->setFocus();
    settle();
    ASSERT_TRUE(page.group->field()->lastResult().has_value());
    EXPECT_EQ(page.group->field()->lastResult()->state, ValidationState::success);
}

TEST_F(Choice, AssistiveTechnologyHearsRolesAndCheckedStates)
{
    RadioPage page(QStringLiteral("b"));
    // A callback that does nothing is enough to keep the checkbox enabled, unlike an empty one.
    auto* box = new MovraCheckbox(
        QStringLiteral("Accept"), true, [](bool) {}, &page.window);
    page.window.layout()->addWidget(box);
    ASSERT_TRUE(showActive(page.window));
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(page.group->buttons()[1]);
    // A widget without an accessible interface gives null, so the test has to stop here before
    // using the pointer.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->role(), QAccessible::RadioButton);
    EXPECT_TRUE(b->state().checked);
    // The name read out is the label "B", not the value "b" that the page stores.
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("B"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(page.group->buttons()[0])->state().checked);
    // The inner box carries the role and the state, not the checkbox around it, so the label text
    // has to be passed on to it as its name.
    QAccessibleInterface* c = QAccessible::queryAccessibleInterface(box->box());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->role(), QAccessible::CheckBox);
    EXPECT_TRUE(c->state().checked);
    EXPECT_EQ(c->text(QAccessible::Name), QStringLiteral("Accept"));
}

TEST_F(Choice, DisabledRadioGroupIsNoStopAndIgnoresTaps)
{
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    // The empty second argument is the callback, and leaving it out disables the group. The value
    // "a" is still shown as selected.
    auto* group = new MovraRadioButtonFormField(abc(), {}, QStringLiteral("Kind"), {}, QStringLiteral("a"), &window);
    l->addWidget(group);
    ASSERT_TRUE(showActive(window));
    EXPECT_EQ(group->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(group->buttons()[2], Qt::LeftButton);
    EXPECT_TRUE(group->buttons()[0]->isSelected());
    EXPECT_FALSE(group->field()->isFieldEnabled());
}

// Does for the segmented control what RadioPage does for the radio group: it records each report
// and stores it back into the control.
struct SegmentPage
{
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    MovraSegmentedControlFormField* control = nullptr;
    QLineEdit* after = nullptr;
    QVariantList reported;

    explicit SegmentPage(QVariant value)
    {
        auto* l = new QVBoxLayout(&window);
        control = new MovraSegmentedControlFormField(abc(), std::move(value), [this](const QVariant& v) {
            reported.append(v);
            control->setValue(v);
        });
        l->addWidget(before);
        // The control was made without a parent. Adding it to the layout makes it a child of the
        // window and enters it in the focus chain, so this has to happen before the next line edit
        // is created.
        l->addWidget(control);
        after = new QLineEdit(&window); // after the control in the focus chain
        l->addWidget(after);
    }
};

TEST_F(Choice, SegmentedControlArrowsWrapAndTabLeaves)
{
    SegmentPage page(QStringLiteral("c"));
    ASSERT_TRUE(showActive(page.window));
    page.before->setFocus();
    QTest::keyClick(page.before, Qt::Key_Tab);
    ASSERT_TRUE(page.control->hasFocus());
    EXPECT_TRUE(page.control->controlHasFocus());
    QTest::keyClick(page.control, Qt::Key_Right); // last -> first
    QTest::keyClick(page.control, Qt::Key_Left);  // first -> last
    QTest::keyClick(page.control, Qt::Key_Up);
    QTest::keyClick(page.control, Qt::Key_Down);
    // From index 2, Right wraps to 0, Left wraps back to 2, Up goes to 1 and Down returns to 2. Up
    // and Down do the same as Left and Right although the segments lie side by side.
    EXPECT_EQ(page.reported, (QVariantList{"a", "c", "b", "c"}));
    EXPECT_EQ(page.control->selectedIndex(), 2);
    QTest::keyClick(page.control, Qt::Key_Tab);
    EXPECT_TRUE(page.after->hasFocus());
}

TEST_F(Choice, SegmentedControlFollowsThePagesValueAndTaps)
{
    SegmentPage page(QStringLiteral("unknown"));
    ASSERT_TRUE(showActive(page.window));
    // Unlike the radio group, this control falls back to its first option when the value matches
    // none, and value() then gives that option's value.
    EXPECT_EQ(page.control->activeIndex(), 0);
    EXPECT_EQ(page.control->value(), QVariant(QStringLiteral("a")));
    page.control->setValue(QStringLiteral("b"));
    EXPECT_EQ(page.control->activeIndex(), 1);
    // Segments are areas of one widget, so the click goes to the control at a point inside the
    // third area.
    QTest::mouseClick(page.control, Qt::LeftButton, {}, page.control->segmentRect(2).center());
    // The list holds the tap alone: neither the fallback to "a" nor the setValue call with "b" was
    // reported.
    EXPECT_EQ(page.reported, QVariantList{"c"});
    EXPECT_TRUE(page.control->hasFocus());

    // Taking the callback away disables the control while it is in use. The click and the key
    // below are still sent to it directly, so the unchanged count shows that it ignores them.
    page.control->setOnChanged({});
    EXPECT_EQ(page.control->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(page.control, Qt::LeftButton, {}, page.control->segmentRect(0).center());
    QTest::keyClick(page.control, Qt::Key_Right);
    EXPECT_EQ(page.reported.size(), 1);
}

// At its natural width every label stands whole, whichever segment is active (drawn in the wider
// active style): a label measured a fraction of a pixel short used to lose its last letters.
TEST_F(Choice, SegmentedControlAtItsNaturalWidthShowsEveryLabelWhole)
{
    const QList<QStringList> labelSets{{QStringLiteral("Persoon"), QStringLiteral("Bedrijf")},
                                       {QStringLiteral("Person"), QStringLiteral("Company")},
                                       {QStringLiteral("Personne"), QStringLiteral("Entreprise")},
                                       {QStringLiteral("Individueel dier"), QStringLiteral("Dierpopulatie")}};
    for (const QStringList& labels : labelSets) {
        MovraFormFieldOptions options;
        for (int i = 0; i < labels.size(); ++i) {
            // The value is the position itself, which lets the loop below activate a segment by
            // its number.
            options.append({labels[i], std::nullopt, i, {}, {}});
        }
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* control = new MovraSegmentedControlFormField(options, 0, [](const QVariant&) {});
        // The alignment keeps the control at its preferred width. Without it the layout would
        // stretch the control to the window, and a label measured too short could go unnoticed.
        layout->addWidget(control, 0, Qt::AlignLeft);
        ASSERT_TRUE(showActive(window));
        for (int active = 0; active < labels.size(); ++active) {
            control->setValue(active);
            for (int i = 0; i < labels.size(); ++i) {
                // A shortened label would differ from the full text. Each label is checked with
                // each segment active, because the active style is wider and changes the room a
                // label needs.
                EXPECT_EQ(control->shownLabel(i).toStdString(), labels[i].toStdString())
                    << labels.join(u'/').toStdString() << " active " << active;
            }
        }
    }
}

} // namespace
