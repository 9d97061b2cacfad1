// A case after its orders, as a vet finishes one: an order's description corrected from the
// timeline, the patient's history of a result read as a table and as a chart, the result's report
// opened, the case checked out; then the case shows read-only and the patient list follows
// without a reload.
#include "tests/pelvora/journeys/journey.h"

#include <QScrollBar>

namespace movra::journey {
namespace {

class CaseLifeJourney : public Journey
{
protected:
    static QString caseReason() { return QStringLiteral("Jahresuntersuchung, trinkt viel"); }

    // The case's entry in the patient list, looked up anew: the list rebuilds entries it reads again.
    QWidget* caseEntry()
    {
        QWidget* list = shown("medicalCasesList");
        for (QWidget* item :
             list ? list->findChildren<QWidget*>(QStringLiteral("medicalCaseListItem")) : QList<QWidget*>{}) {
            if (showing(item) && showsText(caseReason(), item)) {
                return item;
            }
        }
        return nullptr;
    }

    QWidget* timeline()
    {
        QWidget* details = shown("medicalCaseDetailsLoaded");
        return details != nullptr ? shown("treatmentRecord", details) : nullptr;
    }

    // The treatment record scrolled on to its end, as a reader goes through it: the record builds
    // its treatments as they come into view.
    void scrollTimelineDown()
    {
        QWidget* record = timeline();
        auto* area = record != nullptr ? record->findChild<QScrollArea*>(QStringLiteral("treatmentScrollArea"))
                                       : nullptr;
        if (area != nullptr && showing(area)) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
    }

    // The timeline's entry of the treatment that shows `text`.
    QWidget* treatmentShowing(const QString& text)
    {
        QWidget* record = timeline();
        for (QWidget* row :
             record ? record->findChildren<QWidget*>(QStringLiteral("medicalTreatmentExpander")) : QList<QWidget*>{}) {
            if (showing(row) && showsText(text, row)) {
                return row;
            }
        }
        return nullptr;
    }

    // The visible edit buttons of the timeline's treatments.
    int editButtonsShown()
    {
        int count = 0;
        QWidget* record = timeline();
        for (QWidget* button :
             record ? record->findChildren<QWidget*>(QStringLiteral("editTreatmentButton")) : QList<QWidget*>{}) {
            count += showing(button) ? 1 : 0;
        }
        return count;
    }

    // The last step of the case's process bar on its details page, the check-out: the button of
    // its avatar, which takes the click. A small window's summary holds a bar in its full and in
    // its slim form, one over the other: the step is taken from the one on screen.
    QWidget* checkOutStep()
    {
        QWidget* details = shown("medicalCaseDetailsLoaded");
        QWidget* found = nullptr;
        for (QWidget* bar :
             details ? details->findChildren<QWidget*>(QStringLiteral("medicalCaseProcessBar")) : QList<QWidget*>{}) {
            if (!showing(bar)) {
                continue;
            }
            QWidget* last = nullptr;
            for (QWidget* item : bar->findChildren<QWidget*>()) {
                if (item->inherits("movra::MovraProcessItem") && showing(item)) {
                    last = item;
                }
            }
            for (QWidget* avatar : last ? last->findChildren<QWidget*>() : QList<QWidget*>{}) {
                if (avatar->inherits("movra::MovraButton") && showing(avatar)) {
                    if (!avatar->visibleRegion().isEmpty()) {
                        return avatar;
                    }
                    found = found != nullptr ? found : avatar;
                }
            }
        }
        return found;
    }
};

TEST_F(CaseLifeJourney, EditsAnOrderReadsTheHistoryChecksTheCaseOutAndShowsItReadOnly)
{
    begin("case-life");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());

    // Bello's check-up from the patient list.
    navigate("navigationPatients", "patientManagerPage");
    ASSERT_TRUE(waitFor([&] { return caseEntry() != nullptr; }, "Bello's check-up in the patient list"));
    shot("patient-list");
    clickText(
        caseReason(), [&] { return caseEntry(); }, "Bello's check-up");
    // The check-up's first order is its oldest: at the end of the timeline, newest day first.
    ASSERT_TRUE(waitFor(
        [&] {
            scrollTimelineDown();
            return treatmentShowing(QStringLiteral("Polydipsie")) != nullptr;
        },
        "the chemistry order in the case's timeline"));
    const int editable = editButtonsShown();
    EXPECT_GT(editable, 0);
    shot("case-details");

