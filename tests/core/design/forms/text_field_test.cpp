/*
 * Drives text fields with key, mouse and focus events, checks what they show and report, and ends
 * with the arithmetic of the underline border. Most tests build a TextPage, which closes the loop:
 * the field reports a text, the page records and stores it, then hands it back through
 * setTextValue. Tests that depend on focus first show the window and wait until it is active. They
 * call settle() after moving the focus, because the work done on leaving a field may be deferred.
 */
#include "core/design/buttons/movra_button.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/text_fields/movra_underline_input_border.h"
#include "core/design/validation/validators.h"
#include "tests/core/design/forms/forms_test_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace movra;

namespace {

// A page that owns one text value: it stores what the field reports and rebuilds the field.
struct TextPage
{
    // Declared first because the initialisers of layout and other take its address. As their Qt
    // parent it also deletes them, and the field, when the page goes.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    // Null until add() or a test that builds its own field sets it; edit() and the callback
    // dereference it unchecked.
    MovraTextFormField* field = nullptr;
    QLineEdit* other = new QLineEdit(&window);
    // Empty means the field starts without a value. To start with one, set this before add().
    std::optional<QString> value;
    // One entry per report, so its size tells how often the field reported and not only what.
    QStringList reported;

    // Overwrites the value and onChanged of the config it is given, so a test sets page.value
    // instead of config.value. The callback keeps a pointer to this page, which therefore must not
    // be copied or moved afterwards.
    void add(MovraTextFormFieldConfig config)
    {
        config.value = value;
        // Reads field only when it runs, which is why it can be set up before the field exists.
        config.onChanged = [this](const QString& text) {
            reported.append(text);
            value = text;
            field->setTextValue(value);
        };
        field = new MovraTextFormField(std::move(config), &window);
        layout->addWidget(field);
        layout->addWidget(other);
    }
    // For one-line fields; the multi-line tests go through plainTextEdit() instead.
    QLineEdit* edit() const { return field->textField()->lineEdit(); }
};

class TextFields : public EnglishCatalogue
{
};

// Turns typed digits into a full date, such as "010224" into "01.02.2024"; a text that is no date,
// such as "soon", comes through unchanged.
MovraDisplayFormatter dottedDate()
{
    return dateDisplayFormatter(DateTimeFormat(u"dd.MM.yyyy"));
}

TEST_F(TextFields, TypingKeepsTheRawTextAndLeavingReportsTheTidyFormOnce)
{
    TextPage page;
    MovraTextFormFieldConfig c;
    c.label = QStringLiteral("Birth date");
    c.displayFormatter = dottedDate();
    page.add(c);
    ASSERT_TRUE(showActive(page.window));
    page.edit()->setFocus();
    QTest::keyClicks(page.edit(), QStringLiteral("010224"));
    EXPECT_EQ(page.edit()->text(), QStringLiteral("010224"));
    EXPECT_EQ(page.reported.last(), QStringLiteral("010224"));
    // Six keys make six reports. The page answers each one with setTextValue, so this count also
    // shows that a value passed in is not reported back.
    EXPECT_EQ(page.reported.size(), 6);

    // Emptied so that the list below holds only what leaving the field reports.
    page.reported.clear();
    QTest::keyClick(page.edit(), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(page.other->hasFocus());
    EXPECT_EQ(page.reported, QStringList{QStringLiteral("01.02.2024")});
    EXPECT_EQ(page.edit()->text(), QStringLiteral("01.02.2024"));

    // Back in and out again without an edit: nothing new to report.
    page.edit()->setFocus();
    page.other->setFocus();
    settle();
    // Still the one report from the first time the field was left, since the list was not cleared
    // in between.
    EXPECT_EQ(page.reported.size(), 1);
}

TEST_F(TextFields, LeavingTrimsBlanksAndTextThatIsNoDateStaysAsTyped)
{
    TextPage page;
    MovraTextFormFieldConfig c;
    c.displayFormatter = dottedDate();
    page.add(c);
    ASSERT_TRUE(showActive(page.window));
    page.edit()->setFocus();
    QTest::keyClicks(page.edit(), QStringLiteral("  soon "));
    // Drops the reports made while typing, which still carried the blanks.
    page.reported.clear();
    page.other->setFocus();
    settle();
    EXPECT_EQ(page.reported, QStringList{QStringLiteral("soon")});
    EXPECT_EQ(page.edit()->text(), QStringLiteral("soon"));
}

TEST_F(TextFields, ThePagesValueKeepsTheCaretWhereTheUserHadIt)
{
    TextPage page;
    page.add({});
    ASSERT_TRUE(showActive(page.window));
    page.edit()->setFocus();
    QTest::keyClicks(page.edit(), QStringLiteral("abc"));
    // Caret at the end stays at the end of a longer text.
    page.field->setTextValue(QStringLiteral("abcdef"));
    // The caret stood at 3, the end of "abc", and follows the end to 6.
    EXPECT_EQ(page.edit()->cursorPosition(), 6);
    // A caret inside keeps its position, clamped to the new text.
    page.edit()->setCursorPosition(2);
    page.field->setTextValue(QStringLiteral("xyzxyz"));
    EXPECT_EQ(page.edit()->cursorPosition(), 2);
    // Position 5 of 6 is still inside the text, so this exercises the clamping to 3 and not the
    // rule for a caret at the end.
    page.edit()->setCursorPosition(5);
    page.field->setTextValue(QStringLiteral("xyz"));
    EXPECT_EQ(page.edit()->cursorPosition(), 3);
    // A whole selection selects the whole new text.
    page.edit()->selectAll();
    page.field->setTextValue(QStringLiteral("replaced"));
    EXPECT_EQ(page.edit()->selectedText(), QStringLiteral("replaced"));
}

// A narrow field given a long value while nobody edits it (a chosen time zone) shows where the
// value begins, whether the value came with the field or later; editing then starts at the end.
TEST_F(TextFields, ALongValueFromThePageShowsItsBeginningUntilTheFieldIsEdited)
{
    const QString zone = QStringLiteral("(UTC-02:00) Moyen-Atlantique - Ancien, un nom bien plus long que le champ");
    // The two rounds differ only in when the value arrives: through the config in add(), or
    // through setTextValue once the window is up and the focus is elsewhere.
    for (const bool givenAtStart : {true, false}) {
        TextPage page;
        if (givenAtStart) {
            page.value = zone;
        }
        page.add({});
        page.field->setFixedWidth(160);
        ASSERT_TRUE(showActive(page.window));
        // Puts the focus outside the field whatever the window chose on activation, as the
        // beginning is shown only while nobody edits.
        page.other->setFocus();
        settle();
        if (!givenAtStart) {
            page.field->setTextValue(zone);
        }
        ASSERT_EQ(page.edit()->text(), zone);
        EXPECT_EQ(page.edit()->cursorPosition(), 0) << givenAtStart;

        // A QLineEdit selects its whole text when entered with Tab. This focus reason does not, so
        // the caret position can be checked with no selection in the way.
        page.edit()->setFocus(Qt::OtherFocusReason);
        settle();
        EXPECT_EQ(page.edit()->cursorPosition(), zone.size()) << givenAtStart;
        EXPECT_FALSE(page.edit()->hasSelectedText());
    }
}

// While nobody edits it, a value longer than the field ends in an ellipsis with the whole value
// as the tooltip; editing shows the text itself, and a value that fits has neither.
TEST_F(TextFields, ALongValueEndsInAnEllipsisWithTheWholeValueAsTooltipWhileNotEdited)
{
    const QString zone = QStringLiteral("(UTC-02:00) Moyen-Atlantique - Ancien");
    TextPage page;
    page.value = zone;
    page.add({});
    page.field->setFixedWidth(160);
    ASSERT_TRUE(showActive(page.window));
    page.other->setFocus();
    settle();
    MovraTextField* field = page.field->textField();
    EXPECT_TRUE(field->isValueElided());
    EXPECT_EQ(page.edit()->toolTip(), zone);

    page.edit()->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_FALSE(field->isValueElided()) << "edited: the text as it is";
    EXPECT_TRUE(page.edit()->toolTip().isEmpty());

    page.other->setFocus();
    settle();
    EXPECT_TRUE(field->isValueElided());
    EXPECT_EQ(page.edit()->toolTip(), zone);

    // Only the width changes here, with the focus still elsewhere, so the ellipsis has to be
    // worked out again on a resize as well as on a focus change.
    page.field->setFixedWidth(600);
    settle();
    EXPECT_FALSE(field->isValueElided()) << "room for the whole value";
    EXPECT_TRUE(page.edit()->toolTip().isEmpty());

    // Back to the narrow width, so that it is the short value and not the room that removes the
    // ellipsis.
    page.field->setFixedWidth(160);
    page.field->setTextValue(QStringLiteral("UTC"));
    settle();
    EXPECT_FALSE(field->isValueElided());
    EXPECT_TRUE(page.edit()->toolTip().isEmpty());
}

// Formatting pads "2.5" to "2.500" when the focus leaves. The caret was at 3, the end of the typed
// text, and must move to 5 with the new end.
TEST_F(TextFields, FocusOutFormattingKeepsTheCaretAtTheEnd)
{
    TextPage page;
    MovraTextFormFieldConfig c;
    c.displayFormatter = weightDisplayFormatter(QStringLiteral("."));
    page.add(c);
    ASSERT_TRUE(showActive(page.window));
    page.edit()->setFocus();
    QTest::keyClicks(page.edit(), QStringLiteral("2.5"));
    page.other->setFocus();
    settle();
    EXPECT_EQ(page.edit()->text(), QStringLiteral("2.500"));
    EXPECT_EQ(page.edit()->cursorPosition(), 5);
}

// The same kind of call gives two results: without focus "010224" appears as "01.02.2024", while
// with focus "020324" stays raw, so that the text is not reshaped under the user's hands.
TEST_F(TextFields, AValueSetWhileFocusedIsShownUnformatted)
{
    TextPage page;
    MovraTextFormFieldConfig c;
    c.displayFormatter = dottedDate();
    page.add(c);
    ASSERT_TRUE(showActive(page.window));
    page.field->setTextValue(QStringLiteral("010224"));
    EXPECT_EQ(page.edit()->text(), QStringLiteral("01.02.2024"));
    page.edit()->setFocus();
    page.field->setTextValue(QStringLiteral("020324"));
    EXPECT_EQ(page.edit()->text(), QStringLiteral("020324"));
}

TEST_F(TextFields, WeightFieldShowsKgAndAdmitsAtMostThreeDecimals)
{
    TextPage page;
    page.window.setLayout(page.layout);
    QLocale::setDefault(QLocale(QLocale::English));
    // The factory takes its callback directly instead of a config, so add() cannot be used and the
    // test wires the field, the callback and the layout itself. This callback leaves page.value
    // alone.
    page.field = MovraTextFormField::weight(
        std::nullopt, QStringLiteral("Weight"),
        [&page](const QString& t) {
            page.reported.append(t);
            page.field->setTextValue(t);
        },
        weightDisplayFormatter(QStringLiteral(".")), std::nullopt, &page.window);
    page.layout->addWidget(page.field);
    page.layout->addWidget(page.other);
    ASSERT_TRUE(showActive(page.window));
    auto* unit = page.field->findChild<MovraText*>(QStringLiteral("movraTextFieldUnit"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), QStringLiteral("kg"));
    page.edit()->setFocus();
    // Eleven keys, of which "12.345" gets in. The 6 and 7 would be a fourth decimal, the second
    // point and the 8 after it are refused, and x is no part of a number. That leaves the six
    // reports counted below.
    QTest::keyClicks(page.edit(), QStringLiteral("12.34567.8x"));
    EXPECT_EQ(page.edit()->text(), QStringLiteral("12.345"));
    EXPECT_EQ(page.reported.last(), QStringLiteral("12.345"));
    // Rejected keys report nothing.
    EXPECT_EQ(page.reported.size(), 6);
}

// A pasted line break never stays in a one-line field, so it is never stored or sent.
TEST_F(TextFields, AOneLineFieldKeepsNoPastedLineBreak)
{
    // Breaks at either end vanish, while one between words becomes a single blank even when it is
    // the pair \r\n. The last case is the Unicode paragraph separator, which is why the texts are
    // read as UTF-8.
    const struct
    {
        const char* pasted;
        const char* kept;
    } cases[] = {
        {"192.168.0.1\n", "192.168.0.1"},         {"\r\n7:05", "7:05"},
        {"max@example.de\r\n", "max@example.de"}, {"Max\r\nMuster", "Max Muster"},
        {"0123456789\u2029", "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        TextPage page;
        MovraTextFormFieldConfig config;
        config.label = QStringLiteral("Address");
        page.add(config);
        // Puts the whole text in at once, as a paste does, where key clicks would bring it letter
        // by letter.
        page.edit()->insert(QString::fromUtf8(c.pasted));
        EXPECT_EQ(page.edit()->text(), QString::fromUtf8(c.kept));
        ASSERT_FALSE(page.reported.isEmpty());
        EXPECT_EQ(page.reported.last(), QString::fromUtf8(c.kept));
        // The stored value is checked too, since it is what a page would go on to use.
        EXPECT_EQ(page.value, std::optional<QString>(QString::fromUtf8(c.kept)));
    }

    // A multi-line field keeps its lines.
    TextPage notes;
    MovraTextFormFieldConfig multi;
    multi.maxLines = 3;
    notes.add(multi);
    notes.field->textField()->plainTextEdit()->insertPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(notes.reported.last(), QStringLiteral("a\nb"));
}

TEST_F(TextFields, AWeightFieldTakesATypedPointAsTheDecimalComma)
{
    // A default-constructed QLocale is a copy of the current default, kept here to be put back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    TextPage page;
    page.window.setLayout(page.layout);
    page.field = MovraTextFormField::weight(
        std::nullopt, QStringLiteral("Gewicht"), [&page](const QString& t) { page.reported.append(t); },
        weightDisplayFormatter(QStringLiteral(",")), std::nullopt, &page.window);
    // Restored before any key is typed, so whatever the field takes from the default locale it
    // must take while it is built. The tests that follow also find the locale as it was.
    QLocale::setDefault(saved);
    page.layout->addWidget(page.field);
    // The point is replaced as it is typed, not when the field is left: the text and the last
    // report already hold the comma.
    QTest::keyClicks(page.edit(), QStringLiteral("12.5"));
    EXPECT_EQ(page.edit()->text(), QStringLiteral("12,5"));
    EXPECT_EQ(page.reported.last(), QStringLiteral("12,5"));
}

// A field's button is a Tab stop of its own: the keyboard reaches a clear button.
TEST_F(TextFields, ActionsAreTabStopsAndDoNothingWhileDisabled)
{
    int pressed = 0;
    TextPage page;
    MovraTextFormFieldConfig c;
    c.label = QStringLiteral("Name");
    c.action = MovraTextFieldAction(glyphs::edit, ActionCallback([&pressed] { ++pressed; }), QStringLiteral("Edit"));
    page.add(c);
    ASSERT_TRUE(showActive(page.window));
    MovraButton* action = page.field->textField()->actionButton();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);

    // Locks the input and its button together; the count below stays at the 1 from the first
    // click.
    page.field->setEnabledField(false);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(page.edit()->isEnabled());
}

// The star depends on the kind of validator, not on there being one: required() adds it, while a
// mail check or no validator leaves the label plain.
TEST_F(TextFields, RequiredLabelsEndWithAStar)
{
    MovraTextFieldConfig c;
    c.label = QStringLiteral("Name");
    c.validator = MovraFormValidator::required();
    EXPECT_EQ(MovraTextField(c).labelOptionalOrRequired(), QStringLiteral("Name*"));
    c.validator = MovraFormValidator::mail(QStringLiteral("m"));
    EXPECT_EQ(MovraTextField(c).labelOptionalOrRequired(), QStringLiteral("Name"));
    c.validator.reset();
    EXPECT_EQ(MovraTextField(c).labelOptionalOrRequired(), QStringLiteral("Name"));
}

// The text has two lines in every case, so the 6, 4 and 3 visible lines come from the display size
// alone. Tab must move the focus on, as a plain text edit would otherwise insert a tab character.
TEST_F(TextFields, MultilineLinesFollowTheDisplaySize)
{
    const std::pair<DisplaySize, int> cases[] = {
        {DisplaySize::small, 6}, {DisplaySize::medium, 4}, {DisplaySize::large, 3}};
    for (const auto& [size, lines] : cases) {
        std::unique_ptr<MovraTextFormField> f(
            MovraTextFormField::multiline(size, QStringLiteral("a\nb"), QStringLiteral("Notes"), {}));
        ASSERT_NE(f->textField()->plainTextEdit(), nullptr);
        EXPECT_EQ(f->textField()->visibleLines(), lines);
        EXPECT_TRUE(f->textField()->plainTextEdit()->tabChangesFocus());
    }
}

TEST_F(TextFields, WithoutAMaximumTheInputGrowsWithItsText)
{
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    MovraTextFieldConfig c;
    c.label = QStringLiteral("Notes");
    c.maxLines = std::nullopt;
    auto* field = new MovraTextField(c, &window);
    l->addWidget(field);
    ASSERT_TRUE(showActive(window));
    // Taken after the window is up, when the layout has given the field its real height, and
    // before any text is typed.
    const int oneLine = field->height();
    field->plainTextEdit()->setFocus();
    QTest::keyClicks(field->plainTextEdit(), QStringLiteral("first"));
    QTest::keyClick(field->plainTextEdit(), Qt::Key_Return);
    QTest::keyClicks(field->plainTextEdit(), QStringLiteral("second"));
    QTest::keyClick(field->plainTextEdit(), Qt::Key_Return);
    QTest::keyClicks(field->plainTextEdit(), QStringLiteral("third"));
    // Lets the layout apply the new size before the height is read.
    settle();
    EXPECT_EQ(field->visibleLines(), 3);
    EXPECT_GT(field->height(), oneLine);
}

TEST_F(TextFields, SearchBarSwapsTheSearchGlyphForTheClearButton)
{
    int cleared = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    MovraSearchBar* bar = nullptr;
    // The callback captures the pointer by reference because bar gets its value only after the
    // constructor returns. It plays the page, handing each typed text back to the bar.
    bar = new MovraSearchBar(
        QStringLiteral("Search"), std::nullopt, std::nullopt, [&cleared] { ++cleared; },
        [&bar](const QString& t) { bar->setSearchText(t); }, &window);
    layout->addWidget(bar);
    ASSERT_TRUE(showActive(window));
    MovraTextField* field = bar->field()->textField();
    EXPECT_EQ(field->config().action->iconData(), glyphs::search);
    // With nothing typed the button only carries the search glyph, so a click must not call the
    // clear callback.
    QTest::mouseClick(field->actionButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 0);

    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("m"));
    EXPECT_EQ(field->config().action->iconData(), glyphs::clear);
    EXPECT_EQ(field->config().action->tooltip(), QStringLiteral("Delete search term"));
    // The swap happens in the middle of typing and must not take the focus from the input, or the
    // next letter would be lost.
    EXPECT_TRUE(field->lineEdit()->hasFocus());
    // The button is asked for again instead of being kept from before, so the test holds whether
    // or not the swap made a new one.
    QTest::mouseClick(field->actionButton(), Qt::LeftButton);
    EXPECT_EQ(cleared, 1);
}

} // namespace

