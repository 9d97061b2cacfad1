// A receptionist who works by keyboard alone: from the customers list to a customer, into the
// customer's dialog, through every field, a change saved, and back. Every control is reached in
// the order the screen shows it, Return opens the customer that is marked, and the focus comes
// back to where it was.
#include "tests/pelvora/journeys/journey.h"

namespace movra::journey {
namespace {

class KeyboardJourney : public Journey
{
protected:
    static QWidget* focused() { return QApplication::focusWidget(); }

    // A key to the control that has the focus, as the keyboard sends it.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr) << "nothing has the focus for key " << key;
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }

    static QWidget* ancestorNamed(QWidget* widget, const QString& name)
    {
        for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
            if (w->objectName() == name) {
                return w;
            }
        }
        return nullptr;
    }

    static QRect onWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

    // What the focused control is, for a failure message.
    static std::string describe(const QWidget* w)
    {
        if (w == nullptr) {
            return "nothing";
        }
        QStringList path;
        for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
            if (!p->objectName().isEmpty()) {
                path.prepend(p->objectName());
            }
        }
        const QRect r = onWindow(w);
        return QStringLiteral("%1 '%2' at %3,%4 in %5")
            .arg(QString::fromLatin1(w->metaObject()->className()), textOf(w).left(40))
            .arg(r.x())
            .arg(r.y())
            .arg(path.mid(std::max<qsizetype>(0, path.size() - 4)).join(QLatin1Char('/')))
            .toStdString();
    }

    // b comes after a as a person reads: further down, or on the same line further right.
    static bool readsAfter(const QRect& a, const QRect& b)
    {
        const bool sameLine = a.top() < b.bottom() && b.top() < a.bottom();
        return sameLine ? b.left() > a.left() : b.top() > a.top();
    }

    // The name the customer entry shows first ("Weber, Jonas").
    QString entryName(QWidget* entry)
    {
        QWidget* details = entry ? shown("customerDetails", entry) : nullptr;
        if (details == nullptr) {
            return {};
        }
        for (QWidget* w : details->findChildren<QWidget*>()) {
            if (showing(w) && textOf(w).contains(QLatin1Char(','))) {
                return textOf(w);
            }
        }
        return {};
    }

    // Tab from the focused control until the focus leaves `area` (or comes back to where it
    // started); the controls it stopped at inside.
    QList<QWidget*> tabThrough(QWidget* area, int limit = 80)
    {
        QList<QWidget*> stops;
        QWidget* start = focused();
        if (start != nullptr && area->isAncestorOf(start)) {
            stops.append(start);
        }
        for (int i = 0; i < limit; ++i) {
            press(Qt::Key_Tab);
            QWidget* now = focused();
            if (now == nullptr || !area->isAncestorOf(now) || stops.contains(now)) {
                break;
            }
            stops.append(now);
        }
        return stops;
    }

    QString lastNameOf(const QString& listed) { return listed.section(QLatin1Char(','), 0, 0).trimmed(); }
};

