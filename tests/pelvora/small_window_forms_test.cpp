// The running application against the seeded backend in a small window, for the forms, the case
// page, the device manager and the settings: below 768 wide a form puts every field on a line of
// its own and a wider window brings the fields side by side again; lists open over the whole
// window; the summaries above a page open their details in a dialog. One test case per behaviour,
// so the test runner spreads them.
#include "tests/pelvora/screen_routes.h"
#include "tests/support/combo_box_rows.h"

#include "core/components/features/device_management/box_sidebar.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/grid/grid.h"
#include "core/design/page_layouts/movra_nested_scroll_view.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

// Width first, then height. 480 and 700 lie below the 768 where a form goes to one field a line,
// 1000 lies between that and the large layout, and 1600 is large. Moving one of these widths over
// such a border changes what the tests below expect of it.
const QSize kSmallest{480, 800};
const QSize kHalfScreen{700, 900};
const QSize kMedium{1000, 800};
const QSize kLarge{1600, 900};

// Collects the visible descendants of `scope`; `scope` itself is not among them and must not be
// null. isVisible() also holds for a widget that is scrolled out of view, so a hit here says that
// the widget is shown, not that it can be clicked. clickOnScreen() waits for the latter.
template<class T = QWidget>
QList<T*> allShownIn(QWidget* scope)
{
    QList<T*> found;
    for (T* w : scope->template findChildren<T*>()) {
        if (w->isVisible()) {
            found.append(w);
        }
    }
    return found;
}

