// A case as a practice works it: a new customer with an animal, a case admitted for the animal,
// an internal and a reference-lab order added, an unassigned lab result assigned to the case, the
// result read as a table and as a chart and sent by e-mail. After every change each list on screen
// shows the new state without a reload.
#include "tests/pelvora/journeys/journey.h"

#include <QGraphicsView>
#include <QScrollBar>

namespace movra::journey {
namespace {

class CaseJourney : public Journey
{
protected:
    // Picks an entry of a search field with the keyboard alone: the search text typed (or Down to
    // open the whole list), Down marks the first entry, Enter takes it. Returns what the field
    // shows then.
    QString pickByKeys(QWidget* field, const char* what, const QString& search = {})
    {
        QLineEdit* editor = editorIn(field);
        EXPECT_NE(editor, nullptr) << what;
        if (editor == nullptr) {
            return {};
        }
        click(editor, what);
        // The keys go where the focus is, as the keyboard sends them: below the large size the
        // list covers the window with a search field of its own, which takes the focus.
        const auto keys = [editor] {
            QWidget* focused = QApplication::focusWidget();
            return focused != nullptr ? focused : editor;
        };
        if (search.isEmpty()) {
            QTest::keyClick(keys(), Qt::Key_Down);
        } else {
            QTest::keyClicks(keys(), search);
        }
        // A search answers after a pause: the first row names what was searched for.
        if (!waitFor(
                [&] {
                    const movra::testing::ComboBoxRow first = movra::testing::shownComboBoxRow(0);
                    return first && (search.isEmpty() || showsText(search, first));
                },
                what)) {
            return {};
        }
        const QString before = editor->text();
        QTest::keyClick(keys(), Qt::Key_Down);
        // A list of plain names shows the marked name in the field; a list of tiles marks the row.
        if (search.isEmpty() && !waitFor([&] { return !editor->text().isEmpty() && editor->text() != before; }, what)) {
            return {};
        }
        QTest::keyClick(keys(), Qt::Key_Return);
        if (!waitFor([&] { return !movra::testing::shownComboBoxRow(0); }, what)) {
            return {};
        }
        return editor->text();
    }

    // The case's treatment record (the timeline) on its details page.
    QWidget* timeline()
    {
        QWidget* details = shown("medicalCaseDetailsLoaded");
        return details != nullptr ? shown("treatmentRecord", details) : nullptr;
    }

    // Whether the part named `name` (under `root`, the window when null) is shown and shows `text`.
    bool partShows(const char* name, const QString& text, QWidget* root = nullptr)
    {
        QWidget* part = shown(name, root);
        return part != nullptr && showsText(text, part);
    }

    // The text field of a form field that is shown and enabled, else null.
    QLineEdit* enabledEditor(const char* field, QWidget* root)
    {
        QLineEdit* editor = editorIn(shown(field, root));
        return editor != nullptr && editor->isEnabled() ? editor : nullptr;
    }

    // The unread marks on the steps of a case's process bar.
    static int unreadMarks(QWidget* root)
    {
        int marks = 0;
        for (QWidget* bar : root->findChildren<QWidget*>(QStringLiteral("medicalCaseProcessBar"))) {
            for (QWidget* badge : bar->findChildren<QWidget*>(QStringLiteral("movraBadge"))) {
                marks += showing(badge) ? 1 : 0;
            }
        }
        return marks;
    }

    // The steps of a case's process bar: one per treatment, with the admission and the check-out.
    // (A small window's collapsing summary holds a second bar for its slim form: one is counted.)
    static int processSteps(QWidget* root)
    {
        if (root == nullptr) {
            return -1;
        }
        for (QWidget* bar : root->findChildren<QWidget*>(QStringLiteral("medicalCaseProcessBar"))) {
            if (showing(bar)) {
                int steps = 0;
                for (QWidget* item : bar->findChildren<QWidget*>()) {
                    steps += item->inherits("movra::MovraProcessItem") && showing(item) ? 1 : 0;
                }
                return steps;
            }
        }
        return 0;
    }

