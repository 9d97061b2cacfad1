// The application's keyboard table and the dialogs' keys in the running application against the
// seeded backend: each key does its work where it applies and nothing where it does not. Enter,
// Numpad Enter, Space and Select press the focused button, not a text field; Escape takes a
// dialog's close path (at once when nothing changed, through the data-loss question otherwise)
// and does nothing on a page; Ctrl+Enter runs a dialog's primary action and nothing elsewhere;
// the arrows move the focus between controls but stay in a text field; Control with an arrow and
// Page Up/Down scroll what holds the focus.
#include "tests/pelvora/keyboard_app.h"

#include "core/components/features/animal_edit/edit_animal_view.h"
#include "core/components/features/animal_edit/single_animal_form.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/forms/address/address_form.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/value_elements/value_elements.h"
#include "core/components/routes/route_arguments.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/proto/patient.pb.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

class KeyboardTable : public KeyboardApp
{
protected:
    movra::EditCustomerView* openCustomer()
    {
        return open<movra::EditCustomerView>(
            QStringLiteral("editCustomer"),
            {{QStringLiteral("patientOwnerId"), QString::fromLatin1(seed::kOwnerJonasWeber)}},
            [](movra::EditCustomerView* v) {
                movra::ContactDataForm* contact = v->contactDataForm();
                return v->anchorDialog() && v->personalDataForm() && v->addressForm() && contact &&
                       !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress() &&
                       !contact->phoneList()->rows().isEmpty();
            },
            "the customer dialog");
    }

    // The data-loss question, when it shows.
    QWidget* question()
    {
        for (QWidget* box : window().findChildren<QWidget*>(QStringLiteral("movra-message-box"))) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    }

    // The shown, enabled button of `within` with that label.
    static QAbstractButton* labelled(QWidget* within, const QString& label)
    {
        for (QAbstractButton* b : within->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->isEnabled() && (b->text() == label || b->accessibleName() == label)) {
                return b;
            }
        }
        return nullptr;
    }

    QWidget* shownPage(const char* name)
    {
        for (QWidget* w : window().findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }
};

// "+ Telefonnummer" takes each activating key and adds a row; in the phone number's own field
// the same keys type or do nothing, and never add a row nor save.
TEST_F(KeyboardTable, EnterNumpadEnterSpaceAndSelectPressTheFocusedButtonAndNoTextField)
{
    signIn();
    auto* view = openCustomer();
    ASSERT_NE(view, nullptr);
    movra::PhoneInputList* phones = view->contactDataForm()->phoneList();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier, "Enter"},
                {Qt::Key_Enter, Qt::KeypadModifier, "Numpad Enter"},
                {Qt::Key_Space, Qt::NoModifier, "Space"},
                {Qt::Key_Select, Qt::NoModifier, "Select"}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const qsizetype rows = phones->rows().size();
        ASSERT_TRUE(reach(phones->list()->addButton(), "+ Telefonnummer", Stop::any));
        press(key.key, key.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return phones->rows().size() == rows + 1; }, 10000))
            << "the button was not pressed: " << phones->rows().size() << " rows";
    }

    // In a text field: Enter and Select do nothing, Space types a space.
    movra::MovraTextFormField* city = view->addressForm()->cityField();
    ASSERT_TRUE(reach(city, "Ort"));
    const QString was = city->textField()->text();
    const qsizetype rows = phones->rows().size();
    press(Qt::Key_End);
    press(Qt::Key_Return);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    press(Qt::Key_Select);
    press(Qt::Key_Space);
    settle();
    EXPECT_EQ(city->textField()->text(), was + QLatin1Char(' '));
    EXPECT_EQ(phones->rows().size(), rows);
    EXPECT_TRUE(view->anchorDialog()->isVisible()) << "Enter in a text field saved or closed the dialog";
    EXPECT_TRUE(holdsFocus(city, Stop::editor)) << describe(focused());
}

