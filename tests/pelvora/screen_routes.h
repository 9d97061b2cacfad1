/*
 * Drives the application's window from a test fixture so that a screen can be asked for by its
 * short name and is handed to a callback once it shows. A screen name goes to open(), which moves
 * through the router or the navigation, waits for the page or the dialog layer to appear and for
 * its loading indicators to go, and then calls the callback with a label. SetUp() has to come
 * first, because the steps use the router that exists only after the sign-in. The helpers look
 * widgets up afresh in the window instead of keeping them, and they share the window, its current
 * size and the record of the last dialog.
 */
#pragma once

// The screens the sweeps open in the running application against the seeded backend: every
// page, settings tab, dialog and box step, each reached as a practice reaches it.
#include "tests/pelvora/app_under_test.h"

#include "core/bloc/provider_scope.h"
#include "core/components/features/lab_results/visibility_watcher.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/components/routes/route_arguments.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace movra::app_test {

// A control as a failure message names it: its kind, what it says, the nearest named part that
// holds it, and where it stands in its window.
inline QString describe(const QWidget* w)
{
    // A failed lookup can be passed straight in, so the caller needs no null check while building
    // a message.
    if (w == nullptr) {
        return QStringLiteral("(nothing)");
    }
    QString text;
    // A button without text, such as one that shows just an icon, is named by its tooltip.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    } else if (!w->accessibleName().isEmpty()) {
        text = w->accessibleName();
    }
    QString path;
    // The walk starts at the control itself, so a control with a name of its own is reported under
    // that name. Names starting with "qt_" are skipped because Qt gives them to its internal
    // widgets, which would tell the reader nothing.
    for (const QWidget* p = w; p != nullptr && path.size() < 160; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            path = p->objectName() + (path.isEmpty() ? QString() : QStringLiteral("/") + path);
            break;
        }
    }
    // The position is relative to the top-level window and not to the screen, so it stays the same
    // wherever the window stands.
    const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    // A 80 by 24 button saying "Save" inside a part named saveBar reads: QPushButton "Save" in
    // saveBar at 10,20 80x24.
    return QStringLiteral("%1 \"%2\" in %3 at %4,%5 %6x%7")
        .arg(QString::fromLatin1(w->metaObject()->className()), text, path)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}


// The names are the keys that open() compares against, so a new entry needs a branch there or it
// ends in that method's FAIL. Names starting with "settings_" or "create_box_step" are matched by
// their prefix.
inline constexpr const char* kSweptScreens[] = {"patient_manager",
                                                "medical_case",
                                                "customers",
                                                "customer_details",
                                                "test_guide",
                                                "device_manager",
                                                "settings_veterinarian",
                                                "settings_tenant",
                                                "settings_quarro",
                                                "new_medical_case",
                                                "lab_result_connect",
                                                "edit_medical_case",
                                                "medical_treatment",
                                                "patient_history",
                                                "patient_history_table",
                                                "lab_result_email",
                                                "create_lab_profile",
                                                "create_external_lab_profile",
                                                "external_lab_next_steps",
                                                "new_customer",
                                                "edit_customer",
                                                "edit_animal",
                                                "new_animal",
                                                "lab_order_info",
                                                "create_box_step1",
                                                "create_box_step2",
                                                "edit_box",
                                                "new_lab_device",
                                                "edit_lab_device",
                                                "edit_user",
                                                "edit_team_member",
                                                "edit_tenant",
                                                "invite_team_member",
                                                "reset_password"};

// How a program of screens starts each test: signed in to the first practice (a program that
// photographs the sign-in page signs in itself) and in a window of the given size (none: the
// size the sign-in leaves).
struct ScreenSetUp
{
    bool signIn = true;
    // Applied after the sign-in; with signIn false, SetUp() returns before it reads this value and
    // the test sizes the window itself.
    std::optional<QSize> windowSize = QSize(1280, 720);
};

// Many helpers use GoogleTest's fatal assertions, which leave the helper but not its caller. A
// caller that must not go on after a failed step has to check HasFatalFailure() or wrap the call
// in ASSERT_NO_FATAL_FAILURE.
class ScreenRoutes : public AppUnderTest
{
protected:
    using Query = QList<QPair<QString, QString>>;