TEST_F(KeyboardJourney, FromTheListToACustomerAndItsDialogAndBackByKeyboardAlone)
{
    begin("keyboard");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());
    navigate("navigationCustomers", "customersPage");
    QWidget* list = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            list = shown("customersList");
            int loaded = 0;
            for (QWidget* entry : window().findChildren<QWidget*>(QStringLiteral("customerListItem"))) {
                loaded += showing(entry) && !entryName(entry).isEmpty() ? 1 : 0;
            }
            return list != nullptr && loaded >= 3;
        },
        "three customers loaded"));
    shot("customers");

    // Into the list from the search field: its first entry.
    QWidget* search = editorIn(shown("customersTopBar"));
    ASSERT_NE(search, nullptr);
    click(search, "the search field");
    for (int i = 0; i < 5 && !(focused() && list->isAncestorOf(focused())); ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_TRUE(focused() && list->isAncestorOf(focused())) << describe(focused());
    QWidget* first = ancestorNamed(focused(), QStringLiteral("customerListItem"));
    ASSERT_NE(first, nullptr);

    // Down twice marks the third customer.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QWidget* marked = ancestorNamed(focused(), QStringLiteral("customerListItem"));
    ASSERT_NE(marked, nullptr) << describe(focused());
    ASSERT_NE(marked, first);
    const QString markedName = entryName(marked);
    ASSERT_FALSE(markedName.isEmpty());
    QWidget* markedStop = focused();
    shot("marked");

    // Out of the list and back in: the same customer, not the first one.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_FALSE(focused() && list->isAncestorOf(focused())) << describe(focused());
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), markedStop) << describe(focused()) << " instead of the marked " << markedName.toStdString();

    // Tab goes through the entry's controls in the order they are shown, "Add animal" among
    // them, and on out of the list to the navigation.
    const QList<QWidget*> entryStops = tabThrough(marked);
    ASSERT_GE(entryStops.size(), 2);
    for (qsizetype i = 1; i < entryStops.size(); ++i) {
        EXPECT_TRUE(readsAfter(onWindow(entryStops[i - 1]), onWindow(entryStops[i])))
            << describe(entryStops[i]) << " after " << describe(entryStops[i - 1]);
    }
    const QStringList addAnimal = texts(&L10nInternal::customers_customer_list_item_action_add_animal);
    EXPECT_TRUE(std::any_of(entryStops.begin(), entryStops.end(), [&](QWidget* w) {
        return addAnimal.contains(textOf(w));
    })) << "the entry's \"Add animal\" is reached";
    ASSERT_NE(focused(), nullptr);
    EXPECT_FALSE(list->isAncestorOf(focused())) << "Tab leaves the list: " << describe(focused());
    EXPECT_NE(ancestorNamed(focused(), QStringLiteral("movra-navigation-bar")), nullptr)
        << "the navigation follows the list: " << describe(focused());
    shot("after-the-list");

    // Shift+Tab comes back to the marked customer; Return on it opens that customer.
    for (int i = 0; i < entryStops.size() && focused() != entryStops.constFirst(); ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    ASSERT_EQ(focused(), entryStops.constFirst()) << describe(focused());
    press(Qt::Key_Return);
    QWidget* details = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (details = shown("customerDetailsLoaded")) != nullptr; }, "the customer's details"));
    ASSERT_TRUE(waitFor([&] { return showsText(lastNameOf(markedName), shown("customerDetailsHeader")); },
                        qPrintable(QStringLiteral("the marked customer ") + markedName)));
    shot("details");

    // The details in screen order: the back arrow, the sidebar, then the header and the tab.
    ASSERT_TRUE(waitFor([&] { return focused() != nullptr && details->isAncestorOf(focused()); },
                        "the focus on the details page"));
    QWidget* back = shown("sidebar-headline-back", details);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(focused(), back) << "a page the keyboard comes to starts on its first control, not on the back arrow";
    for (int i = 0; i < 40 && focused() != back; ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    ASSERT_EQ(focused(), back) << describe(focused());
    const QList<QWidget*> pageStops = tabThrough(details);
    // A small window has no master column: the summary stands above the tabs, and every stop
    // reads after the one before.
    QWidget* master = shown("master-column", details);
    for (qsizetype i = 1; i < pageStops.size(); ++i) {
        const bool leftBefore = master != nullptr && master->isAncestorOf(pageStops[i - 1]);
        const bool leftNow = master != nullptr && master->isAncestorOf(pageStops[i]);
        EXPECT_TRUE(leftBefore == leftNow ? readsAfter(onWindow(pageStops[i - 1]), onWindow(pageStops[i])) : leftBefore)
            << describe(pageStops[i]) << " after " << describe(pageStops[i - 1]);
    }
    QWidget* owner = shown("patientOwnerSidebarItem", details);
    ASSERT_NE(owner, nullptr);
    QAbstractButton* edit = buttonLabelled(texts(&L10nInternal::tooltip_edit_medical_treatment), owner);
    // A small window shows the chosen customer's details in a dialog, with the edit button there.
    QAbstractButton* showDetails =
        edit != nullptr ? nullptr : buttonLabelled(texts(&L10nInternal::tooltip_info_owner_patient), owner);
    QAbstractButton* opener = edit != nullptr ? edit : showDetails;
    ASSERT_NE(opener, nullptr);
    EXPECT_TRUE(pageStops.contains(opener)) << "the customer's edit or details button is reached";

    // The customer's dialog from its edit button.
    for (int i = 0; i < 40 && focused() != opener; ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_EQ(focused(), opener) << describe(focused());
    press(Qt::Key_Return);
    QWidget* customerDetails = nullptr;
    if (showDetails != nullptr) {
        ASSERT_TRUE(waitFor(
            [&] {
                for (QWidget* w : window().findChildren<QWidget*>()) {
                    if (w->inherits("movra::MovraSimpleDialog") && showing(w)) {
                        customerDetails = w;
                    }
                }
                return customerDetails != nullptr && focused() != nullptr && customerDetails->isAncestorOf(focused());
            },
            "the customer's details dialog, with the focus"));
        shot("customer-details");
        edit = buttonLabelled(texts(&L10nInternal::tooltip_edit_medical_treatment), customerDetails);
        ASSERT_NE(edit, nullptr);
        for (int i = 0; i < 40 && focused() != edit; ++i) {
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(focused(), edit) << describe(focused());
        press(Qt::Key_Return);
    }
    QWidget* dialog = waitForDialog(0, "the customer dialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* lastName = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            lastName = editorIn(shown("lastNameField", dialog));
            return lastName != nullptr && lastName->text() == lastNameOf(markedName) && focused() &&
                   dialog->isAncestorOf(focused());
        },
        "the customer's last name in the dialog, with the focus"));
    shot("dialog");

    // Every field of the dialog is reached by Tab.
    QList<QWidget*> dialogStops;
    for (int i = 0; i < 120; ++i) {
        QWidget* now = focused();
        if (now == nullptr || dialogStops.contains(now)) {
            break;
        }
        dialogStops.append(now);
        press(Qt::Key_Tab);
    }
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>()) {
        if (showing(field) && field->isEnabled() && (field->focusPolicy() & Qt::TabFocus)) {
            EXPECT_TRUE(dialogStops.contains(field))
                << "not reached by Tab: " << describe(field) << "\n  reached: " << [&] {
                       std::string all;
                       for (QWidget* stop : dialogStops) {
                           all += describe(stop) + "\n    ";
                       }
                       return all;
                   }();
        }
    }
    EXPECT_TRUE(dialogStops.contains(lastName));

    // A change, saved from the keyboard.
    for (int i = 0; i < 120 && focused() != lastName; ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_EQ(focused(), lastName) << describe(focused());
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(lastName, QStringLiteral("Keyboard"));
    shot("changed");
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitForDialogsClosed(0, "the dialog closes"));

    // The focus is back on the edit button, also once the page has shown the saved name (the
    // sidebar is built anew then).
    ASSERT_TRUE(waitFor([&] { return showsText(QStringLiteral("Keyboard"), shown("customerDetailsHeader")); },
                        "the new name in the header"));
    owner = shown("patientOwnerSidebarItem", shown("customerDetailsLoaded"));
    ASSERT_NE(owner, nullptr);
    // In a small window the details dialog closed for the edit: the focus is on its opener.
    edit = buttonLabelled(showDetails != nullptr ? texts(&L10nInternal::tooltip_info_owner_patient)
                                                 : texts(&L10nInternal::tooltip_edit_medical_treatment),
                          owner);
    EXPECT_NE(edit, nullptr);
    EXPECT_EQ(focused(), edit) << describe(focused());
    shot("saved");

    // An animal chosen from the sidebar with Return: its treatments, and the keyboard stays on it.
    QWidget* animal = nullptr;
    QWidget* sidebar = shown("customerDetailsSidebar");
    if (sidebar == nullptr) {
        sidebar = shown("customerDetailsCompactSidebar");
    }
    ASSERT_NE(sidebar, nullptr);
    for (QWidget* item : sidebar->findChildren<QWidget*>()) {
        if (item->objectName().startsWith(QStringLiteral("patientSidebarItem-")) && showing(item)) {
            animal = item;
            break;
        }
    }
    ASSERT_NE(animal, nullptr);
    const QString animalId = animal->objectName().mid(QStringLiteral("patientSidebarItem-").size());
    for (int i = 0; i < 40 && !(focused() && animal->isAncestorOf(focused())); ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_TRUE(focused() && animal->isAncestorOf(focused())) << describe(focused());
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown(qPrintable(QStringLiteral("treatmentsPage-") + animalId)) != nullptr; },
                        "the animal's treatments"));
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* now = focused();
            return now != nullptr && now->parentWidget() != nullptr &&
                   ancestorNamed(now, QStringLiteral("patientSidebarItem-") + animalId) != nullptr;
        },
        "the focus on the chosen animal"));
    shot("animal");

    // And back to the list by the back arrow.
    back = shown("sidebar-headline-back", shown("customerDetailsLoaded"));
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 40 && focused() != back; ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    }
    ASSERT_EQ(focused(), back) << describe(focused());
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown("customersList") != nullptr; }, "the customers list again"));
    // The keyboard is back on the customer just visited (listed under the new name now), not in
    // the search field.
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* entry = focused() ? ancestorNamed(focused(), QStringLiteral("customerListItem")) : nullptr;
            return entry != nullptr && lastNameOf(entryName(entry)) == QStringLiteral("Keyboard");
        },
        "the keyboard on the customer just visited"))
        << describe(focused());
    shot("back");
    finish();
}

} // namespace
} // namespace movra::journey
