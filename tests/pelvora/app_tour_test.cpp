// A walk through the whole signed-in area of the real application against the seeded backend:
// every page with a screenshot, and every dialog route opened (by a click where the page offers
// one at hand, else through the application's router with seeded identifiers), checked to have
// been built, photographed and closed again. The screenshots and a list of where each dialog put
// the focus land under the build tree for review.
#include "tests/pelvora/app_under_test.h"

#include "core/bloc/provider_scope.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTextStream>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;
using Query = QList<QPair<QString, QString>>;

// Seed ids are plain C strings, while route queries and parameters take QString, so each id passes
// through here.
QString id(const char* value)
{
    return QString::fromLatin1(value);
}

// Lets the event loop run for a while (data arriving, painting) without waiting for anything.
void settle(int ms)
{
    // qWait always runs for the whole time and cannot fail, unlike the qWaitFor calls below, which
    // stop as soon as their condition holds.
    QTest::qWait(ms);
}

// The helpers fall into two chains: page waits for an object name and photographs it, while
// pushDialog counts the open layers, pushes a route and leaves the rest to checkDialog. An ASSERT
// in a helper returns only from that helper, so the test goes on with the next step unless it
// checks HasFatalFailure itself.
class ApplicationTour : public AppUnderTest
{
protected:
    QWidget& window() { return host.window; }

    // The application's router, provided by its root to everything below it.
    movra::QuarroRouter* router()
    {
        // The root widget is found by its object name on each call, and a missing root gives null.
        // signIn asserts a non-null router once; the later calls dereference the result directly.
        auto* root = window().findChild<QWidget*>(QStringLiteral("pelvora"));
        return root ? movra::findProvided<movra::QuarroRouter>(root) : nullptr;
    }

    // The dialog layers still open, bottom first.
    QList<QWidget*> openLayers()
    {
        QList<QWidget*> layers;
        for (QWidget* layer : window().findChildren<QWidget*>(QStringLiteral("movra-dialog-layer"))) {
            // A closed layer may still be in the widget tree while hidden, so only visible ones
            // count as open. checkDialog relies on both the count and the order, taking the last
            // entry as the topmost dialog.
            if (layer->isVisible()) {
                layers.append(layer);
            }
        }
        return layers;
    }