// The text a widget shows, whatever its kind. MovraButton is asked before the general
// QAbstractButton, so that shownLabel() decides for it. A widget of another kind gives an empty
// string, which callers can't tell from a label without text.
QString textOf(const QWidget* widget)
{
    if (const auto* text = qobject_cast<const movra::MovraText*>(widget)) {
        return text->text();
    }
    if (const auto* text = qobject_cast<const movra::MovraTextWithTrailing*>(widget)) {
        return text->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const movra::MovraButton*>(widget)) {
        return button->shownLabel();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// Looks at the descendants of `scope` and not at `scope` itself. `text` should not be empty:
// widgets without a text give an empty string too, and would match in both modes.
bool showsText(QWidget* scope, const QString& text, bool exact = true)
{
    const auto shown = allShownIn(scope);
    return std::any_of(shown.cbegin(), shown.cend(),
                       [&](QWidget* w) { return exact ? textOf(w) == text : textOf(w).contains(text); });
}

// The texts under `scope` that hold at most `lines` lines however narrow they are made.
::testing::AssertionResult textsKeepTo(QWidget* scope, int lines)
{
    // Counted so that a scope in which nothing was measured fails instead of passing without a
    // check.
    int texts = 0;
    for (QWidget* text : allShownIn(scope)) {
        if (!qobject_cast<movra::MovraText*>(text) && !qobject_cast<movra::MovraTextWithTrailing*>(text)) {
            continue;
        }
        // A MovraTextWithTrailing is measured as a whole, so the text directly inside it is passed
        // over and not measured a second time.
        if (textOf(text).isEmpty() ||
            (text->parentWidget() && text->parentWidget()->inherits("movra::MovraTextWithTrailing"))) {
            continue;
        }
        ++texts;
        // At 4000 px the text is taken to fit on one line, which gives the height of a line; at 40
        // px it wraps as far as it will. With a line of 20 px and `lines` 2, a height of 40 at the
        // narrow width passes and 60 fails. A text limited to a number of lines stops growing
        // there, and this is what the comparison detects.
        const int line = text->heightForWidth(4000);
        if (text->heightForWidth(40) > line * lines) {
            return ::testing::AssertionFailure() << "\"" << textOf(text).toStdString() << "\" takes "
                                                 << text->heightForWidth(40) << " px at 40 wide, one line is " << line;
        }
    }
    if (texts == 0) {
        return ::testing::AssertionFailure() << "no texts";
    }
    return ::testing::AssertionSuccess();
}

// The grid cell a form field stands in.
movra::GridItem* cellOf(QWidget* field)
{
    // The walk starts at the field itself, so a grid cell handed in is its own result. The tests
    // that collect cells instead of fields rely on this when they call standOneALine() and
    // shareALine(). With nested grids the innermost cell wins.
    for (QWidget* up = field; up != nullptr; up = up->parentWidget()) {
        if (auto* cell = qobject_cast<movra::GridItem*>(up)) {
            return cell;
        }
    }
    return nullptr;
}

// `scope` has to be `widget` or one of its ancestors, as mapTo() demands. Tops can be compared
// only when they were taken in the same scope.
int topIn(QWidget* widget, QWidget* scope)
{
    return widget->mapTo(scope, QPoint(0, 0)).y();
}

// A cell as wide as the line of its grid.
::testing::AssertionResult takesTheWholeLine(QWidget* field)
{
    movra::GridItem* cell = cellOf(field);
    if (cell == nullptr || cell->parentWidget() == nullptr) {
        return ::testing::AssertionFailure() << field->objectName().toStdString() << " stands in no grid cell";
    }
    // The cell's parent widget stands for the line. One pixel is left for rounding: on a line of
    // 480 a cell of 479 passes and one of 478 fails.
    const int line = cell->parentWidget()->width();
    if (cell->width() >= line - 1) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << field->objectName().toStdString() << " is " << cell->width()
                                         << " wide on a line of " << line;
}

// The line a field stands on: its grid cell, or the column it stands in.
QWidget* lineOf(QWidget* field)
{
    // A choice field need not stand in a grid, so its parent serves as the line when no cell is
    // found. The result is null for a field without either, which choiceWidth() reports.
    if (movra::GridItem* cell = cellOf(field)) {
        return cell;
    }
    return field->parentWidget();
}

// A choice field across its whole line (below 768), or at most `width` wide at the line's start.
::testing::AssertionResult choiceWidth(QWidget* field, std::optional<int> width)
{
    // Callers pass the result of shown() straight in while they poll, so a field that is not there
    // yet counts as a failed check and the polling goes on.
    if (field == nullptr) {
        return ::testing::AssertionFailure() << "the field is not shown";
    }
    QWidget* line = lineOf(field);
    if (line == nullptr) {
        return ::testing::AssertionFailure() << field->objectName().toStdString() << " stands nowhere";
    }
    // The field itself is measured and not its cell, because a narrow field may stand in a wide
    // cell. With a limit of 300 and contents that start at x 0, a field 280 wide at 0 fits, while
    // the same field at 10 does not. Without a limit the field must fill the contents of the line,
    // less one pixel, and its start is not looked at.
    const int start = field->mapTo(line, QPoint(0, 0)).x();
    const bool fits = width ? field->width() <= *width && start == line->contentsRect().left()
                            : field->width() >= line->contentsRect().width() - 1;
    if (fits) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << field->objectName().toStdString() << " is " << field->width() << " wide at "
                                         << start << " on a line of " << line->contentsRect().width();
}

// The fields stand on one line, left to right.
::testing::AssertionResult shareALine(const QList<QWidget*>& fields, QWidget* scope)
{
    // Compares each cell with the one before it, so the list must be in the order from left to
    // right. A list of none or one passes, which is why callers first wait until their fields are
    // there.
    for (int i = 1; i < fields.size(); ++i) {
        QWidget* left = cellOf(fields[i - 1]);
        QWidget* right = cellOf(fields[i]);
        if (left == nullptr || right == nullptr) {
            return ::testing::AssertionFailure() << "a field outside the grid";
        }
        // The x just past the left cell. A cell at 0 that is 240 wide ends at 240, so its
        // neighbour may start at 240 but not at 239. The tops have to be equal to the pixel.
        const int leftEnd = left->mapTo(scope, QPoint(left->width(), 0)).x();
        if (topIn(left, scope) != topIn(right, scope) || right->mapTo(scope, QPoint(0, 0)).x() < leftEnd) {
            return ::testing::AssertionFailure() << fields[i]->objectName().toStdString() << " does not stand right of "
                                                 << fields[i - 1]->objectName().toStdString() << " (tops "
                                                 << topIn(left, scope) << " and " << topIn(right, scope) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Each field below the one before it, each across the whole line.
::testing::AssertionResult standOneALine(const QList<QWidget*>& fields, QWidget* scope)
{
    // An empty list passes, so the fields have to be waited for before this check means anything.
    for (int i = 0; i < fields.size(); ++i) {
        // This comes before the comparison of tops because it also proves that the field has a
        // cell. The code below uses cellOf() without a null check for this field and for the one
        // before it, which went through here a round earlier.
        if (auto whole = takesTheWholeLine(fields[i]); !whole) {
            return whole;
        }
        if (i > 0) {
            QWidget* above = cellOf(fields[i - 1]);
            // Touching is allowed: below a cell with top 100 and height 60 the next one may start
            // at 160, but not at 159.
            if (topIn(cellOf(fields[i]), scope) < topIn(above, scope) + above->height()) {
                return ::testing::AssertionFailure() << fields[i]->objectName().toStdString() << " is not below "
                                                     << fields[i - 1]->objectName().toStdString();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Adds clicking, choosing and layout checks to the screen routes. The helpers that use ASSERT_
// macros return void, and such a macro leaves just the helper it stands in. Tests therefore wrap
// these calls in ASSERT_NO_FATAL_FAILURE; without it they would go on with a dialog or a choice
// that never came.
class SmallWindowScreens : public ScreenRoutes
{
protected:
    // Waits for `check` to hold, then reports it (with its reason when it never held).
    void expectSoon(const std::function<::testing::AssertionResult()>& check, const char* what)
    {
        (void)waitUntil([&] { return bool(check()); }, what, 10000);
        // The result of the wait is dropped because the check runs once more here: this run
        // supplies the measured numbers for the message. A failure is not fatal, so the remaining
        // lines and sizes of a test are still checked. `check` runs many times and must look its
        // widgets up anew each time.
        EXPECT_TRUE(check()) << what << " at " << window().width() << " x " << window().height();
    }

    // Finds a button that is known by its tooltip rather than by an object name. The tooltip must
    // match in full, the first match wins, and null means that none is visible.
    QAbstractButton* buttonWithTooltip(QWidget* scope, const QString& tooltip)
    {
        for (auto* button : allShownIn<QAbstractButton>(scope)) {
            if (button->toolTip() == tooltip) {
                return button;
            }
        }
        return nullptr;
    }

    void clickOnScreen(QWidget* widget, const char* what)
    {
        ASSERT_NE(widget, nullptr) << what;
        // A widget in a scroll area can be visible in Qt's sense and still be clipped away
        // entirely. Its visible region is empty then, and a click would not be one a user could
        // make. Nothing is scrolled here: the wait fails if the widget does not come into view by
        // itself.
        ASSERT_TRUE(waitUntil([&] { return !widget->visibleRegion().isEmpty(); }, what));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Opens the combo box `combo` from its field, types `search` into the list's field when given,
    // and chooses the first option by the keyboard.
    void pickFirst(const char* combo, QWidget* layer, const QString& search = {})
    {
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The field is looked up in every round, since it may appear late, and it must be
                // enabled because a disabled field takes neither the click nor the key.
                editor = editorIn(shown(combo, layer));
                return editor != nullptr && editor->isEnabled();
            },
            combo));
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClick(editor, Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(movra::testing::shownComboBoxRow(0)); }, "the options"));
        // Asked for after the list has opened, because the keyboard may have moved: below the
        // large layout the list has a field of its own, in a large window the form's field keeps
        // the focus. Typing into `editor` would miss the list in the first case.
        auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(typing, nullptr) << "the list's field";
        if (!search.isEmpty()) {
            QTest::keyClicks(typing, search);
            // The old rows may still be there just after typing. Waiting until the first row holds
            // the search text keeps the Return below from choosing an option that was listed
            // before the search. A row drawn by a widget is searched by the texts in it, another
            // by its name. Upper and lower case count in both.
            ASSERT_TRUE(waitUntil(
                [&] {
                    const movra::testing::ComboBoxRow first = movra::testing::shownComboBoxRow(0);
                    return first &&
                           (first.widget ? showsText(first.widget, search, false) : first.name.contains(search));
                },
                "the option searched for"))
                << [&] {
                       // Builds the failure message from the rows then shown, at most 20, stopping
                       // at the first that is missing. The streamed expression is evaluated just
                       // when the assertion fails, so a passing run does not pay for it.
                       std::string all;
                       for (int row = 0; row < 20; ++row) {
                           const movra::testing::ComboBoxRow shownRow = movra::testing::shownComboBoxRow(row);
                           if (!shownRow) {
                               break;
                           }
                           all += "row " + std::to_string(row) + ": " + shownRow.name.toStdString();
                           if (shownRow.widget) {
                               for (QWidget* c : allShownIn(shownRow.widget)) {
                                   all += " [" + std::string(c->metaObject()->className()) + " " +
                                          textOf(c).toStdString() + "]";
                               }
                           }
                           all += "\n";
                       }
                       return all;
                   }();
        }
        // Down goes from the list's field to the first option and Return takes it. That no row is
        // shown any more is the sign that the choice was made, so callers may go on to the fields
        // that depend on it.
        QTest::keyClick(typing, Qt::Key_Down);
        QTest::keyClick(typing, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !movra::testing::shownComboBoxRow(0); }, "the option chosen"));
    }

    // The accordion under `scope` whose "Show details" button shows.
    movra::MovraAvatarAccordion* accordionWithDetails(QWidget* scope)
    {
        // The entry is told by its button: one without a details button, or with a hidden one, is
        // passed over. Null is a useful answer as well, since the settings test takes it as proof
        // that a wide window opens the section in place.
        for (auto* accordion : allShownIn<movra::MovraAvatarAccordion>(scope)) {
            if (accordion->detailsButton() != nullptr && accordion->detailsButton()->isVisible()) {
                return accordion;
            }
        }
        return nullptr;
    }

    // Opens the chosen entry's details by its button and finds the dialog titled `title`.
    void expectDetailsDialog(QWidget* scope, const QString& title, const char* what)
    {
        // Assigned inside the condition, so that the accordion found in the last round of the wait
        // is the one used below.
        movra::MovraAvatarAccordion* chosen = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (chosen = accordionWithDetails(scope)) != nullptr; }, what));
        // Guarded because the wait after the click handles events, in which the accordion may be
        // rebuilt. The pointer then turns null and the wait fails with a message instead of
        // reading a deleted widget.
        const QPointer<movra::MovraAvatarAccordion> entry(chosen);
        ASSERT_NO_FATAL_FAILURE(clickOnScreen(chosen->detailsButton(), what));
        ASSERT_TRUE(waitUntil([&] { return entry && entry->dialog() != nullptr && entry->dialog()->isVisible(); },
                              "the details dialog"));
        EXPECT_TRUE(showsText(entry->dialog(), title)) << what;
        EXPECT_GE(entry->dialog()->width(), window().width() - 1) << "a dialog of the whole window";
        // The dialog may be deleted on closing or just hidden. The guarded pointer lets the wait
        // below accept both as closed.
        const QPointer<movra::MovraBasicDialog> details(entry->dialog());
        QWidget* close = shown("close-button-dialog-headline-bar", details);
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(waitUntil([&] { return !details || !details->isVisible(); }, "the details dialog closed"));
    }
};

