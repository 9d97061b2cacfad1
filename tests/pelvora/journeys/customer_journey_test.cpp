// A customer as the reception looks after one: found by name on the customers page, the details
// opened, an animal opened, the animal and the customer edited and saved; every list on screen
// shows the new state at once, and so does the customers page when the user comes back to it.
#include "tests/pelvora/journeys/journey.h"

namespace movra::journey {
namespace {

class CustomerJourney : public Journey
{
protected:
    // Jonas with the given last name, as a list ("Weber, Jonas") or a heading shows him.
    bool showsJonas(const QString& lastName, QWidget* root)
    {
        return root != nullptr && (showsText(lastName + QStringLiteral(", Jonas"), root) ||
                                   showsText(QStringLiteral("Jonas ") + lastName, root));
    }

    // The customers page's entries on screen that show Jonas with the given last name.
    QList<QWidget*> entriesShowing(const QString& lastName)
    {
        QList<QWidget*> entries;
        for (QWidget* entry : window().findChildren<QWidget*>(QStringLiteral("customerListItem"))) {
            if (showing(entry) && showsJonas(lastName, entry)) {
                entries.append(entry);
            }
        }
        return entries;
    }

    // Jonas's entry with the given last name, when it also shows `text`.
    QWidget* entryShowing(const QString& lastName, const QString& text)
    {
        for (QWidget* entry : entriesShowing(lastName)) {
            if (showsText(text, entry)) {
                return entry;
            }
        }
        return nullptr;
    }

    int entriesShown()
    {
        int count = 0;
        for (QWidget* entry : window().findChildren<QWidget*>(QStringLiteral("customerListItem"))) {
            count += showing(entry) ? 1 : 0;
        }
        return count;
    }

    // Searches the customers page for a last name and waits until it lists only Jonas's entry.
    void search(const QString& lastName)
    {
        QWidget* topBar = nullptr;
        ASSERT_TRUE(waitFor([&] { return (topBar = shown("customersTopBar")) != nullptr && editorIn(topBar); },
                            "the customers' search field"));
        typeInto(editorIn(topBar), lastName, "the customers' search field");
        ASSERT_TRUE(waitFor([&] { return entriesShown() == 1 && entriesShowing(lastName).size() == 1; },
                            qPrintable(QStringLiteral("the one entry of Jonas ") + lastName)));
    }

    // The details page's sidebar: the master column, or in a small window the summary above the
    // tabs.
    QWidget* sidebar()
    {
        QWidget* column = shown("customerDetailsSidebar");
        return column != nullptr ? column : shown("customerDetailsCompactSidebar");
    }

    // The customer or animal item of the details page's sidebar that shows `text` (the
    // customer's: Jonas with that last name).
    QWidget* sidebarItem(const QString& prefix, const QString& text)
    {
        const bool customer = prefix == QLatin1String("patientOwnerSidebarItem");
        QWidget* sidebar = this->sidebar();
        if (sidebar == nullptr) {
            return nullptr;
        }
        for (QWidget* item : sidebar->findChildren<QWidget*>()) {
            if (item->objectName().startsWith(prefix) && showing(item) &&
                (customer ? showsJonas(text, item) : showsText(text, item))) {
                return item;
            }
        }
        return nullptr;
    }

    // Opens the edit dialog from a sidebar item's edit control (in a small window, from the
    // item's details).
    QWidget* editFromSidebar(const QString& prefix, const QString& text, const char* what)
    {
        const int before = dialogs().size();
        clickAction(texts(&L10nInternal::tooltip_edit_medical_treatment), [&] { return sidebarItem(prefix, text); });
        if (HasFatalFailure()) {
            return nullptr;
        }
        return waitForDialog(before, what);
    }

    bool headerShows(const QString& text) { return showsText(text, shown("customerDetailsHeader")); }
    bool headerShowsJonas(const QString& lastName) { return showsJonas(lastName, shown("customerDetailsHeader")); }
};

TEST_F(CustomerJourney, FindsACustomerOpensTheDetailsAndAnAnimalEditsBothAndEveryListFollows)
{
    begin("customer");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());

    // Found by name.
    navigate("navigationCustomers", "customersPage");
    ASSERT_TRUE(waitFor([&] { return entriesShown() > 1; }, "the customers"));
    shot("customers");
    ASSERT_NO_FATAL_FAILURE(search(QStringLiteral("Weber")));
    // The list may build its rows anew at any time: an entry is looked up again for every check.
    ASSERT_TRUE(waitFor([&] { return entryShowing(QStringLiteral("Weber"), QStringLiteral("Rex")) != nullptr; },
                        "the customer's animal in the entry"));
    shot("found");

    // The details, opened from the customer's name.
    QWidget* name = shown("customerDetails", entryShowing(QStringLiteral("Weber"), QStringLiteral("Rex")));
    ASSERT_NE(name, nullptr);
    QAbstractButton* nameButton = name->findChild<QAbstractButton*>();
    click(nameButton ? static_cast<QWidget*>(nameButton) : name, "the customer's name");
    ASSERT_TRUE(waitFor([&] { return shown("customerDetailsLoaded") != nullptr; }, "the customer's details"));
    ASSERT_TRUE(waitFor([&] { return headerShowsJonas(QStringLiteral("Weber")); }, "the customer in the header"));
    shot("details");