    // Without an argument, a fixture starts signed in and at 1280 by 720.
    explicit ScreenRoutes(ScreenSetUp setUp = {}) : m_setUp(setUp) {}

    static QString id(const char* value) { return QString::fromLatin1(value); }

    QWidget& window() { return host.window; }
    QWidget* root() { return window().findChild<QWidget*>(QStringLiteral("pelvora")); }
    // Null as long as the root widget is not there. signIn() asserts that it is set, and the
    // navigation helpers below rely on that and use it unchecked.
    movra::QuarroRouter* router() { return root() ? movra::findProvided<movra::QuarroRouter>(root()) : nullptr; }

    // Hidden layers are left out, so the length of the list is the number of dialogs now on
    // screen; dialog() compares this number before and after a push.
    QList<QWidget*> openLayers()
    {
        QList<QWidget*> layers;
        for (QWidget* layer : window().findChildren<QWidget*>(QStringLiteral("movra-dialog-layer"))) {
            if (layer->isVisible()) {
                layers.append(layer);
            }
        }
        return layers;
    }

    // Returns the first visible descendant with that name, since a hidden widget may carry the
    // same name. A null scope means the whole window. The scope itself is not examined, only what
    // lies inside it.
    QWidget* shown(const char* name, QWidget* scope = nullptr)
    {
        for (QWidget* w : (scope ? scope : &window())->findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (w->isVisible()) {
                return w;
            }
        }
        return nullptr;
    }

    template<class T = QWidget>
    QList<T*> allShown(QWidget* scope = nullptr)
    {
        // With the default type this collects the visible widgets of all kinds; a narrower type
        // filters by class, subclasses included.
        QList<T*> found;
        for (T* w : (scope ? scope : &window())->template findChildren<T*>()) {
            if (w->isVisible()) {
                found.append(w);
            }
        }
        return found;
    }