// ---------------------------------------------------------------------------------------------
// Forms: every field across the whole line below 768, side by side from the size its form gives.

// Fields that stand side by side from `from` on (each named by its object name; "a|b" is the
// first of those shown).
struct SharedLine
{
    std::vector<const char*> fields;
    // On a display smaller than this the test demands that the fields do not all stand on one
    // line. With `large`, the three phone fields must be split at 1000 wide and together at 1600.
    movra::DisplaySize from = movra::DisplaySize::medium;
};

// One form and the layout expected of it. Lines may share fields: the customer's calling code and
// number stand together from medium on, and join the phone type on one line from large on, so they
// appear in two lines. The members are filled by position in the list of cases below, which makes
// their order part of the contract.
struct FormCase
{
    // Becomes the last part of the test's name, so it must be unique among the cases and consist
    // of letters, digits and underscores, as GoogleTest requires.
    const char* name;   // the test case
    const char* screen; // as the sweeps open it
    std::vector<SharedLine> lines;
    const char* multiline = nullptr;   // a multi-line field: six lines when opened small
    const char* pickFirstOf = nullptr; // a combo box whose choice brings the fields
    // Choice fields across the whole line below 768, at most 300 wide at its start from medium up.
    std::vector<const char*> choices = {};
};

// An upper limit, not an exact width: a choice field of 280 at the start of its line passes as
// well.
constexpr int kChoiceWidth = 300;

// GoogleTest finds this function by the type of its argument, which is why it stands in the same
// namespace as FormCase. Without it a failing case would be printed as the raw bytes of the
// struct.
void PrintTo(const FormCase& form, std::ostream* out)
{
    *out << form.name;
}

// Turns the names in a FormCase into widgets. The lookups go through shown() at every call and
// keep nothing, so the checks can be repeated after a resize.
class SmallWindowForms : public SmallWindowScreens, public ::testing::WithParamInterface<FormCase>
{
protected:
    QWidget* fieldIn(QWidget* layer, const char* names)
    {
        // Tries the names in the order given. For "recipientOwnerAddress|recipientAddress" the
        // owner's address is returned if it is shown, otherwise the plain address, and null if
        // neither is.
        for (const QString& name : QString::fromLatin1(names).split(QLatin1Char('|'))) {
            if (QWidget* field = shown(qPrintable(name), layer)) {
                return field;
            }
        }
        return nullptr;
    }

    // Keeps the order of the names, which shareALine() reads as left to right. A field that is not
    // shown is left out without a word, so a result shorter than `line.fields` means that the form
    // is not complete yet.
    QList<QWidget*> fieldsOf(QWidget* layer, const SharedLine& line)
    {
        QList<QWidget*> fields;
        for (const char* name : line.fields) {
            if (QWidget* field = fieldIn(layer, name)) {
                fields.append(field);
            }
        }
        return fields;
    }

    void openForm(const FormCase& form)
    {
        open(QString::fromLatin1(form.screen), [](const QString&) {});
    }
};

// Opens the form once at the smallest size and takes the same open dialog through the medium and
// the large one. The fields therefore have to rearrange while they are shown, and not just come
// out right when built at a given width.
TEST_P(SmallWindowForms, FieldsTakeTheWholeLineOnASmallDisplayAndStandSideBySideOnALargerOne)
{
    const FormCase& form = GetParam();
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    ASSERT_NO_FATAL_FAILURE(openForm(form));
    ASSERT_FALSE(openLayers().isEmpty());
    // The last layer is the one on top, here the form. The check for an empty list comes first
    // because constLast() must not be called on one.
    QWidget* layer = openLayers().constLast();
    // Has to come before the wait for the fields: in such a form some of them appear through this
    // choice, and the wait would run out without it.
    if (form.pickFirstOf != nullptr) {
        ASSERT_NO_FATAL_FAILURE(pickFirst(form.pickFirstOf, layer));
    }
    // The layout checks below pass on an empty list, so the number of fields found is compared
    // with the number named before anything is measured.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const SharedLine& line : form.lines) {
                if (fieldsOf(layer, line).size() != int(line.fields.size())) {
                    return false;
                }
            }
            for (const char* choice : form.choices) {
                if (shown(choice, layer) == nullptr) {
                    return false;
                }
            }
            return true;
        },
        "every field of the form"));
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));

    // The dialog takes the whole window.
    const auto frames = allShownIn<movra::MovraBasicDialog>(layer);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_GE(frames.constFirst()->width(), window().width() - 1);
    for (const SharedLine& line : form.lines) {
        expectSoon([&] { return standOneALine(fieldsOf(layer, line), layer); }, line.fields.front());
    }
    for (const char* choice : form.choices) {
        expectSoon([&] { return choiceWidth(shown(choice, layer), std::nullopt); }, choice);
    }
    if (form.multiline != nullptr) {
        QWidget* field = shown(form.multiline, layer);
        ASSERT_NE(field, nullptr) << form.multiline;
        // The named widget wraps its editor, which may be of either Qt class. They share no base
        // class that this test could ask for more simply than by trying one after the other.
        QWidget* editor = field->findChild<QPlainTextEdit*>();
        if (editor == nullptr) {
            editor = field->findChild<QTextEdit*>();
        }
        ASSERT_NE(editor, nullptr) << form.multiline;
        // Five and a half lines are enough, which leaves half a line of slack. The product is
        // taken before the integer division: a line spacing of 17 gives 187 / 2 = 93 px, where six
        // full lines would be 102. Writing 11 / 2 in brackets would cut the limit to five lines.
        EXPECT_GE(editor->height(), editor->fontMetrics().lineSpacing() * 11 / 2)
            << form.multiline << " shows fewer than six lines";
    }

    for (const QSize& size : {kMedium, kLarge}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        // Derived from the width with the application's own function, so the test follows the
        // limits that the layouts use. The comparison below relies on the sizes being ordered from
        // small to large.
        const movra::DisplaySize display = movra::displaySizeFromWidth(size.width());
        for (const SharedLine& line : form.lines) {
            if (display >= line.from) {
                expectSoon([&] { return shareALine(fieldsOf(layer, line), layer); }, line.fields.front());
            } else {
                // Negating an AssertionResult gives another AssertionResult, so this fits what
                // expectSoon() takes. It holds as soon as one pair of neighbours is not side by
                // side; the fields need not each have a line of their own.
                expectSoon([&] { return !shareALine(fieldsOf(layer, line), layer); }, line.fields.front());
            }
        }
        for (const char* choice : form.choices) {
            expectSoon([&] { return choiceWidth(shown(choice, layer), kChoiceWidth); }, choice);
        }
    }
}

using movra::DisplaySize;