// Escape closes an unchanged dialog at once and gives the focus back; in a changed one it asks
// first: Escape again closes only the question, "Continue editing" keeps the dialog, "Cancel
// editing" closes it and nothing is saved. On a page Escape does nothing.
TEST_F(KeyboardTable, EscapeTakesTheDialogsClosePathAndDoesNothingOnAPage)
{
    signIn();
    const auto before = row<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerJonasWeber);
    ASSERT_TRUE(before);

    // On the page.
    QWidget* page = shownPage("patientManagerPage");
    ASSERT_NE(page, nullptr);
    startKeyboard();
    const QPointer<QWidget> start = focused();
    ASSERT_NE(start, nullptr);
    press(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(focused(), start) << describe(focused());
    EXPECT_EQ(question(), nullptr);

    // An unchanged dialog.
    auto* view = openCustomer();
    ASSERT_NE(view, nullptr);
    QWidget* dialog = view;
    press(Qt::Key_Escape);
    EXPECT_TRUE(closes(dialog)) << "Escape did not close the unchanged dialog";
    EXPECT_EQ(question(), nullptr) << "an unchanged dialog asked before closing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == start; }, 5000))
        << "the focus did not come back: " << describe(focused());

    // A changed one.
    view = openCustomer();
    ASSERT_NE(view, nullptr);
    dialog = view->anchorDialog();
    type(view->addressForm()->cityField(), QStringLiteral("Bonn"), "Ort");
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, 10000)) << "no data-loss question";
    EXPECT_TRUE(dialog->isVisible());
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return question() == nullptr; }, 10000)) << "Escape left the question open";
    settle();
    EXPECT_TRUE(dialog->isVisible()) << "Escape in the question closed the dialog too";

    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, 10000));
    QAbstractButton* keep = labelled(question(), movra::dialog_texts::dataLossContinueEditing());
    ASSERT_NE(keep, nullptr);
    ASSERT_TRUE(reach(keep, "Continue editing", Stop::any));
    press(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return question() == nullptr; }, 10000));
    settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(view->addressForm()->cityField()->textField()->text(), QStringLiteral("Bonn"));

    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, 10000));
    QAbstractButton* discard = labelled(question(), movra::dialog_texts::dataLossCancelEditing());
    ASSERT_NE(discard, nullptr);
    ASSERT_TRUE(reach(discard, "Cancel editing", Stop::any));
    press(Qt::Key_Return);
    EXPECT_TRUE(closes(dialog)) << "\"Cancel editing\" did not close the dialog";
    const auto after = row<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerJonasWeber);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->city(), before->city()) << "a discarded change was saved";
}

// Ctrl+Enter (and Ctrl with the keypad's Enter) saves a dialog from any of its fields; on a page
// it does nothing.
TEST_F(KeyboardTable, CtrlEnterRunsTheDialogsPrimaryActionAndNothingOnAPage)
{
    signIn();
    QWidget* page = shownPage("patientManagerPage");
    ASSERT_NE(page, nullptr);
    startKeyboard();
    const QPointer<QWidget> start = focused();
    ASSERT_NE(start, nullptr);
    press(Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(focused(), start) << describe(focused());
    EXPECT_TRUE(page->isVisible());
    for (movra::MovraBasicDialog* dialog : window().findChildren<movra::MovraBasicDialog*>()) {
        EXPECT_FALSE(dialog->isVisible()) << "Ctrl+Enter on a page opened a dialog";
    }

    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* city;
    } saves[] = {{Qt::Key_Return, Qt::ControlModifier, "Bonn"},
                 {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "Koblenz"}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.city);
        auto* view = openCustomer();
        ASSERT_NE(view, nullptr);
        QWidget* dialog = view;
        type(view->addressForm()->cityField(), QString::fromLatin1(save.city), "Ort");
        // From a field further on: the keys work wherever the focus is in the dialog.
        ASSERT_TRUE(reach(view->contactDataForm()->phoneList()->rows().front()->numberField(), "Telefonnummer"));
        press(save.key, save.modifiers);
        EXPECT_TRUE(closes(dialog)) << "the dialog was not saved";
        EXPECT_EQ(question(), nullptr);
        const auto after = rowOnce<PatientOwner_PatientOwnerServiceDto>(
            seed::kPatientOwnerTable, QString::fromLatin1(seed::kOwnerJonasWeber),
            [&](const auto& now) { return now.city() == save.city; });
        EXPECT_TRUE(after);
    }
}

// The arrows move the focus to the nearest control in their direction; in a text field they move
// the caret and the focus stays.
TEST_F(KeyboardTable, TheArrowsMoveTheFocusBetweenControlsButStayInATextField)
{
    signIn();
    auto* view = openCustomer();
    ASSERT_NE(view, nullptr);
    movra::MovraTextFormField* first = view->personalDataForm()->firstNameField();
    ASSERT_TRUE(reach(first, "Vorname"));
    QLineEdit* line = first->textField()->lineEdit();
    ASSERT_NE(line, nullptr);
    ASSERT_GE(line->text().size(), 2);
    press(Qt::Key_End);
    const int end = line->cursorPosition();
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right}) {
        press(key);
        EXPECT_EQ(focused(), line) << "arrow " << key << " left the text field for " << describe(focused());
    }
    press(Qt::Key_Left);
    EXPECT_EQ(line->cursorPosition(), end - 1) << "Left did not move the caret";

    // From "+ Telefonnummer": Up goes to a control above it, Down comes back below that.
    QAbstractButton* add = view->contactDataForm()->phoneList()->list()->addButton();
    ASSERT_TRUE(reach(add, "+ Telefonnummer", Stop::any));
    const auto top = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
    press(Qt::Key_Up);
    QWidget* above = focused();
    ASSERT_NE(above, nullptr);
    EXPECT_NE(above, add) << "Up did not move the focus";
    EXPECT_LT(top(above), top(add)) << describe(above);
    // From a button the arrow moves; a text field keeps it, so come back down from a button only.
    if (qobject_cast<QAbstractButton*>(above) != nullptr) {
        press(Qt::Key_Down);
        EXPECT_GT(top(focused()), top(above)) << describe(focused());
    }
}

