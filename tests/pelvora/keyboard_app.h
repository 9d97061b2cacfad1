// The running application driven by keyboard alone against the seeded backend, whose store the
// test reads back: real key events to the control that has the focus, no setters.
#pragma once

#include "tests/pelvora/seeded_app.h"

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <numeric>
#include <optional>

namespace movra::app_test {

class KeyboardApp : public SeededApp
{
public:
    // Opens a dialog route and waits for its content to have loaded and the focus to be in it.
    template<class View>
    View* open(const QString& route, const QList<QPair<QString, QString>>& query,
               const std::function<bool(View*)>& loaded, const char* what)
    {
        return SeededApp::open<View>(route, query, loaded, what, true);
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Where nothing has the focus yet (a page just signed in to), Tab on the window starts the
    // keyboard at the first control.
    void startKeyboard()
    {
        if (focused() == nullptr) {
            QTest::keyClick(&window(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        EXPECT_NE(focused(), nullptr) << "Tab on the window focuses nothing";
    }

    static std::string describe(const QWidget* w)
    {
        if (w == nullptr) {
            return "nothing";
        }
        QStringList path;
        for (const QWidget* p = w; p != nullptr && path.size() < 4; p = p->parentWidget()) {
            if (!p->objectName().isEmpty()) {
                path.prepend(p->objectName());
            }
        }
        return QStringLiteral("%1 in %2")
            .arg(QString::fromLatin1(w->metaObject()->className()), path.join(QLatin1Char('/')))
            .toStdString();
    }

    // A key to the control that has the focus, as the keyboard sends it.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr) << "nothing has the focus for key " << key;
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }

    // What a stop in a field is: its editor (a text field's line, a choice field's entry), not
    // its clear button.
    enum class Stop { editor, any };

    static bool holdsFocus(QWidget* field, Stop stop)
    {
        QWidget* now = focused();
        if (field == nullptr || now == nullptr || !(now == field || field->isAncestorOf(now))) {
            return false;
        }
        return stop == Stop::any || qobject_cast<QAbstractButton*>(now) == nullptr;
    }

    // Tab (Shift+Tab `backwards`) from where the focus is until it is in `field`; fails naming
    // the field when the keys never get there.
    static bool reach(QWidget* field, const char* what, Stop stop = Stop::editor, bool backwards = false)
    {
        if (field == nullptr) {
            ADD_FAILURE() << what << ": no such field";
            return false;
        }
        const QPointer<QWidget> target(field);
        for (int i = 0; i < 160 && target && !holdsFocus(target, stop); ++i) {
            if (backwards) {
                press(Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                press(Qt::Key_Tab);
            }
        }
        if (!target) {
            ADD_FAILURE() << what << ": the field went away while Tab went to it";
            return false;
        }
        const bool reached = holdsFocus(target, stop);
        EXPECT_TRUE(reached) << what << ": " << (backwards ? "Shift+Tab" : "Tab")
                             << " never reaches it (the focus is on " << describe(focused()) << ")";
        return reached;
    }

    // Types a text into a field reached by Tab: what it held selected and replaced.
    static void type(movra::MovraTextFormField* field, const QString& text, const char* what)
    {
        if (!reach(field, what)) {
            return;
        }
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        const QPointer<movra::MovraTextFormField> typedInto(field);
        QTest::keyClicks(focused(), text);
        QCoreApplication::processEvents();
        ASSERT_TRUE(typedInto) << what << ": the field went away while it was typed into";
        EXPECT_EQ(field->textField()->text(), text) << what << " (the focus is on " << describe(focused()) << ")";
    }

    // Space on a check box reached by Tab.
    static void toggle(movra::MovraCheckboxFormField* field, const char* what)
    {
        if (field == nullptr || field->checkboxes().isEmpty()) {
            ADD_FAILURE() << what << ": no check box";
            return;
        }
        if (!reach(field, what, Stop::any)) {
            return;
        }
        const bool was = field->checkboxes().front()->value();
        press(Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->checkboxes().front()->value() != was; }, 5000))
            << what << ": Space does not change it";
    }

    // Another option of a radio group, chosen with the arrow keys (and Space where none was
    // chosen); the index chosen.
    static int chooseNextRadio(movra::MovraRadioButtonFormField* field, const char* what)
    {
        if (field == nullptr || !reach(field, what, Stop::any)) {
            return -1;
        }
        const int was = field->activeIndex();
        const int count = int(field->buttons().size());
        press(was + 1 < count ? Qt::Key_Right : Qt::Key_Left);
        if (field->activeIndex() < 0) {
            press(Qt::Key_Space);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->activeIndex() >= 0 && field->activeIndex() != was; }, 5000))
            << what << ": the arrows chose no other option (" << field->activeIndex() << ")";
        return field->activeIndex() != was ? field->activeIndex() : -1;
    }