    bool visibleNamed(QWidget& root, const char* name)
    {
        // Several widgets can share the name and the first may be hidden, so all descendants are
        // tried. The root itself is not part of the search.
        for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return true;
            }
        }
        return false;
    }

    QAbstractButton* either(const char* english, const char* german)
    {
        // The English caption is tried first, then the German one, so the tour works in either
        // language. The captions are read as UTF-8 because the German one contains an umlaut. Null
        // means neither is there yet, which lets a caller poll this.
        QAbstractButton* found = button(window(), QString::fromUtf8(english));
        return found ? found : button(window(), QString::fromUtf8(german));
    }

    void signIn()
    {
        signInToFirstPractice();
        // A fatal failure inside signInToFirstPractice only ends that function, so it is picked up
        // here before the router is looked up.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
    }

    void page(const char* objectName, const char* stage, int settleMs = 600)
    {
        // Waits up to ten seconds for the page's object to exist, then gives its data settleMs
        // more to arrive and be painted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(window(), objectName) != nullptr; }, 10000)) << objectName;
        settle(settleMs);
        // An EXPECT rather than an ASSERT, so the screenshot below is still saved and shows the
        // error box.
        EXPECT_FALSE(visibleNamed(window(), "movra-message-box")) << stage << ": an error box over the page";
        saveStage(window(), stage);
    }

    void navigate(const char* entry)
    {
        // The entry must already be in the window, as nothing waits for it here. The click only
        // starts the change of page; the page call that follows does the waiting.
        auto* target = find<QAbstractButton>(window(), entry);
        ASSERT_TRUE(target) << entry;
        target->click();
    }

    // Waits for the dialog just opened, checks it was built, saves it and closes it with Escape
    // (its close button when Escape does not close it).
    void checkDialog(const char* stage, int before, bool errorBoxExpected = false)
    {
        // Success is measured against the layer count taken before opening: with before at 0, the
        // dialog counts as open at 1 and as closed when the count is 0 again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return openLayers().size() > before; }, 20000)) << stage << " did not open";
        QWidget* layer = openLayers().constLast();
        settle(600);
        // A widget whose object name starts with this prefix marks a dialog route that has no real
        // content, so finding one inside the layer fails the stage.
        const QRegularExpression pending(QStringLiteral("^pendingDialog_"));
        EXPECT_TRUE(layer->findChildren<QWidget*>(pending).isEmpty()) << stage << " has no builder";
        if (!errorBoxExpected) {
            EXPECT_FALSE(visibleNamed(*layer, "movra-message-box") || visibleNamed(window(), "movra-message-box"))
                << stage << ": an error box";
        }
        // Focus is read before anything is clicked, because closing the dialog moves it elsewhere.
        QWidget* focus = QApplication::focusWidget();
        recordFocus(stage, layer, focus);
        saveStage(window(), stage);
        // Error boxes first (their button), then the dialog itself: its close button, else Escape on
        // the dialog (not on a field, where Escape first clears the field's value).
        for (QWidget* box : window().findChildren<QWidget*>(QStringLiteral("movra-message-box"))) {
            auto* ok = box->findChild<QAbstractButton*>(QStringLiteral("primaryButton"));
            if (box->isVisible() && ok != nullptr) {
                ok->click();
            }
        }
        // Closing one layer can bring up another, such as a question on top. If before is 0 and
        // the close click raises the count from 1 to 2, the wait below ends because the top layer
        // changed, and the next attempt closes the new one. Four attempts bound the loop, and the
        // wait's own result is dropped because the assertion after the loop decides.
        for (int attempt = 0; attempt < 4 && openLayers().size() > before; ++attempt) {
            QWidget* top = openLayers().constLast();
            auto* close = top->findChild<QAbstractButton*>(QStringLiteral("close-button-dialog-headline-bar"));
            if (close != nullptr && close->isVisible()) {
                close->click();
            } else {
                QTest::keyClick(top, Qt::Key_Escape);
            }
            (void)QTest::qWaitFor([&] { return openLayers().size() <= before || openLayers().constLast() != top; },
                                  1500);
        }
        // The count must match exactly, so a close that also took away a layer open beforehand
        // fails as well. The long timeout accepts a dialog that leaves only after the loop has
        // ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return openLayers().size() == before; }, 20000)) << stage << " did not close";
    }

    void pushDialog(const char* stage, const QString& route, const Query& query, bool errorBoxExpected = false)
    {
        // Adds the stage name to every failure reported until this function returns, including
        // those raised in checkDialog.
        SCOPED_TRACE(stage);
        // Must be taken before the push: if the layer appeared during the push and were already
        // counted, checkDialog would wait for one more that never comes. The result of push is
        // ignored, as the layer count alone shows whether the dialog opened.
        const int before = int(openLayers().size());
        (void)router()->push(route, query);
        checkDialog(stage, before, errorBoxExpected);
    }

    void recordFocus(const char* stage, QWidget* layer, QWidget* focus)
    {
        const QString dir = QStringLiteral(MOVRA_ARTIFACT_DIR);
        QFile file(dir + QStringLiteral("/tour_focus.txt"));
        // The focus list is only material for review, so failing to open it does not fail the
        // test.
        if (!file.open(QIODevice::Append | QIODevice::Text)) {
            return;
        }
        QTextStream out(&file);
        out << stage << ": ";
        if (focus == nullptr) {
            out << "no focus\n";
            return;
        }
        // Writes the runtime class, object name and accessible name, for example "stage: QLineEdit
        // 'name' 'Name'", with a marker at the end when the focused widget is not inside the
        // dialog's layer.
        out << focus->metaObject()->className() << " '" << focus->objectName() << "' '" << focus->accessibleName()
            << "'" << (layer->isAncestorOf(focus) ? "" : " OUTSIDE THE DIALOG") << '\n';
    }
};