// Each entry runs as a test of its own under the name that the last argument returns. The values
// after the lines go by position: the multi-line field, the combo box to choose from, the choice
// fields. The network form has just choice fields and therefore passes null twice before them. The
// laboratory order uses all three, and its laboratory is chosen first because that brings the
// remaining fields.
INSTANTIATE_TEST_SUITE_P(
    Forms, SmallWindowForms,
    ::testing::Values(
        // The customer's contact data and address.
        FormCase{"customer",
                 "edit_customer",
                 {{{"callingCodeInput", "phone-input"}, DisplaySize::medium},
                  {{"phoneTypeInput", "callingCodeInput", "phone-input"}, DisplaySize::large},
                  {{"eMailTypeInput", "e-mail-input"}, DisplaySize::large},
                  {{"postalCodeInput", "cityInput"}, DisplaySize::medium}}},
        // The animal's names, weights and identification, and its medical notes.
        FormCase{
            "animal",
            "edit_animal",
            {{{"single-animal-form-name", "single-animal-form-animal-official-name"}, DisplaySize::medium},
             {{"animalWeightInputKey", "animalWeightDateInputKey", "animalWeightEstimateKey"}, DisplaySize::medium},
             {{"animalCoatOfHairInput", "animalHairColorInput"}, DisplaySize::medium}},
            "animalMedicalNotesInput"},
        // A new box: its name and serial number, then its network.
        FormCase{"box_name", "create_box_step1", {{{"boxNameField", "boxSerialNumberField"}, DisplaySize::medium}}},
        FormCase{"box_network",
                 "create_box_step2",
                 {{{"boxIpAddressField", "boxSubnetMaskField"}, DisplaySize::medium},
                  {{"boxGatewayField", "boxDnsField"}, DisplaySize::medium},
                  {{"boxCountryField", "boxLanguageField"}, DisplaySize::large}},
                 nullptr,
                 nullptr,
                 {"boxCountryField", "boxLanguageField", "boxTimezoneField"}},
        FormCase{"box_edit",
                 "edit_box",
                 {{{"boxIpAddressField", "boxSubnetMaskField"}, DisplaySize::medium},
                  {{"boxGatewayField", "boxDnsField"}, DisplaySize::medium}}},
        // An order at a reference laboratory: sample date, time and emergency; species and breed.
        FormCase{"external_lab_order",
                 "create_external_lab_profile",
                 {{{"externalLabSampleDate", "externalLabSampleTime", "externalLabEmergency"}, DisplaySize::medium},
                  {{"externalLabSpecies", "externalLabBreed"}, DisplaySize::medium}},
                 "externalLabNotes",
                 "externalLabLaboratory",
                 {"externalLabLaboratory"}},
        // A recipient of the lab result: its kind and its address.
        FormCase{"email_recipient",
                 "lab_result_email",
                 {{{"recipientKind", "recipientOwnerAddress|recipientAddress"}, DisplaySize::medium}}}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The connection fields of a device reached over the network: below 768 each on a line of its
// own, from medium two to a line.
TEST_F(SmallWindowScreens, LabDeviceConnectionFieldsTakeTheWholeLineOnASmallDisplay)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    navigate("navigationDeviceManager", "deviceManagerPage");
    // The dialog is opened by its name with the arguments it needs, instead of clicking through
    // the device manager. The serial number and the device id belong to the seeded backend, so the
    // dialog has a device to show.
    QWidget* layer = dialog(QStringLiteral("AddLaboratoryDeviceDialog"),
                            {{QStringLiteral("boxSerialNumber"), id(seed::kBoxStadtparkLab)},
                             {QStringLiteral("boxVersion"), QStringLiteral("4.2.1")},
                             {QStringLiteral("isUpdatePossible"), QStringLiteral("false")},
                             {QStringLiteral("labDeviceId"), id(seed::kLabDeviceHaematology)}});
    ASSERT_NE(layer, nullptr);
    // Looks the cells up at each call and returns them in the order found. The checks below depend
    // on that order: address and port are the first two, network and server port the last two.
    const auto cells = [&] {
        QList<QWidget*> found;
        if (QWidget* fields = shown("labDeviceConnectionFields", layer)) {
            for (auto* cell : allShownIn<movra::GridItem>(fields)) {
                found.append(cell);
            }
        }
        return found;
    };
    // Exactly four cells are awaited. With fewer, mid() would return short lists, and shareALine()
    // has nothing to compare in a list of one.
    ASSERT_TRUE(waitUntil([&] { return cells().size() == 4; }, "address, port, network and server port"));
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    expectSoon([&] { return standOneALine(cells(), layer); }, "the connection fields");
    for (const QSize& size : {kMedium, kLarge}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        // The pairs are checked one by one, so nothing is said about how the second stands to the
        // first. The same two pairs are expected on medium and on large.
        expectSoon([&] { return shareALine(cells().mid(0, 2), layer); }, "the device's address and port");
        expectSoon([&] { return shareALine(cells().mid(2, 2), layer); }, "the network and the server port");
    }
}

// ---------------------------------------------------------------------------------------------
// Lists of a combo box: below the large layout they cover the window and their own field takes
// the typing; a price of a test guide stands under its details on a small display and at the
// end of its title line on a larger one.
TEST_F(SmallWindowScreens, AComboBoxListCoversTheWindowBelowTheLargeLayout)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("create_external_lab_profile"), [](const QString&) {}));
    ASSERT_FALSE(openLayers().isEmpty());
    QWidget* layer = openLayers().constLast();

    // Overlays are found by their object name anywhere in the window, and hidden ones are skipped,
    // so null means that no list is open. It is asked again after each opening and closing instead
    // of keeping the pointer.
    const auto overlay = [&]() -> QWidget* {
        for (QWidget* w : window().findChildren<QWidget*>(QStringLiteral("movraDropdownOverlay"))) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    };
    // The test guides are opened after a laboratory has been chosen; their field is not taken for
    // granted before that.
    ASSERT_NO_FATAL_FAILURE(pickFirst("externalLabLaboratory", layer));
    // Used at both sizes. It is done when the overlay is visible and its first row is there, since
    // an open list may still be without options. The ASSERT_ macros leave just this lambda, so
    // each call is wrapped.
    const auto openList = [&] {
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (editor = editorIn(shown("externalLabTestGuides", layer))) != nullptr; },
                              "the test guides"));
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClick(editor, Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return overlay() != nullptr && movra::testing::shownComboBoxRow(0, overlay()); },
                              "the list of test guides"));
    };
    const auto prices = [&] {
        QList<QWidget*> found;
        if (QWidget* list = overlay()) {
            for (QWidget* w : list->findChildren<QWidget*>(QStringLiteral("labProfileContentPrice"))) {
                if (w->isVisible()) {
                    found.append(w);
                }
            }
        }
        return found;
    };
    // Climbs from a price to the content widget of its option and then looks down for that
    // option's title bar. Going through the shared ancestor pairs each price with the bar of its
    // own row. Null means that the price stands in no such content or that the content has no bar.
    const auto barOf = [](QWidget* price) -> QWidget* {
        QWidget* content = price;
        while (content && !content->inherits("movra::MovraLabProfileComboBoxContent")) {
            content = content->parentWidget();
        }
        return content ? content->findChild<QWidget*>(QStringLiteral("labProfileContentBar")) : nullptr;
    };

    ASSERT_NO_FATAL_FAILURE(openList());
    QWidget* list = overlay();
    // The whole area where dialogs open: the window below its own bar.
    QWidget* host = movra::DialogNavigator::hostOf(layer);
    // List and host are compared in window coordinates, as they need not have the same parent. The
    // two checks after that tie the host to the window: full width, and a lower edge on the
    // window's. If the bar above took 40 of 900 px, the host would start at 40 and be 860 high,
    // and 40 + 860 gives 900 again.
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(QRect(list->mapTo(&window(), QPoint(0, 0)), list->size()),
              QRect(host->mapTo(&window(), QPoint(0, 0)), host->size()));
    EXPECT_EQ(host->width(), window().width());
    EXPECT_EQ(host->mapTo(&window(), QPoint(0, host->height())).y(), window().height());
    // A list over the whole window hides the field it was opened from, so the keyboard has to be
    // in a field inside the list. pickFirst() depends on the same rule when it types into the
    // focused widget.
    ASSERT_TRUE(waitUntil([&] { return list->isAncestorOf(QApplication::focusWidget()); }, "the list's own field"));
    ASSERT_TRUE(waitUntil([&] { return !prices().isEmpty(); }, "a test guide's price"));
    for (QWidget* price : prices()) {
        QWidget* bar = barOf(price);
        // If no bar is found, the message lists the class and object name of each widget from the
        // price up to the window, which shows where the expected ancestor is absent.
        ASSERT_NE(bar, nullptr) << [&] {
            std::string chain;
            for (QWidget* up = price; up; up = up->parentWidget()) {
                chain += std::string(up->metaObject()->className()) + "/" + up->objectName().toStdString() + " < ";
            }
            return chain;
        }();
        // Two conditions for "under": the price is no part of the bar, and it starts at or below
        // the bar's lower edge. With a bar at 10 that is 30 high, the price may start at 40.
        EXPECT_FALSE(bar->isAncestorOf(price));
        EXPECT_GE(topIn(price, list), topIn(bar, list) + bar->height()) << "the price under the details";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return overlay() == nullptr; }, "the list closed"));

    ASSERT_NO_FATAL_FAILURE(resizeTo(kLarge));
    ASSERT_NO_FATAL_FAILURE(openList());
    // Taken anew, because the list opened at the smaller size has been closed and its pointer must
    // not be used any more.
    list = overlay();
    EXPECT_NE(QRect(list->mapTo(&window(), QPoint(0, 0)), list->size()), window().rect());
    QWidget* field = shown("externalLabTestGuides", layer);
    ASSERT_NE(field, nullptr);
    // Two pixels beyond the field are allowed. The width is what tells the hanging list from the
    // covering one.
    EXPECT_LE(list->width(), field->width() + 2) << "the list hangs at its field";
    // In the large layout the keyboard stays in the form's field and typing there filters the
    // list, the reverse of the smaller sizes.
    EXPECT_FALSE(list->isAncestorOf(QApplication::focusWidget()));
    ASSERT_TRUE(waitUntil([&] { return !prices().isEmpty(); }, "a test guide's price"));
    for (QWidget* price : prices()) {
        QWidget* bar = barOf(price);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isAncestorOf(price)) << "the price at the end of the title line";
    }
}