    // Another option of a choice field, chosen by keyboard: Down opens the list with the mark on
    // the chosen option; Escape closes it and keeps the value; opened again, an arrow moves the
    // mark and Return chooses. The label of what is chosen then.
    template<class Combo>
    static QString chooseAnother(Combo* combo, const char* what)
    {
        if (combo == nullptr || !reach(combo, what)) {
            return {};
        }
        auto& cubit = combo->cubit();
        const auto labelOf = [&] {
            return cubit.state().selectedOption ? cubit.state().selectedOption->label : QString();
        };
        const QString before = labelOf();
        const auto openList = [&] {
            press(Qt::Key_Down);
            return QTest::qWaitFor(
                [&] {
                    const auto& state = cubit.state();
                    return state.isOverlayVisible && !state.optionParents.isEmpty() &&
                           !state.optionParents.front().options.isEmpty();
                },
                10000);
        };
        if (!openList()) {
            ADD_FAILURE() << what << ": Down does not open the list with its options";
            return {};
        }
        if (!before.isEmpty()) {
            EXPECT_EQ(cubit.state().currentOptionIndex, cubit.state().selectedOptionIndex())
                << what << ": the mark does not start on the chosen option";
        }
        press(Qt::Key_Down);
        press(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cubit.state().isOverlayVisible; }, 5000))
            << what << ": Escape does not close the list";
        EXPECT_EQ(labelOf(), before) << what << ": Escape changed the value";
        EXPECT_TRUE(holdsFocus(combo, Stop::editor))
            << what << ": Escape took the focus away (" << describe(focused()) << ")";
        if (!openList()) {
            ADD_FAILURE() << what << ": Down does not open the list again";
            return {};
        }
        const auto& groups = cubit.state().optionParents;
        const qsizetype options = std::accumulate(groups.begin(), groups.end(), qsizetype(0),
                                                  [](qsizetype n, const auto& g) { return n + g.options.size(); });
        if (options == 1 && !before.isEmpty()) {
            // Nothing else to choose: Return on the mark keeps the one option.
            press(Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !cubit.state().isOverlayVisible; }, 5000))
                << what << ": Return does not close the list";
            EXPECT_EQ(labelOf(), before) << what;
            return labelOf();
        }
        const auto markedBefore = cubit.state().currentOptionIndex;
        press(Qt::Key_Down);
        if (cubit.state().currentOptionIndex == markedBefore || !cubit.state().focusedOption() ||
            cubit.state().focusedOption()->label == before) {
            press(Qt::Key_Up); // the chosen one was the last: the one above it
            if (cubit.state().focusedOption() && cubit.state().focusedOption()->label == before) {
                press(Qt::Key_Up);
            }
        }
        EXPECT_EQ(labelOf(), before) << what << ": moving the mark changed the value before Return";
        const QString marked = cubit.state().focusedOption() ? cubit.state().focusedOption()->label
                                                             : QStringLiteral("nothing");
        press(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cubit.state().isOverlayVisible && labelOf() != before; }, 5000))
            << what << ": Return chose nothing else (" << labelOf().toStdString() << "; marked " << marked.toStdString()
            << " before Return, now "
            << (cubit.state().focusedOption() ? cubit.state().focusedOption()->label.toStdString() : "nothing")
            << ", list " << (cubit.state().isOverlayVisible ? "open" : "closed") << ", focus on " << describe(focused())
            << ")";
        return labelOf();
    }

    template<class T>
    static QString chooseAnother(movra::MovraSimpleComboBox<T>* field, const char* what)
    {
        if (field == nullptr) {
            ADD_FAILURE() << what << ": no such field";
            return {};
        }
        return chooseAnother(field->comboBox(), what);
    }

    template<class T>
    static std::optional<T> chosen(const movra::MovraSimpleComboBox<T>* field)
    {
        if (!field) {
            return std::nullopt;
        }
        const auto& selected = field->comboBox()->cubit().state().selectedOption;
        return selected ? std::optional<T>(selected->value) : std::nullopt;
    }

    // Ctrl+Enter wherever the focus is in the dialog, and the dialog closes.
    static void saveByKeyboard(QWidget* dialog, const char* what)
    {
        const QPointer<QWidget> shown(dialog);
        press(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 20000))
            << what << ": Ctrl+Enter did not save and close it (the focus is on " << describe(focused()) << ")";
    }
};

} // namespace movra::app_test