namespace {

TEST(InputBorder, CopiesScalingAndClampedCorners)
{
    MovraUnderlineInputBorder b;
    b.side = {1, qRgb(1, 2, 3)};
    b.radius = CornerRadii::all(10);
    b.stateColor = qRgb(200, 0, 0);
    // Corners never exceed half the height of a flat box.
    EXPECT_EQ(b.clampedRadius(QRectF(0, 0, 100, 6)), CornerRadii::all(3));
    // Half of 48 is 24, more than the 10 asked for, so the corners stay as set; in the flat box
    // above, half of 6 cut them to 3.
    EXPECT_EQ(b.clampedRadius(QRectF(0, 0, 100, 48)), CornerRadii::all(10));
    // A copy with a new side keeps corners and state colour; scaling drops both.
    const auto copy = b.copyWith({2, qRgb(9, 9, 9)});
    EXPECT_EQ(copy.radius, b.radius);
    EXPECT_EQ(copy.stateColor, b.stateColor);
    const auto scaled = b.scale(2);
    EXPECT_EQ(scaled.side.width, 2);
    // Neither the 10 of b nor its double: scaling multiplies the side width, 1 to 2, but does not
    // carry the corners over.
    EXPECT_EQ(scaled.radius, CornerRadii::all(4));
    EXPECT_FALSE(scaled.stateColor.has_value());
    // Halfway between the widths 1 and 2.
    EXPECT_EQ(MovraUnderlineInputBorder::lerp(b, copy, 0.5).side.width, 1.5);
    // The corners and state colour were just found equal, so the inequality rests on the side.
    EXPECT_NE(b, copy);
}

} // namespace