// The cases offered for an unassigned lab result: each line gives the case two thirds and its
// time one third on a small display, three quarters and one quarter on a larger one.
TEST_F(SmallWindowScreens, TheCaseListSharesALineTwoToOneOnASmallDisplay)
{
    const auto overlay = [&]() -> QWidget* {
        for (QWidget* w : window().findChildren<QWidget*>(QStringLiteral("movraDropdownOverlay"))) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    };
    // The case's part of each line of the list.
    const auto shares = [&] {
        QList<double> found;
        QWidget* list = overlay();
        for (QWidget* stamp :
             list ? list->findChildren<QWidget*>(QStringLiteral("medicalCaseTimestamp")) : QList<QWidget*>{}) {
            QWidget* item = stamp->parentWidget();
            QWidget* bar = item && item->layout() && item->layout()->count() > 0 ? item->layout()->itemAt(0)->widget()
                                                                                 : nullptr;
            // Leaves out lines that can't be measured: a hidden stamp, a line whose first entry is
            // the stamp itself, and a line that has no width before its first layout and would
            // lead to a division by zero. The list stays empty until a line is laid out, and
            // openCases() waits for that.
            if (stamp->isVisible() && bar != nullptr && bar != stamp && item->width() > 0) {
                found.append(double(bar->width() + item->layout()->spacing()) / item->width());
            }
        }
        return found;
    };
    // Waits until the case field is enabled and opens its list. It is called after the patient has
    // been chosen, since the cases offered are those of that animal.
    const auto openCases = [&](QWidget* layer) {
        QLineEdit* cases = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                cases = editorIn(shown("labResultConnectMedicalCase", layer));
                return cases != nullptr && cases->isEnabled();
            },
            "the case field"));
        QTest::mouseClick(cases, Qt::LeftButton, {}, cases->rect().center());
        QTest::keyClick(cases, Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return !shares().isEmpty(); }, "the animal's cases"));
    };
    // The dialog is opened anew for each size, so the lists are built at that size and no choice
    // from the first round remains.
    for (const QSize& size : {kHalfScreen, kLarge}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("lab_result_connect"), [](const QString&) {}));
        QWidget* layer = openLayers().constLast();
        // Bello, found by name.
        ASSERT_NO_FATAL_FAILURE(pickFirst("labResultConnectPatient", layer, QStringLiteral("Bello")));
        ASSERT_NO_FATAL_FAILURE(openCases(layer));
        // The tolerance of 0.03 keeps the two layouts apart: two thirds allows 0.637 to 0.697,
        // three quarters 0.72 to 0.78. A list that keeps the wrong division for its size therefore
        // fails.
        const double expected = size == kHalfScreen ? 2.0 / 3 : 3.0 / 4;
        for (double share : shares()) {
            EXPECT_NEAR(share, expected, 0.03) << "at " << size.width();
        }
        // The list goes first, since it lies over the dialog whose close button is clicked next.
        // The round ends with no layer open, so that the last layer in the next round is the new
        // dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return overlay() == nullptr; }, "the list closed"));
        QWidget* close = shown("close-button-dialog-headline-bar", layer);
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(waitUntil([&] { return openLayers().isEmpty(); }, "the dialog closed"));
    }
}