TEST_F(ApplicationTour, VisitsEveryPageAndOpensAndClosesEveryDialog)
{
    // recordFocus appends, so lines from an earlier run would otherwise stay in the list.
    QFile::remove(QStringLiteral(MOVRA_ARTIFACT_DIR) + QStringLiteral("/tour_focus.txt"));
    signIn();
    // The ASSERTs in signIn return only from signIn. Without this check the tour would go on and
    // could dereference a null router.
    if (HasFatalFailure()) {
        return;
    }
    const QString practice = id(seed::kPracticeStadtpark);
    // Query values are strings, so flags are spelled out as text.
    const QString f = QStringLiteral("false");

    // The patient manager and a new case from its button.
    page("patientManagerPage", "tour_01_patient_manager");
    // Without a medicalCaseId the route opens for a new case; the same route gets an id in stage
    // 02a.
    pushDialog("tour_01a_new_medical_case", QStringLiteral("createEditMedicalCase"),
               {{QStringLiteral("readOnlyMode"), f}});
    pushDialog("tour_01b_lab_result_connect", QStringLiteral("labResultConnect"),
               {{QStringLiteral("medicalTreatmentIdQueryParam"), id(seed::kTreatmentUnassigned)}});

    // A case's details: the treatment record and the process bar, and the dialogs opened from there.
    router()->goNamed(QStringLiteral("medicalCaseDetailsPage"),
                      {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}});
    page("medicalCaseDetailsPage", "tour_02_medical_case", 1200);
    pushDialog("tour_02a_edit_medical_case", QStringLiteral("createEditMedicalCase"),
               {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}, {QStringLiteral("readOnlyMode"), f}});
    pushDialog("tour_02b_medical_treatment", QStringLiteral("medicalTreatmentDialogPage"),
               {{QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
    pushDialog("tour_02c_patient_history", QStringLiteral("patientHistory"),
               {{QStringLiteral("isTableTab"), f},
                {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
    // The same route as the stage before, differing only in isTableTab, so both tabs are
    // photographed.
    pushDialog("tour_02d_patient_history_table", QStringLiteral("patientHistory"),
               {{QStringLiteral("isTableTab"), QStringLiteral("true")},
                {QStringLiteral("medicalTreatmentId"), id(seed::kTreatmentBelloChemistry)}});
    pushDialog("tour_02e_lab_result_email", QStringLiteral("labResultEmailDispatch"),
               {{QStringLiteral("medicalTreatmentIdQueryParam"), id(seed::kTreatmentBelloChemistry)},
                {QStringLiteral("patientOwnerIdQueryParam"), id(seed::kOwnerAnnaSchmidt)},
                {QStringLiteral("patientIdQueryParam"), id(seed::kAnimalBello)},
                {QStringLiteral("patientIdQueryParamIsLivestock"), f},
                {QStringLiteral("isExternalPmsQueryParam"), f}});

    // Customers, a new customer by its button, a customer's details with an animal's treatments.
    navigate("navigationCustomers");
    page("customersPage", "tour_03_customers");
    // The page object can exist before its button does. This ASSERT sits in the test body, so a
    // missing button ends the whole tour instead of letting the click below use a null pointer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return either("Add client", "Kunden hinzufügen") != nullptr; }));
    {
        SCOPED_TRACE("new customer");
        // Done by hand because pushDialog can only open through the router; the order is the same:
        // count, open, check.
        const int before = int(openLayers().size());
        either("Add client", "Kunden hinzufügen")->click();
        checkDialog("tour_03a_new_customer", before);
    }
    router()->goNamed(QStringLiteral("customerDetailsPage"),
                      {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}},
                      {{QStringLiteral("activeId"), id(seed::kAnimalBello)}});
    page("customerDetailsPage", "tour_04_customer_details", 1200);
    pushDialog("tour_04a_edit_customer", QStringLiteral("editCustomer"),
               {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}});
    pushDialog("tour_04b_edit_animal", QStringLiteral("editAnimal"),
               {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)},
                {QStringLiteral("shouldAddWeight"), f},
                {QStringLiteral("animalId"), id(seed::kAnimalBello)},
                {QStringLiteral("animalIdIsLivestock"), f}});
    pushDialog(
        "tour_04c_new_animal", QStringLiteral("editAnimal"),
        {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}, {QStringLiteral("shouldAddWeight"), f}});

    // The test guide and a lab order's information.
    navigate("navigationTestGuide");
    page("testGuidePage", "tour_05_test_guide");
    pushDialog("tour_05a_lab_order_info", QStringLiteral("labOrderInfo"),
               {{QStringLiteral("testGuideIdQueryParam"), id(seed::kTestGuideHaematology)}});

    // The device manager with its box and lab-device dialogs.
    navigate("navigationDeviceManager");
    page("deviceManagerPage", "tour_06_device_manager");
    pushDialog("tour_06a_create_box", QStringLiteral("createBox"), {{QStringLiteral("tenantId"), practice}});
    pushDialog(
        "tour_06b_edit_box", QStringLiteral("editBox"),
        {{QStringLiteral("tenantId"), practice}, {QStringLiteral("boxSerialNumber"), id(seed::kBoxStadtparkLab)}});
    const Query box{{QStringLiteral("boxSerialNumber"), id(seed::kBoxStadtparkLab)},
                    {QStringLiteral("boxVersion"), QStringLiteral("4.2.1")},
                    {QStringLiteral("isUpdatePossible"), f}};
    pushDialog("tour_06c_new_lab_device", QStringLiteral("AddLaboratoryDeviceDialog"), box);
    Query existing = box;
    // Appending changes only this copy, so box keeps its three pairs while the edit stage sends
    // four, the extra one naming the device.
    existing.append({QStringLiteral("labDeviceId"), id(seed::kLabDeviceChemistry)});
    pushDialog("tour_06d_edit_lab_device", QStringLiteral("AddLaboratoryDeviceDialog"), existing);

    // The settings, each section's tabs, and the user and practice dialogs.
    navigate("navigationSettings");
    page("userManagerPage", "tour_07_settings");
    // The page object alone does not show that the tenant's settings have arrived; the sections
    // and tabs below are visited only after this marker exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(window(), "tenantSettingsLoaded") != nullptr; }, 10000));
    // Counts on across all sections, so no screenshot overwrites another: three tabs in one
    // section and two in the next give numbers 1 to 5.
    int shot = 0;
    for (const char* section : {"veterinarianSidebarItem", "tenantSidebarItem", "quarroSidebarItem"}) {
        if (QWidget* item = find(window(), section)) {
            // The section's tile takes the tap.
            QWidget* tile = item;
            for (QWidget* child : item->findChildren<QWidget*>()) {
                // Matched by the full runtime class name, and the first match wins; without one,
                // the click goes to the section item itself.
                if (QLatin1String(child->metaObject()->className()) == QLatin1String("movra::MovraTileBuilder")) {
                    tile = child;
                    break;
                }
            }
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
            settle(500);
        }
        for (auto* tabs : window().findChildren<movra::MovraTabBar*>()) {
            // Tab bars of sections not on display stay in the tree but are hidden, and clicking
            // them would prove nothing.
            if (!tabs->isVisible()) {
                continue;
            }
            for (int index = 0; index < tabs->count(); ++index) {
                // A real mouse click at the tab's centre, not a call to select it, so the check
                // below proves that the tab bar reacts to the user.
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
                settle(500);
                EXPECT_EQ(tabs->currentIndex(), index);
                // The temporary byte array lives until the end of the whole statement, so the
                // pointer stays valid throughout saveStage.
                saveStage(window(), QStringLiteral("tour_07_settings_%1").arg(++shot).toLatin1().constData());
            }
        }
    }
    pushDialog("tour_07a_edit_user", QStringLiteral("editUser"), {});
    // Stage 07a opens this route with no query at all; here the id selects a particular user.
    pushDialog("tour_07b_edit_team_member", QStringLiteral("editUser"),
               {{QStringLiteral("userIdQueryParam"), id(seed::kUserVeterinarian)}});
    pushDialog("tour_07c_edit_tenant", QStringLiteral("editTenant"),
               {{QStringLiteral("tenantIdQueryParam"), practice}});
    pushDialog("tour_07d_invite_team_member", QStringLiteral("inviteTeamMember"),
               {{QStringLiteral("tenantId"), practice}});
    pushDialog("tour_07e_reset_password", QStringLiteral("resetPassword"), {});

    // The lab-order dialogs of a case.
    const Query labCase{{QStringLiteral("medicalCaseIdQueryParam"), id(seed::kCaseBelloCheckUp)}};
    // No navigation comes before the lab-order dialogs, so they open over the settings page and
    // get their case from the query alone.
    pushDialog("tour_08a_create_lab_profile", QStringLiteral("createLabProfile"), labCase);
    pushDialog("tour_08b_create_external_lab_profile", QStringLiteral("createExternalLabProfile"), labCase);
    pushDialog("tour_08c_external_lab_next_steps", QStringLiteral("externalLabNextSteps"),
               {{QStringLiteral("treatmentIdQueryParam"), id(seed::kTreatmentBelloReferenceLab)}});
}

} // namespace