    // An action of the shown case: a button of its page, or in a small window, which has no
    // master column, an action of the details that its summary's customer and animal offer.
    void clickCaseAction(const QStringList& labels)
    {
        QWidget* page = shown("medicalCaseDetailsLoaded");
        ASSERT_NE(page, nullptr);
        if (shown("master-column", page) != nullptr) {
            clickButton(labels, page);
            return;
        }
        clickAction(labels,
                    [&] { return shown("patientOwnerAndPatientSideBarItem", shown("medicalCaseDetailsLoaded")); });
    }
};

TEST_F(CaseJourney, CreatesACustomerWithAnAnimalAdmitsOrdersAssignsReadsAndSendsAResult)
{
    begin("case");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());

    // A new customer with an animal.
    navigate("navigationCustomers", "customersPage");
    clickButton(texts(&L10nInternal::customers_list_page_button_title), shown("customersTopBar"));
    QWidget* dialog = waitForDialog(0, "the customer dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("editCustomerDialog", dialog) != nullptr; }, "the customer form"));
    clickNamed("radio-1", shown("salutationField", dialog));
    typeInto(shown("firstNameField", dialog), QStringLiteral("Greta"), "the first name");
    typeInto(shown("lastNameField", dialog), QStringLiteral("Lindqvist"), "the last name");
    typeInto(shown("streetAndNumberInputKey", dialog), QStringLiteral("Auenweg 7"), "the street");
    typeInto(shown("postalCodeInput", dialog), QStringLiteral("53111"), "the postal code");
    typeInto(shown("cityInput", dialog), QStringLiteral("Bonn"), "the city");
    typeInto(shown("e-mail-input", dialog), QStringLiteral("greta.lindqvist@example.org"), "the e-mail address");
    shot("customer-dialog");
    // "Add animal" saves the customer and goes on to the animal dialog.
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitFor([&] { return shown("editAnimalDialog") != nullptr; }, "the animal dialog"));
    dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    typeInto(shown("single-animal-form-name", dialog), QStringLiteral("Fiete"), "the animal's name");
    const QString species = pickByKeys(shown("animalSpeciesInput", dialog), "the species");
    ASSERT_FALSE(species.isEmpty());
    ASSERT_TRUE(waitFor([&] { return enabledEditor("animalBreedInput", dialog) != nullptr; }, "the breed field"));
    EXPECT_FALSE(pickByKeys(shown("animalBreedInput", dialog), "the breed").isEmpty());
    clickNamed("radio-1", shown("animalBreedTypeInput", dialog));
    typeInto(shown("animalBirthdayInput", dialog), QStringLiteral("01.03.2020"), "the birthday");
    EXPECT_FALSE(pickByKeys(shown("animalGenderInput", dialog), "the sex").isEmpty());
    shot("animal-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the animal dialog closes"));
    // The list jumps to the new customer, who shows the new animal.
    ASSERT_TRUE(waitFor(
        [&] {
            return partShows("customersList", QStringLiteral("Lindqvist, Greta")) &&
                   partShows("customersList", QStringLiteral("Fiete"));
        },
        "the new customer with the animal in the customer list"));
    shot("customer-created");

    // A case admitted for the animal.
    navigate("navigationPatients", "patientManagerPage");
    clickButton(texts(&L10nInternal::medical_case_list_page_button_title), shown("medicalCasesTopBar"));
    dialog = waitForDialog(0, "the case dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("examinationPatient", dialog) != nullptr; }, "the case form"));
    shot("case-dialog-open");
    pickByKeys(shown("examinationPatient", dialog), "the patient", QStringLiteral("Fiete"));
    EXPECT_TRUE(
        waitFor([&] { return partShows("examinationPatient", QStringLiteral("Fiete"), dialog); }, "the animal chosen"));
    typeInto(shown("examinationReason", dialog), QStringLiteral("Limps on the left foreleg"), "the reason");
    ASSERT_TRUE(
        waitFor([&] { return enabledEditor("examinationResponsible", dialog) != nullptr; }, "the responsible vet"));
    if (enabledEditor("examinationResponsible", dialog)->text().isEmpty()) {
        EXPECT_FALSE(pickByKeys(shown("examinationResponsible", dialog), "the responsible vet").isEmpty());
    }
    shot("case-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the case dialog closes"));
    // The patient list jumps to the new case.
    ASSERT_TRUE(waitFor([&] { return partShows("medicalCasesList", QStringLiteral("Limps on the left foreleg")); },
                        "the new case in the patient list"));
    shot("case-admitted");