// ---------------------------------------------------------------------------------------------
// The case page below 768: the headline over a summary of client, animal and process that
// collapses into a slim line as the treatments scroll, instead of the 360-wide column; its
// "Show details" opens the case's four sections in a dialog with "Edit case" as its action.
TEST_F(SmallWindowScreens, TheCasePageShowsACollapsingSummaryAndOpensTheCaseInADialog)
{
    const auto& texts = movra::L10n::current();
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("medical_case"), [](const QString&) {}));
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    QWidget* expanded = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (expanded = shown("expandedHeader")) != nullptr; }, "the summary"));
    EXPECT_EQ(shown("master-column"), nullptr);
    EXPECT_TRUE(showsText(expanded, texts.medical_case_combo_box_mobile_dialog_title()));
    EXPECT_TRUE(showsText(expanded, texts.medical_case_details_process_title()));
    QWidget* item = shown("patientOwnerAndPatientSideBarItem", expanded);
    ASSERT_NE(item, nullptr);
    // Client and animal one line each.
    EXPECT_TRUE(textsKeepTo(item, 1));

    // Scrolled down, the summary gives way to the slim line; scrolled back, it returns.
    movra::MovraNestedScrollView* nested = nullptr;
    // The scroll view has no name to look for, so it is found by climbing from the summary. This
    // proves as well that the summary stands inside it.
    for (QWidget* up = expanded; up && !nested; up = up->parentWidget()) {
        nested = qobject_cast<movra::MovraNestedScrollView*>(up);
    }
    ASSERT_NE(nested, nullptr);
    EXPECT_FALSE(nested->headerState().showsCollapsed);
    QScrollBar* bar = nested->scrollArea()->verticalScrollBar();
    // The page must be able to scroll at least as far as the summary shrinks. With a summary of
    // 300 and a slim line of 60 that is 240; on a shorter page even the end of the bar would not
    // bring the slim line, and the wait below would fail for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() >= nested->expandedHeight() - nested->collapsedHeight(); },
                          "a page longer than its summary"));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return nested->headerState().showsCollapsed; }, "the slim line"));
    QWidget* collapsed = shown("collapsedHeader");
    ASSERT_NE(collapsed, nullptr);
    // Found by name first and then checked against the scroll view's own collapsed header, so a
    // widget of that name elsewhere on the page would not do.
    EXPECT_TRUE(nested->collapsedHeader()->isAncestorOf(collapsed));
    EXPECT_FALSE(allShownIn<movra::MovraProcessBar>(collapsed).isEmpty()) << "the process in the slim line";
    // Needed for the next step too: the details button sits in the expanded summary, and it has to
    // be on screen to be clicked.
    bar->setValue(0);
    ASSERT_TRUE(waitUntil([&] { return !nested->headerState().showsCollapsed; }, "the summary again"));

    QAbstractButton* details = buttonWithTooltip(expanded, texts.tooltip_info_owner_patient());
    ASSERT_NO_FATAL_FAILURE(clickOnScreen(details, "the summary's details button"));
    QWidget* overlay = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (overlay = shown("medicalCaseOverlay")) != nullptr; }, "the case's dialog"));
    EXPECT_TRUE(showsText(overlay, texts.medical_case_list_page_anchor_dialog_title_read_only()));
    ASSERT_TRUE(waitUntil(
        [&] {
            return shown("sidebarClient", overlay) && shown("sidebarAnimal", overlay) &&
                   shown("sidebarReason", overlay) && shown("sidebarProcess", overlay);
        },
        "client, animal, admission and process"));
    EXPECT_TRUE(showsText(overlay, texts.medical_case_details_action_create_lab_order()));
    QWidget* close = shown("close-button-dialog-headline-bar", overlay);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    ASSERT_TRUE(waitUntil([&] { return shown("medicalCaseOverlay") == nullptr; }, "the case's dialog closed"));

    // The same open page is widened, so it has to exchange the summary for the column while it
    // runs.
    ASSERT_NO_FATAL_FAILURE(resizeTo({1280, 900}));
    ASSERT_TRUE(waitUntil([&] { return shown("master-column") != nullptr; }, "the case column"));
    EXPECT_EQ(shown("expandedHeader"), nullptr);
}

// An action chosen in the case's details dialog (its bottom button or a section's link) closes
// the details and opens the action's dialog alone over the page; closing that dialog takes the
// keyboard back to the summary's "Show details".
TEST_F(SmallWindowScreens, AnActionChosenInTheCaseDetailsClosesThemWithTheFocusOnShowDetails)
{
    const auto& texts = movra::L10n::current();
    // What is chosen in the details and what it should lead to: `what` labels the messages, `link`
    // is an object name inside the details, and `opens` is the object name of the dialog that has
    // to appear.
    struct Action
    {
        const char* what;
        const char* link; // a section's link, or null for the bottom button
        const char* opens;
    };
    const Action actions[] = {
        {"Edit case", nullptr, "medicalCaseEditPage"},
        {"Edit client", "editClientLink", "editCustomerDialog"},
        {"Edit animal", "editAnimalLink", "editAnimalDialog"},
        {"Show the admission details", "showCaseDetailsLink", "medicalCaseEditPage"},
    };
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("medical_case"), [](const QString&) {}));
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    // The actions run one after the other on the same page. Each round must leave no dialog open
    // and the summary in view, because the next one starts from there.
    for (const Action& action : actions) {
        SCOPED_TRACE(action.what);
        // Looked up anew in each round: closing a dialog may have rebuilt the summary, and a
        // button kept from the round before could be gone.
        QAbstractButton* details = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                QWidget* summary = shown("expandedHeader");
                details = summary ? buttonWithTooltip(summary, texts.tooltip_info_owner_patient()) : nullptr;
                return details != nullptr;
            },
            "the summary's details button"));
        ASSERT_NO_FATAL_FAILURE(clickOnScreen(details, "the summary's details button"));
        QWidget* overlay = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (overlay = shown("medicalCaseOverlay")) != nullptr; }, "the details"));
        ASSERT_EQ(openLayers().size(), 1);
        QWidget* chosen = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The details are read again in each round of the wait, so the link comes from the
                // dialog that is shown now and not from one that has been replaced meanwhile.
                overlay = shown("medicalCaseOverlay");
                if (overlay == nullptr) {
                    return false;
                }
                if (action.link != nullptr) {
                    chosen = shown(action.link, overlay);
                } else {
                    chosen = nullptr;
                    for (auto* button : allShownIn<movra::MovraButton>(overlay)) {
                        if (button->shownLabel() == texts.medical_case_details_action_create_lab_order()) {
                            chosen = button;
                        }
                    }
                }
                return chosen != nullptr;
            },
            action.what));
        // Used for the failure message alone: if the keyboard did not return, it tells whether the
        // button that was clicked still exists or was built anew.
        const QPointer<QAbstractButton> opener(details);
        ASSERT_NO_FATAL_FAILURE(clickOnScreen(chosen, action.what));
        ASSERT_TRUE(waitUntil([&] { return shown(action.opens) != nullptr; }, action.opens));
        EXPECT_EQ(shown("medicalCaseOverlay"), nullptr) << "the details stay open under the action's dialog";
        // One layer, with the details gone, means that the action's dialog took their place
        // instead of being stacked on them.
        EXPECT_EQ(openLayers().size(), 1);
        QWidget* layer = openLayers().constLast();
        // The dialog is closed after it has finished loading, so that the focus is checked for a
        // dialog in its final state.
        waitUntilLoaded(*layer);
        QWidget* close = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (close = shown("close-button-dialog-headline-bar", layer)) != nullptr; }, "close"));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(waitUntil([&] { return openLayers().isEmpty(); }, "the action's dialog closed"));
        EXPECT_TRUE(waitUntil(
            [&] {
                // The focused widget is recognised by its tooltip and its place in the summary and
                // not by comparing pointers, since a button built anew is as good as the old one.
                QWidget* focused = QApplication::focusWidget();
                return focused != nullptr && focused->toolTip() == texts.tooltip_info_owner_patient() &&
                       shown("expandedHeader") != nullptr && shown("expandedHeader")->isAncestorOf(focused);
            },
            "the keyboard on \"Show details\""))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing")
            << (opener ? "" : " (the button was built anew)");
    }
}