    // The order's description corrected from the timeline.
    clickAction(texts(&L10nInternal::tooltip_edit_medical_treatment),
                [&] { return treatmentShowing(QStringLiteral("Polydipsie")); });
    QWidget* dialog = waitForDialog(0, "the order's dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor(
        [&] {
            QLineEdit* reason = editorIn(shown("labProfileReason", dialog));
            return reason != nullptr && reason->text() == QStringLiteral("Polydipsie");
        },
        "the order's description in its dialog"));
    shot("order-dialog-open");
    typeInto(shown("labProfileReason", dialog), QStringLiteral("Polydipsia, water intake measured"),
             "the order's description");
    shot("order-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the order's dialog closes"));
    ASSERT_TRUE(
        waitFor([&] { return treatmentShowing(QStringLiteral("Polydipsia, water intake measured")) != nullptr; },
                "the corrected description in the timeline"));
    EXPECT_EQ(errorBox(), nullptr);
    shot("order-edited");

    // The patient's history of the result: the table, then the chart.
    {
        QWidget* table = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                QWidget* row = treatmentShowing(QStringLiteral("Polydipsia, water intake measured"));
                return row != nullptr && (table = shown("medicalTreatmentTable", row)) != nullptr;
            },
            "the chemistry result's table"));
        clickButton(texts(&L10nInternal::tooltip_open_history_table), table);
    }
    dialog = waitForDialog(0, "the patient's history");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return shown("historyTable", dialog) != nullptr; }, "the history as a table"));
    shot("history-table");
    {
        // The switch's second segment: the chart.
        QWidget* tabs = nullptr;
        ASSERT_TRUE(waitFor([&] { return (tabs = shown("historyTabSwitch", dialog)) != nullptr; }, "the tab switch"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
    }
    ASSERT_TRUE(waitFor([&] { return shown("parameterHistoryGraph", dialog) != nullptr; }, "the history as a chart"));
    shot("history-chart");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the history closes"));

    // The result's report as a PDF, handed to the desktop's viewer.
    {
        DesktopUrls desktop;
        QWidget* table = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                QWidget* row = treatmentShowing(QStringLiteral("Polydipsia, water intake measured"));
                return row != nullptr && (table = shown("medicalTreatmentTable", row)) != nullptr;
            },
            "the chemistry result's table"));
        clickButton(texts(&L10nInternal::tooltip_open_pdf), table);
        ASSERT_TRUE(waitFor([&] { return !desktop.opened().isEmpty() || errorBox() != nullptr; }, "the report opened"));
        ASSERT_EQ(errorBox(), nullptr);
        const QUrl report = desktop.opened().constFirst();
        ASSERT_TRUE(report.isLocalFile()) << report.toString().toStdString();
        QFile file(report.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << report.toLocalFile().toStdString();
        EXPECT_TRUE(file.read(5).startsWith("%PDF-")) << report.toLocalFile().toStdString();
        shot("report-opened");
    }

    // The case checked out from its process bar, after the question. A small window's page is
    // scrolled down first, as after reading the result: its summary shows the slim form.
    if (QWidget* page = shown("movra-nested-scroll-view", shown("medicalCaseDetailsLoaded"))) {
        if (auto* area = page->findChild<QScrollArea*>()) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
    }
    ASSERT_TRUE(waitFor([&] { return checkOutStep() != nullptr; }, "the check-out step"));
    click(checkOutStep(), "the check-out step");
    clickButton(texts(&L10nInternal::medical_case_checkout_dialog_button_continue));
    ASSERT_TRUE(waitFor([&] { return errorBox() == nullptr && dialogs().isEmpty(); }, "the question closes"));
    // The case is read-only now: no order can be edited or added.
    ASSERT_TRUE(waitFor(
        [&] {
            return treatmentShowing(QStringLiteral("Polydipsia, water intake measured")) != nullptr &&
                   editButtonsShown() == 0 &&
                   buttonLabelled(texts(&L10nInternal::medical_case_details_action_create_lab_order),
                                  shown("medicalCaseDetailsLoaded")) == nullptr;
        },
        "the checked-out case read-only"));
    // Its process offers no new order either: the add button is there, disabled.
    {
        QWidget* details = shown("medicalCaseDetailsLoaded");
        QWidget* bar = details != nullptr ? shown("medicalCaseProcessBar", details) : nullptr;
        QWidget* add = bar != nullptr ? shown("dropdownTrigger", bar) : nullptr;
        ASSERT_NE(add, nullptr);
        EXPECT_FALSE(add->isEnabled());
    }
    shot("checked-out");

    // The patient list follows: the case no longer offers a new order.
    navigate("navigationPatients", "patientManagerPage");
    ASSERT_TRUE(waitFor(
        [&] {
            QWidget* entry = caseEntry();
            return entry == nullptr ||
                   buttonLabelled(texts(&L10nInternal::medical_case_details_action_create_lab_order), entry) == nullptr;
        },
        "the checked-out case in the patient list"));
    shot("patient-list-after");

    // Reopened, the case still shows its history read-only.
    if (caseEntry() != nullptr) {
        clickText(
            caseReason(), [&] { return caseEntry(); }, "Bello's checked-out case");
        // Every order of the case, none lost with the check-out.
        ASSERT_TRUE(waitFor(
            [&] {
                scrollTimelineDown();
                return treatmentShowing(QStringLiteral("Polydipsia, water intake measured")) != nullptr &&
                       treatmentShowing(QStringLiteral("Schilddrüse und Blutbild")) != nullptr &&
                       treatmentShowing(QStringLiteral("Kontrolle")) != nullptr && !loadingIn(timeline());
            },
            "the checked-out case's timeline"));
        EXPECT_EQ(editButtonsShown(), 0);
        shot("checked-out-reopened");
    }
    finish();
}

} // namespace
} // namespace movra::journey