    // An animal opened from the sidebar: its treatments.
    QWidget* rex = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (rex = sidebarItem(QStringLiteral("patientSidebarItem-"), QStringLiteral("Rex"))); },
                "the animal in the sidebar"));
    const QString rexId = rex->objectName().mid(QStringLiteral("patientSidebarItem-").size());
    clickTile(rex, "the animal");
    ASSERT_TRUE(waitFor([&] { return shown(qPrintable(QStringLiteral("treatmentsPage-") + rexId)) != nullptr; },
                        "the animal's treatments"));
    shot("animal");

    // The animal edited: the sidebar and the header show its new name at once.
    QWidget* dialog =
        editFromSidebar(QStringLiteral("patientSidebarItem-"), QStringLiteral("Rex"), "the animal dialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* animalName = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            return (animalName = editorIn(shown("single-animal-form-name", dialog))) &&
                   animalName->text() == QStringLiteral("Rex");
        },
        "the animal's name in the dialog"));
    // The weight is written as the application's language writes numbers (31,000 kg in German),
    // whatever the language of the machine.
    QLineEdit* weight = editorIn(shown("animalWeightInputKey", dialog));
    ASSERT_NE(weight, nullptr);
    const QString language = this->language();
    ASSERT_FALSE(language.isEmpty());
    EXPECT_EQ(weight->text().toStdString(),
              (QStringLiteral("31") + QLocale(language).decimalPoint() + QStringLiteral("000")).toStdString())
        << "in the language " << language.toStdString();
    typeInto(animalName, QStringLiteral("Rex Junior"), "the animal's name");
    // The seeded dog is recorded as a mixed breed; the dialog shows it, and every place shows it
    // after the save.
    QString breed;
    ASSERT_TRUE(waitFor(
        [&] {
            return editorIn(shown("animalBreedInput", dialog)) &&
                   !(breed = editorIn(shown("animalBreedInput", dialog))->text()).isEmpty();
        },
        "the breed shown"));
    shot("animal-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the animal dialog closes"));
    ASSERT_TRUE(
        waitFor([&] { return sidebarItem(QStringLiteral("patientSidebarItem-"), QStringLiteral("Rex Junior")); },
                "the new name in the sidebar"));
    ASSERT_TRUE(waitFor([&] { return headerShows(QStringLiteral("Rex Junior")); }, "the new name in the header"));
    EXPECT_TRUE(showsText(breed, sidebarItem(QStringLiteral("patientSidebarItem-"), QStringLiteral("Rex Junior"))))
        << "the new breed in the sidebar: " << breed.toStdString();
    EXPECT_TRUE(headerShows(breed)) << "the new breed in the header: " << breed.toStdString();
    EXPECT_TRUE(shown(qPrintable(QStringLiteral("treatmentsPage-") + rexId)) != nullptr) << "the animal stays active";
    shot("animal-saved");

    // The customer edited: the sidebar and the header show the new last name at once.
    QWidget* owner = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (owner = sidebarItem(QStringLiteral("patientOwnerSidebarItem"), QStringLiteral("Weber"))); },
        "the customer in the sidebar"));
    clickTile(owner, "the customer in the sidebar");
    ASSERT_TRUE(waitFor([&] { return shown("customerOverview") != nullptr; }, "the customer's overview"));
    dialog = editFromSidebar(QStringLiteral("patientOwnerSidebarItem"), QStringLiteral("Weber"), "the customer dialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* lastName = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            return (lastName = editorIn(shown("lastNameField", dialog))) && lastName->text() == QStringLiteral("Weber");
        },
        "the customer's last name in the dialog"));
    typeInto(lastName, QStringLiteral("Lindner"), "the customer's last name");
    shot("customer-dialog");
    // Saved from the keyboard, as a fast typist does.
    QTest::keyClick(lastName, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitForDialogsClosed(0, "the customer dialog closes"));
    ASSERT_TRUE(
        waitFor([&] { return sidebarItem(QStringLiteral("patientOwnerSidebarItem"), QStringLiteral("Lindner")); },
                "the new name in the sidebar"));
    ASSERT_TRUE(waitFor([&] { return headerShowsJonas(QStringLiteral("Lindner")); }, "the new name in the header"));
    EXPECT_TRUE(sidebarItem(QStringLiteral("patientSidebarItem-"), QStringLiteral("Rex Junior")));
    shot("customer-saved");

    // Back on the customers page: the entry shows both new names, found by the new one.
    navigate("navigationCustomers", "customersPage");
    ASSERT_TRUE(waitFor([&] { return entriesShown() > 1; }, "the customers"));
    ASSERT_NO_FATAL_FAILURE(search(QStringLiteral("Lindner")));
    ASSERT_TRUE(
        waitFor([&] { return entryShowing(QStringLiteral("Lindner"), QStringLiteral("Rex Junior")) != nullptr; },
                "the animal's new name in the entry"));
    EXPECT_TRUE(entryShowing(QStringLiteral("Lindner"), breed))
        << "the new breed in the entry: " << breed.toStdString();
    EXPECT_TRUE(entriesShowing(QStringLiteral("Weber")).isEmpty());
    shot("list-after-edits");
    finish();
}

} // namespace
} // namespace movra::journey