// Ombrix below the large layout: no side panel beside the timeline; a treatment's Ombrix button
// opens it as a dialog headed "Ombrix" with a "Close" button and without the panel's title row.
TEST_F(SmallWindowScreens, OmbrixOpensAsADialogBelowTheLargeLayout)
{
    const auto& texts = movra::L10n::current();
    for (const QSize& size : {kMedium, kHalfScreen}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("medical_case"), [](const QString&) {}));
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        QWidget* ombrix = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (ombrix = shown("ombrixButton")) != nullptr; }, "a treatment's Ombrix button"));
        EXPECT_EQ(shown("ombrixWrapper"), nullptr) << "no side panel at " << size.width();
        // The dialog is recognised by the number of layers growing beyond this, and its closing by
        // the number coming back to it. The test thus does not depend on how many layers the page
        // itself has open.
        const int before = int(openLayers().size());
        ASSERT_NO_FATAL_FAILURE(clickOnScreen(ombrix, "the Ombrix button"));
        ASSERT_TRUE(waitUntil([&] { return int(openLayers().size()) > before; }, "the Ombrix dialog"));
        QWidget* layer = openLayers().constLast();
        QWidget* page = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (page = shown("ombrixPage", layer)) != nullptr; }, "the Ombrix page"));
        EXPECT_TRUE(showsText(page, QStringLiteral("Ombrix")));
        EXPECT_TRUE(showsText(page, texts.ombrix_close_button()));
        // Waiting for the critical values shows that the page has its content. Without that, the
        // missing title row checked next could just mean that it had not been built yet.
        ASSERT_TRUE(waitUntil([&] { return shown("criticalHistoryList", page) != nullptr; }, "the critical values"));
        EXPECT_EQ(shown("ombrixTitleRow", page), nullptr) << "no title row in the dialog";
        QWidget* close = shown("primaryButton", page);
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(waitUntil([&] { return int(openLayers().size()) == before; }, "the Ombrix dialog closed"));
    }
    // The case page is still open, and widening the window has to bring the side panel without
    // another click on the button.
    ASSERT_NO_FATAL_FAILURE(resizeTo(kLarge));
    EXPECT_TRUE(waitUntil([&] { return shown("ombrixWrapper") != nullptr; }, "the side panel of a large window"));
}

// The case list below 768: the process of a case tile leaves out the check-in step.
TEST_F(SmallWindowScreens, CaseTilesLeaveOutTheCheckInStepOnASmallDisplay)
{
    // Gives one number for each visible process bar on the page. Just direct children count, so
    // items nested deeper, such as those inside the treatments' part, would not change the number.
    const auto startSteps = [&] {
        QList<int> counts;
        QWidget* page = shown("patientManagerPage");
        if (page == nullptr) {
            return counts;
        }
        for (auto* bar : allShownIn<movra::MovraProcessBar>(page)) {
            counts.append(int(bar->findChildren<movra::MovraProcessItem*>(Qt::FindDirectChildrenOnly).size()));
        }
        return counts;
    };
    // The test for an empty list is needed because all_of() holds for one. Without it the wait
    // would end at once, while the tiles are still loading.
    const auto all = [](const QList<int>& counts, int expected) {
        return !counts.isEmpty() &&
               std::all_of(counts.cbegin(), counts.cend(), [expected](int count) { return count == expected; });
    };
    ASSERT_NO_FATAL_FAILURE(resizeTo(kSmallest));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("patient_manager"), [](const QString&) {}));
    // The end step alone beside the treatments.
    EXPECT_TRUE(waitUntil([&] { return all(startSteps(), 1); }, "tiles without the check-in step"));
    ASSERT_NO_FATAL_FAILURE(resizeTo(kMedium));
    // Check-in and end step.
    EXPECT_TRUE(waitUntil([&] { return all(startSteps(), 2); }, "tiles with the check-in step"));
}

// ---------------------------------------------------------------------------------------------
// The device manager below 768: one device card to a line (three on medium, four on large); the
// sidebar shows one box, the others are chosen from its heading's menu, and the box's "Show
// details" opens it in a dialog.
TEST_F(SmallWindowScreens, DeviceCardsTakeTheWholeLineAndTheBoxOpensInADialog)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("device_manager"), [](const QString&) {}));
    // Asks for the grid and its cells at each call, since a resize may rebuild them. The result is
    // empty as long as the grid is not shown.
    const auto cards = [&] {
        QList<QWidget*> found;
        if (QWidget* grid = shown("labDeviceGrid")) {
            for (auto* cell : allShownIn<movra::GridItem>(grid)) {
                found.append(cell);
            }
        }
        return found;
    };
    // At least three, because the medium layout is checked on the first three cards. With fewer,
    // mid(0, 3) would return a shorter list and the check would prove less than a line of three.
    ASSERT_TRUE(waitUntil([&] { return cards().size() >= 3; }, "the box's device cards"));
    expectSoon([&] { return standOneALine(cards(), shown("labDeviceGrid")); }, "the device cards");
    ASSERT_NO_FATAL_FAILURE(resizeTo(kMedium));
    expectSoon([&] { return shareALine(cards().mid(0, 3), shown("labDeviceGrid")); }, "three cards on a line");
    // Back to the small size for the rest of the test, as the menu of boxes and the details dialog
    // belong to that layout.
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));

    QWidget* page = shown("deviceManagerPage");
    ASSERT_NE(page, nullptr);
    // The other boxes are in the heading's menu: choosing one shows it in place of the first.
    const auto shownBox = [&]() -> QString {
        for (auto* item : allShownIn<movra::BoxStatusSidebarItemLoaded>(page)) {
            return item->options().serialNumber.value();
        }
        return {};
    };
    // An entry of the menu may be the box's item itself or a widget around it, so both are tried.
    // Null stands for an entry without a box.
    const auto boxIn = [](QWidget* entry) -> movra::BoxStatusSidebarItemLoaded* {
        if (auto* box = qobject_cast<movra::BoxStatusSidebarItemLoaded*>(entry)) {
            return box;
        }
        return entry ? entry->findChild<movra::BoxStatusSidebarItemLoaded*>() : nullptr;
    };
    movra::MovraDropdownButton* menu = nullptr;
    QWidget* chevron = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto* subtitle : allShownIn<movra::MovraSidebarSubtitle>(page)) {
                if (subtitle->dropdown() != nullptr && subtitle->dropdown()->isVisible()) {
                    menu = subtitle->dropdown();
                    chevron = subtitle->chevron();
                    // The menu alone is not enough: until a box is shown its serial number is
                    // empty, and the search below would then take the first box for another one.
                    return !shownBox().isEmpty();
                }
            }
            return false;
        },
        "the boxes' menu"));
    const QString first = shownBox();
    // The chevron beside the heading opens the menu.
    ASSERT_NO_FATAL_FAILURE(clickOnScreen(chevron, "the boxes' menu"));
    QWidget* other = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* entry : menu->entries()) {
                // Takes the first visible entry whose serial number differs from the box now
                // shown. Choosing that same box again would leave the page as it is and prove
                // nothing.
                auto* box = boxIn(entry);
                if (box != nullptr && entry->isVisible() && box->options().serialNumber.value() != first) {
                    other = entry;
                    return true;
                }
            }
            return false;
        },
        "another box in the menu"));
    // Read before the click, since the entry may be hidden or deleted once the choice closes the
    // menu.
    const QString chosen = boxIn(other)->options().serialNumber.value();
    // The click goes to the visible tile inside the entry if there is one, otherwise to the entry
    // itself.
    QWidget* tile = other;
    for (QWidget* child : other->findChildren<QWidget*>()) {
        if (child->inherits("movra::MovraTileBuilder") && child->isVisible()) {
            tile = child;
            break;
        }
    }
    ASSERT_TRUE(waitUntil([&] { return !tile->visibleRegion().isEmpty(); }, "the entry on screen"));
    // Clicks near the upper left corner and not in the middle, so this part of the tile has to lie
    // within what is on screen.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    // Both conditions are needed: the menu may close before the sidebar has changed its box, and
    // the box may change while the menu is still open.
    ASSERT_TRUE(waitUntil([&] { return !menu->isExpanded() && shownBox() == chosen; }, "the chosen box shown"))
        << "menu open " << menu->isExpanded() << ", shown " << shownBox().toStdString() << ", chosen "
        << chosen.toStdString();
    // Once the menu is closed its entries are no longer visible, which leaves the chosen box as
    // the single item on the page.
    EXPECT_EQ(allShownIn<movra::BoxStatusSidebarItemLoaded>(page).size(), 1);
    ASSERT_NO_FATAL_FAILURE(expectDetailsDialog(
        page, movra::L10n::current().tenant_partner_details_view_box_status_sidebar_item_mobile_expanded_dialog_title(),
        "the box's details button"));
}