    // The case's details: the timeline is empty and offers to add a treatment.
    // The case's entry in the patient list, looked up anew: the list rebuilds entries it reads again.
    const auto caseEntry = [&]() -> QWidget* {
        QWidget* list = shown("medicalCasesList");
        for (QWidget* item :
             list ? list->findChildren<QWidget*>(QStringLiteral("medicalCaseListItem")) : QList<QWidget*>{}) {
            if (showing(item) && showsText(QStringLiteral("Limps on the left foreleg"), item)) {
                return item;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return caseEntry() != nullptr; }, "the new case's entry"));
    const int listStepsBefore = processSteps(caseEntry());
    clickText(QStringLiteral("Limps on the left foreleg"), caseEntry, "the new case");
    ASSERT_TRUE(waitFor([&] { return shown("medicalCaseDetailsLoaded") != nullptr; }, "the case's details"));
    ASSERT_TRUE(waitFor([&] { return shown("medicalTreatmentsEmptyView") != nullptr; }, "the empty timeline"));
    shot("case-details");
    const int stepsBefore = processSteps(shown("medicalCaseDetailsLoaded"));

    // An internal lab order from the empty timeline's offer.
    clickButton(texts(&L10nInternal::medical_treatments_empty_state_action), shown("medicalTreatmentsEmptyView"));
    dialog = waitForDialog(0, "the internal lab order dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(
        waitFor([&] { return shown("labProfileEditDialog", dialog) != nullptr; }, "the internal lab order form"));
    shot("internal-order-dialog-open");
    typeInto(shown("labProfileReason", dialog), QStringLiteral("Inflammation values"), "the order's description");
    {
        QLineEdit* profiles = editorIn(shown("labProfileProfiles", dialog));
        ASSERT_NE(profiles, nullptr);
        click(profiles, "the lab profiles");
        QTest::keyClick(profiles, Qt::Key_Down);
        ASSERT_TRUE(
            waitFor([&] { return static_cast<bool>(movra::testing::shownComboBoxRow(0)); }, "the lab profiles' list"));
        shot("internal-order-profiles");
        QTest::keyClick(profiles, Qt::Key_Down);
        QTest::keyClick(profiles, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return shown("selectedLabProfile", dialog) != nullptr; }, "a chosen lab profile"));
    }
    shot("internal-order-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the internal lab order dialog closes"));
    // The timeline shows the new order at once.
    ASSERT_TRUE(waitFor(
        [&] {
            return partShows("treatmentRecord", QStringLiteral("Inflammation values"),
                             shown("medicalCaseDetailsLoaded"));
        },
        "the internal order in the case's timeline"));
    // The case's process in the sidebar gains the order's step.
    EXPECT_TRUE(waitFor([&] { return processSteps(shown("medicalCaseDetailsLoaded")) == stepsBefore + 1; },
                        "the internal order in the case's process"));
    shot("internal-order-created");

    // A reference-lab order from the case dialog, which lists the internal order. In a small
    // window the action is one of the case's details, which close as the case dialog opens.
    clickCaseAction(texts(&L10nInternal::medical_case_details_action_create_lab_order));
    dialog = waitForDialog(0, "the case dialog for the case");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shown("medicalCaseOverlay"), nullptr) << "the case's details stay open under the case dialog";
    ASSERT_TRUE(waitFor([&] { return partShows("internalLabSection", QStringLiteral("Inflammation values"), dialog); },
                        "the internal order in the case dialog"));
    shot("case-dialog-with-order");
    QWidget* addExternal = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* section = shown("externalLabSection", dialog);
            return section != nullptr && (addExternal = shown("addLabOrderButton", section)) != nullptr;
        },
        "the reference-lab section's add button"));
    click(addExternal, "the reference-lab section's add button");
    QWidget* external = waitForDialog(1, "the reference-lab order dialog");
    ASSERT_NE(external, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("externalLabProfileEditForm", external) != nullptr; },
                        "the reference-lab order form"));
    shot("external-order-dialog-open");
    typeInto(shown("externalLabReason", external), QStringLiteral("Joint fluid culture"), "the order's description");
    EXPECT_FALSE(pickByKeys(shown("externalLabLaboratory", external), "the laboratory").isEmpty());
    ASSERT_TRUE(waitFor([&] { return shown("externalLabTestGuides", external) != nullptr; }, "the order's fields"));
    ASSERT_TRUE(
        waitFor([&] { return enabledEditor("externalLabSpecies", external) != nullptr; }, "the laboratory's species"));
    if (enabledEditor("externalLabSpecies", external)->text().isEmpty()) {
        EXPECT_FALSE(pickByKeys(shown("externalLabSpecies", external), "the laboratory's species").isEmpty());
    }
    pickByKeys(shown("externalLabTestGuides", external), "the test", QStringLiteral("Schilddr"));
    EXPECT_TRUE(
        waitFor([&] { return partShows("externalLabTestGuides", QStringLiteral("Schilddrüsenprofil T4"), external); },
                "the chosen test"));
    shot("external-order-dialog");
    clickNamed("primaryButton", external);
    // A new order with tests is followed by its next steps.
    ASSERT_TRUE(waitFor([&] { return shown("externalLabNextStepsDialog") != nullptr; }, "the next steps"));
    shot("external-order-next-steps");
    clickNamed("close-button-dialog-headline-bar", shown("externalLabNextStepsDialog"));
    ASSERT_TRUE(waitForDialogsClosed(1, "the next steps close"));
    // The case dialog lists the new order, and so does the timeline behind it once it closes.
    ASSERT_TRUE(waitFor([&] { return partShows("externalLabSection", QStringLiteral("Joint fluid culture"), dialog); },
                        "the reference-lab order in the case dialog"));
    shot("case-dialog-with-orders");
    clickNamed("close-button-dialog-headline-bar", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the case dialog closes"));
    EXPECT_TRUE(waitFor(
        [&] {
            return partShows("treatmentRecord", QStringLiteral("Joint fluid culture"),
                             shown("medicalCaseDetailsLoaded"));
        },
        "the reference-lab order in the case's timeline"));
    EXPECT_TRUE(waitFor([&] { return processSteps(shown("medicalCaseDetailsLoaded")) == stepsBefore + 2; },
                        "the reference-lab order in the case's process"));
    shot("external-order-created");

    // Back in the patient list the case shows both orders.
    navigate("navigationPatients", "patientManagerPage");
    const auto unassignedEntry = [&]() -> QWidget* { return shown("medicalCaseListItemUnassigned"); };
    ASSERT_TRUE(waitFor([&] { return caseEntry() != nullptr && processSteps(caseEntry()) == listStepsBefore + 2; },
                        "the case with both orders in the patient list"));
    ASSERT_TRUE(waitFor([&] { return unassignedEntry() != nullptr; }, "the unassigned result in the patient list"));
    shot("patient-list-with-orders");

    // An unassigned lab result assigned to the case.
    clickAction(texts(&L10nInternal::lab_order_result_dialog_assign_button_label), unassignedEntry);
    dialog = waitForDialog(0, "the assignment dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("labResultConnectPatient", dialog) != nullptr; }, "the assignment form"));
    // The header names the result's owner and animal as the device sent them.
    EXPECT_TRUE(showsText(QStringLiteral("Anna Schmidt"), dialog));
    shot("assign-dialog-open");
    pickByKeys(shown("labResultConnectPatient", dialog), "the animal", QStringLiteral("Fiete"));
    ASSERT_TRUE(waitFor([&] { return partShows("labResultConnectPatient", QStringLiteral("Fiete"), dialog); },
                        "the animal chosen"));
    ASSERT_TRUE(
        waitFor([&] { return enabledEditor("labResultConnectMedicalCase", dialog) != nullptr; }, "the case field"));
    pickByKeys(shown("labResultConnectMedicalCase", dialog), "the case", QStringLiteral("Limps"));
    ASSERT_TRUE(waitFor(
        [&] { return partShows("labResultConnectMedicalCase", QStringLiteral("Limps on the left foreleg"), dialog); },
        "the case chosen"));
    shot("assign-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the assignment dialog closes"));
    // The result has left the unassigned entry, which offers no assignment any more, and the
    // case shows it as a third step.
    EXPECT_TRUE(waitFor([&] { return caseEntry() != nullptr && processSteps(caseEntry()) == listStepsBefore + 3; },
                        "the assigned result in the case's entry"));
    EXPECT_TRUE(waitFor(
        [&] {
            return unassignedEntry() == nullptr ||
                   buttonLabelled(texts(&L10nInternal::lab_order_result_dialog_assign_button_label),
                                  unassignedEntry()) == nullptr;
        },
        "no assignment offered for the assigned result"));
    // Its only result assigned, the unassigned case is gone: no entry stays behind without
    // names or buttons.
    EXPECT_TRUE(waitFor([&] { return unassignedEntry() == nullptr; }, "the emptied unassigned case removed"));
    shot("result-assigned");

    // The result in the case's timeline: its table and its chart.
    clickText(QStringLiteral("Limps on the left foreleg"), caseEntry, "the case");
    ASSERT_TRUE(waitFor([&] { return shown("medicalCaseDetailsLoaded") != nullptr; }, "the case's details"));
    // The timeline is scrolled down to the result where it lies below the fold (a small window's
    // summary above the timeline leaves room for fewer treatments).
    ASSERT_TRUE(waitFor(
        [&] {
            if (timeline() == nullptr) {
                return false;
            }
            if (shown("medicalTreatmentTable", timeline()) != nullptr) {
                return true;
            }
            if (auto* area = qobject_cast<QScrollArea*>(shown("treatmentScrollArea", timeline()))) {
                area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
            }
            return false;
        },
        "the result's table in the timeline"));
    {
        QWidget* table = shown("medicalTreatmentTable", timeline());
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(partShows("labResultTable", QStringLiteral("45 µmol/l"), table));
        EXPECT_TRUE(partShows("labResultTable", QStringLiteral("90 µmol/l"), table));
        EXPECT_TRUE(waitFor([&] { return shown("labResultChart", table) != nullptr; }, "the result's chart"));
        // The plot itself, drawn by the charts library the application opens for it.
        if (QWidget* chart = shown("labResultChart", table)) {
            EXPECT_NE(chart->findChild<QGraphicsView*>(), nullptr) << "the chart has its plot";
        }
        shot("result-in-timeline");

        // The history of its values as a chart.
        clickButton(texts(&L10nInternal::tooltip_open_history_graph), table);
        dialog = waitForDialog(0, "the result's history");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitFor([&] { return shown("parameterHistoryGraph", dialog) != nullptr; }, "the history chart"));
        EXPECT_TRUE(partShows("graphViewHistoryTable", QStringLiteral("45 µmol/l"), dialog));
        shot("result-history-chart");
        clickNamed("primaryButton", dialog);
        ASSERT_TRUE(waitForDialogsClosed(0, "the history closes"));
    }

    // The result sent by e-mail.
    // The page reads the case again after the assignment's notice and may be rebuilding.
    QWidget* resultRow = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            resultRow = nullptr;
            QWidget* record = timeline();
            for (QWidget* row : record ? record->findChildren<QWidget*>(QStringLiteral("medicalTreatmentExpander"))
                                       : QList<QWidget*>{}) {
                if (showing(row) && shown("medicalTreatmentTable", row) != nullptr) {
                    resultRow = row;
                }
            }
            return resultRow != nullptr;
        },
        "the result's entry in the timeline"));
    clickButton(texts(&L10nInternal::external_lab_send_lab_results_dialog_title), resultRow);
    dialog = waitForDialog(0, "the e-mail dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("labResultEmailDispatchForm", dialog) != nullptr; }, "the e-mail form"));
    shot("email-dialog-open");
    const QString address = pickByKeys(shown("recipientOwnerAddress", dialog), "the customer's address");
    EXPECT_TRUE(address.startsWith(QStringLiteral("greta.lindqvist@example.org"))) << address.toStdString();
    typeInto(shown("additionalNotes", dialog), QStringLiteral("All values are normal."), "the note");
    shot("email-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the e-mail dialog closes after sending"));
    EXPECT_EQ(errorBox(), nullptr);
    shot("email-sent");

    // The results read in the timeline are no longer unread in the patient list.
    navigate("navigationPatients", "patientManagerPage");
    EXPECT_TRUE(waitFor([&] { return caseEntry() != nullptr && unreadMarks(caseEntry()) == 0; },
                        "the case without unread results in the patient list"));
    shot("patient-list-read");
    finish();
}

} // namespace
} // namespace movra::journey