// Page Down and Page Up scroll the dialog's content by a page, Control with Up and Down by a
// line, with the focus in one of its fields or on one of its buttons; where there is nothing
// further to scroll they do nothing, and the focus stays where it is.
TEST_F(KeyboardTable, PageKeysAndControlArrowsScrollWhatHoldsTheFocus)
{
    signIn();
    window().resize(1280, 600); // the animal's dialog is taller than this
    const auto bello = row<Animal_PatientServiceDto>(seed::kAnimalTable, seed::kAnimalBello);
    ASSERT_TRUE(bello);
    movra::routes::EditAnimalArguments arguments{
        movra::PatientOwnerId(QString::fromStdString(bello->patient_owner_id())), false,
        movra::TypedAnimalId(QString::fromStdString(bello->id()), false)};
    auto* view = open<movra::EditAnimalView>(
        QStringLiteral("editAnimal"), arguments.query(),
        [](movra::EditAnimalView* v) { return v->anchorDialog() && v->singleAnimalForm() && v->weightForm(); },
        "the animal dialog");
    ASSERT_NE(view, nullptr);
    QScrollBar* bar = view->anchorDialog()->contentScrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > bar->pageStep(); }, 10000))
        << "the content does not scroll: " << bar->maximum();
    ASSERT_TRUE(reach(view->singleAnimalForm()->nameField(), "Rufname"));
    bar->setValue(0);
    settle();
    press(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0) << "nothing lies above";
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), bar->pageStep())) << "Page Down";
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), bar->pageStep() + bar->singleStep())) << "Ctrl+Down";
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), bar->pageStep())) << "Ctrl+Up";
    press(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0) << "Page Up";
    EXPECT_TRUE(holdsFocus(view->singleAnimalForm()->nameField(), Stop::editor))
        << "scrolling moved the focus to " << describe(focused());

    // Reaching "+ Gewicht" scrolls it into view; from there by a line each way.
    QAbstractButton* addWeight = view->weightForm()->list()->addButton();
    ASSERT_TRUE(reach(addWeight, "+ Gewicht", Stop::any));
    settle();
    const int shown = bar->value();
    ASSERT_GT(shown, bar->singleStep()) << "the button lies lower than a line";
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), shown - bar->singleStep()) << "Ctrl+Up";
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), shown) << "Ctrl+Down";
    bar->setValue(bar->maximum());
    press(Qt::Key_Down, Qt::ControlModifier);
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum()) << "nothing lies below";
    EXPECT_EQ(focused(), addWeight) << describe(focused());
}

// A dropdown button (a case's further process steps on the patients page): Return opens its
// list with the keyboard on the first entry, the arrows move between the entries, Escape closes
// it and gives the keyboard back to the button; Tab on the button goes on past it, not into the
// list.
TEST_F(KeyboardTable, ADropdownButtonOpensWithEnterItsEntriesTakeTheArrowsAndEscapeAndTabLeaveIt)
{
    signIn();
    movra::MovraDropdownButton* dropdown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* candidate : window().findChildren<movra::MovraDropdownButton*>()) {
                if (candidate->isVisible() && candidate->trigger() && candidate->trigger()->isEnabled()) {
                    dropdown = candidate;
                    return true;
                }
            }
            return false;
        },
        20000))
        << "no dropdown button on the patients page";
    const QPointer<movra::MovraDropdownButton> shown(dropdown);
    startKeyboard();
    ASSERT_TRUE(reach(dropdown->trigger(), "the dropdown button", Stop::any));
    QWidget* trigger = focused();

    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown && shown->isExpanded() && !shown->entries().isEmpty(); }, 10000))
        << "Enter did not open the list";
    const QList<QWidget*> entries = dropdown->entries();
    const auto onEntry = [&](int index) {
        QWidget* now = focused();
        return now != nullptr && (now == entries.at(index) || entries.at(index)->isAncestorOf(now));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return onEntry(0); }, 5000))
        << "the keyboard is not on the first entry but on " << describe(focused());
    if (entries.size() > 1) {
        press(Qt::Key_Down);
        EXPECT_TRUE(onEntry(1)) << "Down: " << describe(focused());
        press(Qt::Key_Up);
        EXPECT_TRUE(onEntry(0)) << "Up: " << describe(focused());
    }
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown && !shown->isExpanded(); }, 5000)) << "Escape left the list open";
    EXPECT_TRUE(QTest::qWaitFor([&] { return focused() == trigger; }, 5000))
        << "the keyboard did not come back to the button: " << describe(focused());

    press(Qt::Key_Tab);
    settle();
    EXPECT_FALSE(shown && shown->isExpanded()) << "Tab opened the list";
    EXPECT_NE(focused(), trigger) << "Tab did not leave the button";
    for (QWidget* entry : entries) {
        EXPECT_FALSE(focused() != nullptr && (focused() == entry || entry->isAncestorOf(focused())))
            << "Tab went into the list";
    }
}

} // namespace