// ---------------------------------------------------------------------------------------------
// The settings below 768: the sections are the summary above the tabs, collapsing into a slim
// header, and the chosen section opens its details in a dialog; a wide window shows them in place.
TEST_F(SmallWindowScreens, SettingsOpenTheChosenSectionInADialog)
{
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    navigate("navigationSettings", "userManagerPage");
    ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
    QWidget* sidebar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sidebar = shown("tenantSettingsSidebar")) != nullptr; }, "the sections"));
    // The sections are the summary above the tabs, which collapses into the slim header.
    movra::MovraNestedScrollView* nested = nullptr;
    for (QWidget* up = sidebar; up && !nested; up = up->parentWidget()) {
        nested = qobject_cast<movra::MovraNestedScrollView*>(up);
    }
    ASSERT_NE(nested, nullptr) << "the sections are the summary above the tabs";
    EXPECT_EQ(shown("master-column"), nullptr);
    // Uses find() and not shown(), because the slim header need not be visible while the summary
    // is expanded. Its place in the scroll view is checked, not its appearance.
    QWidget* slim = find(window(), "tenantSettingsCollapsedHeader");
    ASSERT_NE(slim, nullptr);
    EXPECT_TRUE(nested->collapsedHeader()->isAncestorOf(slim));
    // The sections' subtitles at most two lines.
    for (auto* accordion : allShownIn<movra::MovraAvatarAccordion>(sidebar)) {
        // textsKeepTo() fails for a scope without texts, so each visible section must have at
        // least one.
        EXPECT_TRUE(textsKeepTo(accordion, 2));
    }
    ASSERT_NO_FATAL_FAILURE(
        expectDetailsDialog(sidebar, movra::L10n::current().settings_veterinarian_sidebar_item_title(), "My data"));
    // The same page is widened. The sections move into the column, and the details button has to
    // go with the dialog it opened.
    ASSERT_NO_FATAL_FAILURE(resizeTo(kLarge));
    ASSERT_TRUE(waitUntil([&] { return shown("master-column") != nullptr; }, "the sections' column"));
    EXPECT_TRUE(shown("master-column")->isAncestorOf(shown("tenantSettingsSidebar")));
    EXPECT_EQ(accordionWithDetails(shown("tenantSettingsSidebar")), nullptr) << "the section opens in place";
}

// The practice's team one card to a line, the legal documents across the line, the unit table
// without its conversion factors below the large layout.
TEST_F(SmallWindowScreens, SettingsTabsLayTheirCardsOutForASmallDisplay)
{
    // Each flag records that its content was met. The checks below run just for content that is
    // found, so without the flags the test would pass if none of the tabs came up.
    bool team = false;
    bool units = false;
    bool legal = false;
    // Handed to open(), which runs it for the tabs. It looks at what is shown instead of at the
    // tab's name, and each part sets the sizes it needs, as the part or tab before it may have
    // left the window at another size.
    const auto onTab = [&](const QString&) {
        // A tab's content is built once it is shown.
        (void)QTest::qWaitFor([&] { return shown("teamMemberGrid") || shown("siUnit0") || shown("legalDocument0"); },
                              3000);
        if (shown("teamMemberGrid") != nullptr) {
            team = true;
            // The grid is found anew at each size: a resize may build it again.
            const auto cards = [&] {
                QList<QWidget*> found;
                if (QWidget* grid = shown("teamMemberGrid")) {
                    for (auto* cell : allShownIn<movra::GridItem>(grid)) {
                        found.append(cell);
                    }
                }
                return found;
            };
            // Two cards are the least that can show the difference between one below the other and
            // side by side.
            ASSERT_TRUE(waitUntil([&] { return cards().size() >= 2; }, "the team's cards"));
            ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
            expectSoon([&] { return standOneALine(cards(), &window()); }, "the team's cards");
            ASSERT_NO_FATAL_FAILURE(resizeTo(kLarge));
            expectSoon([&] { return shareALine(cards().mid(0, 2), &window()); }, "team cards side by side");
        }
        if (shown("siUnit0") != nullptr) {
            units = true;
            // Starts with the large window to see the factor column at all. Otherwise its absence
            // at the smaller sizes would prove nothing about the layout.
            ASSERT_NO_FATAL_FAILURE(resizeTo(kLarge));
            EXPECT_TRUE(waitUntil([&] { return shown("conversionFactor0") != nullptr; }, "the factor column"));
            for (const QSize& size : {kMedium, kHalfScreen}) {
                ASSERT_NO_FATAL_FAILURE(resizeTo(size));
                // The units stay, the factors go (the page may build the tab anew for the size).
                EXPECT_TRUE(
                    waitUntil([&] { return shown("siUnit0") != nullptr && shown("conversionFactor0") == nullptr; },
                              "the units without their factors"))
                    << size.width();
            }
        }
        if (shown("legalDocument0") != nullptr) {
            legal = true;
            const auto document = [&]() -> QWidget* { return shown("legalDocument0"); };
            ASSERT_NO_FATAL_FAILURE(resizeTo(kHalfScreen));
            // While the tab is being built anew the document is missing for a moment. That counts
            // as a failure, so the wait goes on instead of handing a null widget to the check.
            expectSoon([&] { return document() ? takesTheWholeLine(document()) : ::testing::AssertionFailure(); },
                       "a legal document");
            ASSERT_NO_FATAL_FAILURE(resizeTo(kLarge));
            // Checks that the document is narrower than its line; the exact share is not measured.
            // A missing document fails here too and can't pass as a narrow one.
            expectSoon([&] { return document() ? !takesTheWholeLine(document()) : ::testing::AssertionFailure(); },
                       "a legal document in a third of the line");
        }
    };
    // Both pages use the same callback, so the flags collect what is found on either of them and
    // are checked after the second.
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("settings_tenant"), onTab));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("settings_quarro"), onTab));
    EXPECT_TRUE(team) << "no team tab";
    EXPECT_TRUE(units) << "no unit tab";
    EXPECT_TRUE(legal) << "no legal documents";
}

} // namespace