    // Resizes the window and lets every layout of the new size run.
    void resizeTo(const QSize& size)
    {
        window().resize(size);
        // A window's minimum size can keep it larger than asked. Failing here stops a sweep from
        // measuring one size and reporting another.
        ASSERT_EQ(window().size(), size) << "the window was held at " << window().width() << " x " << window().height();
        // One layout pass can post further layout requests, to be handled in the next round, hence
        // several rounds. Each round gives the event loop a budget of 10 ms, so a screen that
        // keeps animating cannot hold the test here.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // The condition is checked at once, so this returns immediately when no indicator is visible
    // yet; call it after the page or layer has appeared. After 8 seconds it gives up without a
    // failure, and the caller carries on with the screen as it is.
    void waitUntilLoaded(QWidget& scope)
    {
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* w : scope.findChildren<QWidget*>()) {
                    const QByteArray cls = w->metaObject()->className();
                    // The class names are compared as text, namespace included, so renaming or
                    // moving either class means changing these strings too. A subclass with its
                    // own meta-object would not match.
                    if ((cls == "movra::MovraProgressIndicator" || cls == "movra::ListTileShimmerLoading") &&
                        w->isVisible()) {
                        return false;
                    }
                }
                return true;
            },
            8000);
    }

    void page(const char* objectName)
    {
        // The page has to be visible before its indicators are looked for, otherwise the wait
        // below could pass on the page that is being left.
        ASSERT_TRUE(waitUntil([&] { return shown(objectName) != nullptr; }, objectName));
        waitUntilLoaded(window());
    }

    void navigate(const char* entry, const char* pageName)
    {
        auto* target = find<QAbstractButton>(window(), entry);
        ASSERT_NE(target, nullptr) << entry;
        // click() goes to the button itself and not to a point on the screen, so the entry is
        // reached even if something covers it.
        target->click();
        page(pageName);
    }

    // Called before a dialog opens: a test may put the keyboard on the dialog's opener.
    virtual void beforeDialog() {}
    // Route and query of the latest dialog, for derived tests. They are recorded before the push,
    // so they are filled in even when no layer appears.
    QString lastDialogRoute;
    Query lastDialogQuery;

    QWidget* dialog(const QString& route, const Query& query)
    {
        // Runs before the layers are counted and before the push, while the page below still has
        // the keyboard.
        beforeDialog();
        lastDialogRoute = route;
        lastDialogQuery = query;
        // Counting allows for a dialog opened on top of another: with one layer already open,
        // before is 1 and the wait ends at 2. Testing merely for an open layer would pass at once
        // on the old one.
        const int before = int(openLayers().size());
        (void)router()->push(route, query);
        // Callers that go on to use the layer must test for this null.
        if (!waitUntil([&] { return openLayers().size() > before; }, "the dialog")) {
            return nullptr;
        }
        // The last layer in the list is taken as the one just opened, and only its own indicators
        // are waited for, not those of the page beneath.
        QWidget* layer = openLayers().constLast();
        waitUntilLoaded(*layer);
        return layer;
    }

    // The seeded entities the screens are opened for.
    struct Seeded
    {
        movra::TenantId practice{id(movra::fake::seed::kPracticeStadtpark)};
        movra::MedicalCaseId checkUp{id(movra::fake::seed::kCaseBelloCheckUp)};
        movra::MedicalTreatmentId chemistry{id(movra::fake::seed::kTreatmentBelloChemistry)};
        movra::PatientOwnerId anna{id(movra::fake::seed::kOwnerAnnaSchmidt)};
        movra::TypedAnimalId bello{id(movra::fake::seed::kAnimalBello), false};
        movra::BoxSerialNumber lab{id(movra::fake::seed::kBoxStadtparkLab)};
    };

    // Opens the dialog route of `arguments`, as the application's openers do.
    template<class Arguments>
    QWidget* dialog(const Arguments& arguments)
    {
        // Forwards to the overload with route and query, so the hook, the record of the last
        // dialog and the waiting apply here as well.
        return dialog(QString::fromLatin1(Arguments::kRouteName), arguments.query());
    }

    // Shows the page of the signed-in area that `arguments` name.
    template<class Arguments>
    void goTo(const Arguments& arguments)
    {
        // Returns without waiting for the page; callers follow it with page().
        router()->goNamed(QString::fromLatin1(Arguments::kRouteName), arguments.pathParameters(), arguments.query());
    }

    // The named field is a wrapper and the line edit sits inside it. Null is passed through, so
    // the result of shown() can be handed in while the field is still missing.
    QLineEdit* editorIn(QWidget* field) { return field ? field->findChild<QLineEdit*>() : nullptr; }

    void typeInto(const char* field, QWidget* scope, const QString& text)
    {
        QLineEdit* editor = nullptr;
        // The assignment inside the condition keeps the editor found by the successful poll for
        // the lines after it.
        ASSERT_TRUE(waitUntil([&] { return (editor = editorIn(shown(field, scope))) != nullptr; }, field));
        editor->setFocus();
        // Selecting the old content makes the typed keys replace it instead of adding to it. An
        // empty text sends no keys and leaves the old content in place.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    void pressPrimary(QWidget* scope)
    {
        QAbstractButton* primary = nullptr;
        // The button must be enabled as well as visible, because click() on a disabled button does
        // nothing and the failure would surface later at some other step.
        ASSERT_TRUE(waitUntil(
            [&] {
                for (auto* b : scope->findChildren<QAbstractButton*>(QStringLiteral("primaryButton"))) {
                    if (b->isVisible() && b->isEnabled()) {
                        primary = b;
                        return true;
                    }
                }
                return false;
            },
            "the primary button"));
        primary->click();
    }

    // A treatment of the timeline whose line shows whole is marked read, once: the backend
    // stores it, its change comes back through the stream after the stream's debounce, and the
    // timeline and the treatment's line read it again. That is one answer to the first sight of
    // a line, not a screen that keeps itself busy; so the timeline is shown in the largest
    // window and its lines read (in the timeline's state, not only on screen) before the sweep
    // measures the screen itself. A treatment the list has not built is not on screen.
    static bool readPending(QWidget* list, const movra::MedicalTreatmentsCubit& timeline)
    {
        for (const auto& group : timeline.state().groupedMedicalTreatments) {
            for (const auto& record : group.medicalTreatments) {
                if (!record.medicalTreatment.unread) {
                    continue;
                }
                const QString tagName = QStringLiteral("medical-treatment-") + record.medicalTreatment.id.value();
                QWidget* tag = list->findChild<QWidget*>(tagName);
                // Exactly 1.0 is meant: a line cut in half by the edge of the list gives 0.5, is
                // not taken as seen whole, and must not be waited for. A missing tag means the
                // list has not built that treatment.
                if (tag != nullptr && movra::VisibilityWatcher::visibleFraction(tag) == 1.0) {
                    return true;
                }
            }
        }
        return false;
    }

    void readTimeline()
    {
        QWidget* list = nullptr;
        movra::MedicalTreatmentsCubit* timeline = nullptr;
        // Every group of the timeline read, and the treatments in view built (the list builds
        // them as soon as it has them; the rest when they are scrolled to).
        ASSERT_TRUE(waitUntil(
            [&] {
                // List and timeline are looked up again on each poll, since the page may still be
                // putting its widgets in place.
                list = shown("medicalTreatmentListView");
                timeline = list ? movra::findProvided<movra::MedicalTreatmentsCubit>(list) : nullptr;
                if (timeline == nullptr || timeline->state().isLoading || !timeline->state().hasAllTreatmentsLoaded) {
                    return false;
                }
                const auto* view = qobject_cast<movra::MedicalTreatmentListView*>(list);
                // At least one item has to be built, so this is meant for entities that have
                // treatments; an empty timeline would wait until the time runs out.
                return view != nullptr && view->builtItemCount() > 0;
            },
            "the timeline's treatments"));
        // Kept so that the enlarging below leaves no trace for the screen that follows.
        const QSize opened = window().size();
        window().resize(1920, 1080);
        // The list may be destroyed while the event loop runs during the wait. The guarded pointer
        // turns null then, and it is tested first, before the timeline is read.
        const QPointer<QWidget> watched(list);
        ASSERT_TRUE(
            waitUntil([&] { return watched && !timeline->state().isLoading && !readPending(watched, *timeline); },
                      "the treatments shown whole being read"));
        // Reading the lines can set off loading again, so this ends before the window goes back to
        // its earlier size.
        waitUntilLoaded(window());
        window().resize(opened);
    }

    void signIn()
    {
        signInToFirstPractice();
        // A fatal failure inside the sign-in returns only from that helper, so it is checked here
        // before the router is asked for.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
    }

    void SetUp() override
    {
        // The base class prepares the application first; the sign-in and the resize both need its
        // window.
        AppUnderTest::SetUp();
        if (!m_setUp.signIn) {
            return;
        }
        signIn();
        ASSERT_FALSE(HasFatalFailure());
        if (m_setUp.windowSize) {
            window().resize(*m_setUp.windowSize);
        }
    }

    void settingsSection(const char* section, const std::function<void(const QString&)>& onScreen)
    {
        navigate("navigationSettings", "userManagerPage");
        (void)QTest::qWaitFor([&] { return find(window(), "tenantSettingsLoaded") != nullptr; }, 10000);
        QWidget* item = find(window(), section);
        ASSERT_NE(item, nullptr) << section;
        // The section's item may wrap the tile that takes the click. The first tile builder inside
        // it is used, or the item itself when there is none.
        QWidget* tile = item;
        for (QWidget* child : item->findChildren<QWidget*>()) {
            if (QLatin1String(child->metaObject()->className()) == QLatin1String("movra::MovraTileBuilder")) {
                tile = child;
                break;
            }
        }
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        waitUntilLoaded(window());
        // The first visible tab bar decides: its tabs are shown in turn and the method ends.
        // Without one, the section is reported once by the last line.
        for (auto* tabs : window().findChildren<movra::MovraTabBar*>()) {
            if (!tabs->isVisible()) {
                continue;
            }
            for (int index = 0; index < tabs->count(); ++index) {
                // The callback may have left the window at another size. Each tab is therefore
                // opened from the same size, before its rectangle is read for the click.
                window().resize(1280, 720);
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
                waitUntilLoaded(window());
                // Tabs are counted from 0 in the code and from 1 in the label, so the first tab of
                // tenantSidebarItem is reported as "tenantSidebarItem tab 1".
                onScreen(QStringLiteral("%1 tab %2").arg(QString::fromLatin1(section)).arg(index + 1));
                // Stops at a non-fatal failure too, so the remaining tabs do not add their own
                // failures to the first one.
                if (HasFailure()) {
                    return;
                }
            }
            return;
        }
        onScreen(QString::fromLatin1(section));
    }

    // The callback runs once with the screen's name, except for settings sections, where it runs
    // once for each tab of a visible tab bar. It is not reached when a fatal failure came before.
    void open(const QString& screen, const std::function<void(const QString&)>& onScreen)
    {
        namespace seed = movra::fake::seed;
        using namespace movra::routes;
        const Seeded seeded;
        // Also the page beneath the dialogs that belong to a case. The timeline is read before
        // such a dialog opens, so its updates do not arrive while the dialog is being looked at.
        const auto caseDetails = [&] {
            goTo(MedicalCaseDetailsArguments{seeded.checkUp, std::nullopt});
            page("medicalCaseDetailsPage");
            readTimeline();
        };
        const auto customerDetails = [&] {
            goTo(CustomerDetailsArguments{seeded.anna, movra::UniqueId(id(seed::kAnimalBello))});
            page("customerDetailsPage");
            readTimeline();
        };
        const auto deviceManager = [&] { navigate("navigationDeviceManager", "deviceManagerPage"); };

        if (screen == QLatin1String("patient_manager")) {
            // The first page after the sign-in: going there again would be choosing it anew in the
            // navigation, not arriving at it.
            if (!router()->location().startsWith(QLatin1String("/patient_manager"))) {
                router()->go(QStringLiteral("/patient_manager"));
            }
            page("patientManagerPage");
        } else if (screen == QLatin1String("medical_case")) {
            caseDetails();
        } else if (screen == QLatin1String("customers")) {
            navigate("navigationCustomers", "customersPage");
        } else if (screen == QLatin1String("customer_details")) {
            customerDetails();
        } else if (screen == QLatin1String("test_guide")) {
            router()->go(QStringLiteral("/test_guide"));
            page("testGuidePage");
        } else if (screen == QLatin1String("device_manager")) {
            deviceManager();
        } else if (screen.startsWith(QLatin1String("settings_"))) {
            // The prefix "settings_" has 9 characters, so "settings_tenant" becomes "tenant" and
            // then "tenantSidebarItem". The temporary string behind qPrintable lives until the
            // call has returned.
            settingsSection(qPrintable(screen.mid(9) + QStringLiteral("SidebarItem")), onScreen);
            // settingsSection() has already called the callback, so the common ending below must
            // be skipped.
            return;
        } else if (screen == QLatin1String("new_medical_case")) {
            dialog(CreateEditMedicalCaseArguments{});
        } else if (screen == QLatin1String("lab_result_connect")) {
            dialog(LabResultConnectArguments{movra::MedicalTreatmentId(id(seed::kTreatmentUnassigned))});
        } else if (screen == QLatin1String("edit_medical_case")) {
            caseDetails();
            dialog(CreateEditMedicalCaseArguments{seeded.checkUp, false, std::nullopt});
        } else if (screen == QLatin1String("medical_treatment")) {
            caseDetails();
            dialog(MedicalTreatmentDialogArguments{seeded.chemistry});
        } else if (screen == QLatin1String("patient_history") || screen == QLatin1String("patient_history_table")) {
            caseDetails();
            // One branch serves both forms: the flag is true for "patient_history_table" and false
            // for "patient_history".
            dialog(PatientHistoryArguments{screen.endsWith(QLatin1String("table")), seeded.chemistry});
        } else if (screen == QLatin1String("lab_result_email")) {
            caseDetails();
            dialog(LabResultEmailDispatchArguments{seeded.chemistry, seeded.anna, seeded.bello, false});
        } else if (screen == QLatin1String("create_lab_profile")) {
            caseDetails();
            dialog(LabProfileArguments{{seeded.checkUp, std::nullopt}});
        } else if (screen == QLatin1String("create_external_lab_profile")) {
            caseDetails();
            dialog(ExternalLabProfileArguments{{seeded.checkUp, std::nullopt}});
        } else if (screen == QLatin1String("external_lab_next_steps")) {
            caseDetails();
            dialog(ExternalLabNextStepsArguments{movra::MedicalTreatmentId(id(seed::kTreatmentBelloReferenceLab))});
        } else if (screen == QLatin1String("new_customer")) {
            navigate("navigationCustomers", "customersPage");
            dialog(EditCustomerArguments{});
        } else if (screen == QLatin1String("edit_customer")) {
            customerDetails();
            dialog(EditCustomerArguments{seeded.anna, true});
        } else if (screen == QLatin1String("edit_animal") || screen == QLatin1String("new_animal")) {
            customerDetails();
            EditAnimalArguments animal{seeded.anna, false, std::nullopt};
            if (screen == QLatin1String("edit_animal")) {
                // The animal's id is the difference between the two dialogs: "new_animal" leaves
                // it unset.
                animal.animalId = seeded.bello;
            }
            dialog(animal);
        } else if (screen == QLatin1String("lab_order_info")) {
            router()->go(QStringLiteral("/test_guide"));
            page("testGuidePage");
            dialog(LabOrderInfoArguments{movra::TestGuideId(id(seed::kTestGuideHaematology))});
        } else if (screen.startsWith(QLatin1String("create_box_step"))) {
            deviceManager();
            QWidget* layer = dialog(CreateBoxArguments{seeded.practice});
            ASSERT_NE(layer, nullptr);
            // Step 1 is the dialog as it opens, with nothing typed. Any other name with this
            // prefix goes on to the network step.
            if (screen != QLatin1String("create_box_step1")) {
                // A box that reports: "Connect" leads to its network and display settings.
                ASSERT_NO_FATAL_FAILURE(typeInto("boxNameField", layer, QStringLiteral("Empfang 2")));
                ASSERT_NO_FATAL_FAILURE(
                    typeInto("boxSerialNumberField", layer, id(movra::fake::seed::kBoxUnregistered)));
                ASSERT_NO_FATAL_FAILURE(pressPrimary(layer));
                // The second step appears inside the same layer, so the number of layers does not
                // change and its address field is what shows that it has arrived.
                ASSERT_TRUE(
                    waitUntil([&] { return shown("boxIpAddressField", layer) != nullptr; }, "the network step"));
                waitUntilLoaded(*layer);
            }
        } else if (screen == QLatin1String("edit_box")) {
            deviceManager();
            dialog(EditBoxArguments{seeded.practice, seeded.lab});
        } else if (screen == QLatin1String("new_lab_device") || screen == QLatin1String("edit_lab_device")) {
            deviceManager();
            AddLabDeviceArguments device{seeded.lab, QStringLiteral("4.2.1"), false, std::nullopt};
            if (screen == QLatin1String("edit_lab_device")) {
                // As with the animals, the id is set for editing and left unset for a new device.
                device.labDeviceId = movra::LabDeviceId(id(seed::kLabDeviceChemistry));
            }
            dialog(device);
        } else if (screen == QLatin1String("edit_user")) {
            dialog(EditUserArguments{});
        } else if (screen == QLatin1String("edit_team_member")) {
            dialog(EditUserArguments{movra::UserId(id(seed::kUserVeterinarian))});
        } else if (screen == QLatin1String("edit_tenant")) {
            dialog(EditTenantArguments{seeded.practice});
        } else if (screen == QLatin1String("invite_team_member")) {
            dialog(InviteTeamMemberArguments{seeded.practice});
        } else if (screen == QLatin1String("reset_password")) {
            dialog(ResetPasswordArguments{});
        } else {
            FAIL() << "no way to open " << screen.toStdString();
        }
        // Helpers that failed above have merely returned, so this is what keeps the callback from
        // running on a screen that did not open.
        ASSERT_FALSE(HasFatalFailure());
        onScreen(screen);
    }

private:
    // Stored by the constructor because GoogleTest calls SetUp() later and without arguments.
    ScreenSetUp m_setUp;
};

} // namespace movra::app_test
