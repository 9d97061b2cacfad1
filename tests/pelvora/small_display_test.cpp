// The running application against the seeded backend at the display sizes that pages and dialogs
// tell apart (small up to 767 wide, medium to 1279, large above): each small layout of the
// design system's frames, lists and pages, opened in a 480-767 wide window, found as it is meant
// to be and used there, beside the wider layout it replaces. One test case per behaviour, so the
// test runner spreads them over the cores.
#include "tests/pelvora/screen_routes.h"

#include "core/components/features/device_management/box_sidebar.h"
#include "core/components/features/test_guide/test_guide_list_item.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/dialogs/movra_stepper_dialog.h"
#include "core/design/dropdown/movra_dropdown_button.h"
#include "core/design/icons/icon_font.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/page_layouts/movra_nested_scroll_view.h"
#include "core/design/progress/movra_process_bar.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

class SmallDisplay : public ScreenRoutes
{
protected:
    // Each test signs in itself: the sign-in page is one of the screens looked at.
    void SetUp() override {}
    void signIn() { ScreenRoutes::SetUp(); }


    template<class T>
    T* firstShown(QWidget* scope = nullptr)
    {
        const QList<T*> found = allShown<T>(scope);
        return found.isEmpty() ? nullptr : found.constFirst();
    }

    QRect rectIn(const QWidget* widget, const QWidget* ancestor)
    {
        return {widget->mapTo(ancestor, QPoint(0, 0)), widget->size()};
    }

    ::testing::AssertionResult insideTheWindow(const QWidget* widget)
    {
        const QRect at = rectIn(widget, &window());
        if (window().rect().contains(at)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << widget->objectName().toStdString() << " at " << at.x() << "," << at.y() << " " << at.width() << " x "
               << at.height() << " outside " << window().width() << " x " << window().height();
    }

    // The frame of the dialog open in `layer` (the topmost one when dialogs stand inside it).
    movra::MovraBasicDialog* frameIn(QWidget* layer)
    {
        movra::MovraBasicDialog* frame = nullptr;
        (void)waitUntil(
            [&] {
                frame = firstShown<movra::MovraBasicDialog>(layer);
                return frame != nullptr;
            },
            "the dialog's frame");
        return frame;
    }

    // A full-screen frame covers its layer; a standard one keeps `inset` to each edge.
    static bool fillsTheLayer(const movra::MovraBasicDialog* frame, const QWidget* layer)
    {
        return frame->dialogSize() == movra::MovraDialogSize::fullScreen &&
               QRect(frame->surface()->mapTo(layer, QPoint(0, 0)), frame->surface()->size()) == layer->rect();
    }
    static bool keepsItsStandardSize(const movra::MovraBasicDialog* frame, const QWidget* layer, int inset)
    {
        const QRect surface(frame->surface()->mapTo(layer, QPoint(0, 0)), frame->surface()->size());
        return frame->dialogSize() == movra::MovraDialogSize::standard && frame->cornerRadius() == 8 &&
               layer->rect().adjusted(inset, inset, -inset, -inset).contains(surface);
    }

    static QWidget* layerOf(QWidget* widget)
    {
        while (widget != nullptr && widget->objectName() != QLatin1String("movra-dialog-layer")) {
            widget = widget->parentWidget();
        }
        return widget;
    }

    // A click where a real one lands: on the deepest part under the widget's centre.
    static void clickOn(QWidget* widget)
    {
        const QPoint centre = widget->rect().center();
        QWidget* target = widget->childAt(centre);
        if (target == nullptr) {
            target = widget;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, centre));
    }

    void closeWithItsButton(QWidget* layer)
    {
        QWidget* close = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (close = shown("close-button-dialog-headline-bar", layer)) != nullptr; },
                              "the close button"));
        const QPointer<QWidget> open(layer);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }, "the dialog closed"));
    }
};

// The anchor dialog on every size: full screen below the large size and on a large but low
// window, without its sidebar below 768 (its sections are reached by scrolling), and the form's
// cells stacked on a small display where they stand side by side from the medium size on.
TEST_F(SmallDisplay, DialogsFillTheWindowBelowTheLargeSizeAndShowTheirSidebarFrom768)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({480, 600}));
    QWidget* layer =
        dialog(QStringLiteral("editCustomer"), {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}});
    ASSERT_NE(layer, nullptr);
    struct Size
    {
        QSize window;
        bool fullScreen;
        bool sidebar;
        bool stacked;
    };
    for (const Size& size : {Size{{480, 600}, true, false, true}, Size{{767, 900}, true, false, true},
                             Size{{768, 900}, true, true, false}, Size{{1279, 900}, true, true, false},
                             Size{{1280, 900}, false, true, false}, Size{{1280, 749}, true, true, false}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size.window));
        const std::string at = std::to_string(size.window.width()) + " x " + std::to_string(size.window.height());
        movra::MovraBasicDialog* frame = frameIn(layer);
        ASSERT_NE(frame, nullptr) << at;
        QWidget* first = nullptr;
        QWidget* last = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                first = shown("firstNameField", layer);
                last = shown("lastNameField", layer);
                const bool placed = first && last &&
                                    (rectIn(last, layer).top() > rectIn(first, layer).top()) == size.stacked;
                const bool sized = size.fullScreen ? fillsTheLayer(frame, layer)
                                                   : keepsItsStandardSize(frame, layer, 32);
                const bool sidebar = frame->sidebarColumn() && frame->sidebarColumn()->isVisible();
                return placed && sized && sidebar == size.sidebar;
            },
            "the dialog laid out for the size"))
            << at << ": " << (frame->dialogSize() == movra::MovraDialogSize::fullScreen ? "full screen" : "standard")
            << ", sidebar " << (frame->sidebarColumn() && frame->sidebarColumn()->isVisible());
        if (size.stacked) {
            // One below the other, each across the form.
            EXPECT_EQ(rectIn(last, layer).left(), rectIn(first, layer).left()) << at;
            EXPECT_GE(rectIn(last, layer).top(), rectIn(first, layer).bottom()) << at;
        } else {
            EXPECT_EQ(rectIn(last, layer).top(), rectIn(first, layer).top()) << at;
            EXPECT_GT(rectIn(last, layer).left(), rectIn(first, layer).right()) << at;
        }
        EXPECT_TRUE(insideTheWindow(frame->surface())) << at;
    }
}

// The simple dialogs (assigning a result, the result itself) take the whole small window; a
// message box above a dialog keeps its standard size 16 from the window's edges; on a large
// window a simple dialog is at most 880 wide.
TEST_F(SmallDisplay, SimpleDialogsFillTheSmallWindowAndAMessageBoxKeepsItsStandardSize)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    for (const QSize& size : {QSize{480, 600}, QSize{700, 600}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        for (const QString& route :
             {QStringLiteral("labResultConnect"), QStringLiteral("medicalTreatmentDialogPage")}) {
            const QString key = route == QLatin1String("labResultConnect")
                                    ? QStringLiteral("medicalTreatmentIdQueryParam")
                                    : QStringLiteral("medicalTreatmentId");
            QWidget* layer = dialog(route, {{key, id(seed::kTreatmentUnassigned)}});
            ASSERT_NE(layer, nullptr) << route.toStdString();
            movra::MovraBasicDialog* frame = frameIn(layer);
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(waitUntil([&] { return fillsTheLayer(frame, layer); }, "the simple dialog full screen"))
                << route.toStdString() << " at " << size.width();
            EXPECT_TRUE(insideTheWindow(frame->buttonBar())) << route.toStdString();
            if (route == QLatin1String("medicalTreatmentDialogPage")) {
                // The results within the window's width.
                movra::kivo_table::KivoTable* table = nullptr;
                ASSERT_TRUE(
                    waitUntil([&] { return (table = firstShown<movra::kivo_table::KivoTable>(layer)) != nullptr; },
                              "the result table"));
                EXPECT_LE(table->mapTo(&window(), QPoint(table->width(), 0)).x(), window().width());
            }
            ASSERT_NO_FATAL_FAILURE(closeWithItsButton(layer));
        }

        // The data-loss question over a changed dialog.
        QWidget* layer =
            dialog(QStringLiteral("editCustomer"), {{QStringLiteral("patientOwnerId"), id(seed::kOwnerAnnaSchmidt)}});
        ASSERT_NE(layer, nullptr);
        ASSERT_NO_FATAL_FAILURE(typeInto("firstNameField", layer, QStringLiteral("Annette")));
        QTest::keyClick(editorIn(shown("firstNameField", layer)), Qt::Key_Escape);
        movra::MovraMessageBox* question = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (question = firstShown<movra::MovraMessageBox>()) != nullptr; },
                              "the data-loss question"));
        QWidget* questionLayer = layerOf(question);
        ASSERT_NE(questionLayer, nullptr);
        EXPECT_TRUE(waitUntil([&] { return keepsItsStandardSize(question, questionLayer, 16); },
                              "the message box at its standard size"))
            << size.width();
        EXPECT_TRUE(insideTheWindow(question->buttonBar()));
        // "Cancel editing" closes both.
        question->activatePrimary();
        ASSERT_TRUE(waitUntil([&] { return openLayers().isEmpty(); }, "the dialogs closed"));
    }

    ASSERT_NO_FATAL_FAILURE(resizeTo({1920, 1080}));
    QWidget* layer = dialog(QStringLiteral("labResultConnect"),
                            {{QStringLiteral("medicalTreatmentIdQueryParam"), id(seed::kTreatmentUnassigned)}});
    ASSERT_NE(layer, nullptr);
    movra::MovraBasicDialog* frame = frameIn(layer);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(waitUntil([&] { return keepsItsStandardSize(frame, layer, 32); }, "the standard size"));
    EXPECT_LE(frame->surface()->width(), 880);
}

// The new box's stepper in a small window: no sidebar, the numbered steps in a row under the
// headline, and "Show steps" opens the whole list over the dialog, whose close button closes the
// list alone. A medium window brings the sidebar back instead of the row.
TEST_F(SmallDisplay, TheStepperShowsItsStepsInARowAndTheWholeListOverTheDialog)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 900}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("create_box_step1"), [](const QString&) {}));
    movra::MovraStepperDialog* stepper = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (stepper = firstShown<movra::MovraStepperDialog>()) != nullptr; }, "the stepper"));
    movra::MovraBasicDialog* frame = stepper->basicDialog();
    ASSERT_TRUE(waitUntil(
        [&] {
            return frame->stepperRow() && frame->stepperRow()->isVisible() &&
                   !(frame->sidebarColumn() && frame->sidebarColumn()->isVisible());
        },
        "the row of steps instead of the sidebar"));
    const QList<movra::MovraButton*> steps = stepper->horizontalStepper()->stepButtons();
    ASSERT_GE(steps.size(), 2);
    for (movra::MovraButton* step : steps) {
        EXPECT_TRUE(step->isVisible());
        EXPECT_TRUE(insideTheWindow(step));
    }
    // Under the headline.
    EXPECT_GE(rectIn(frame->stepperRow(), frame).top(), rectIn(frame->headline(), frame).bottom());

    movra::MovraButton* showSteps = stepper->horizontalStepper()->showStepsButton();
    ASSERT_NE(showSteps, nullptr);
    ASSERT_TRUE(insideTheWindow(showSteps));
    const int before = int(openLayers().size());
    QTest::mouseClick(showSteps, Qt::LeftButton, {}, showSteps->rect().center());
    ASSERT_TRUE(waitUntil([&] { return stepper->stepListOverlay() != nullptr && openLayers().size() > before; },
                          "the list of steps over the dialog"));
    QWidget* listLayer = openLayers().constLast();
    movra::MovraStepperNavigationList* list = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (list = firstShown<movra::MovraStepperNavigationList>(listLayer)) != nullptr; },
                          "the whole list"));
    EXPECT_EQ(list->items().size(), steps.size());
    ASSERT_NO_FATAL_FAILURE(closeWithItsButton(listLayer));
    EXPECT_EQ(stepper->stepListOverlay(), nullptr);
    EXPECT_TRUE(stepper->isVisible()) << "the close button of the list closed the dialog";
    EXPECT_EQ(int(openLayers().size()), before);

    ASSERT_NO_FATAL_FAILURE(resizeTo({1000, 900}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return frame->sidebarColumn() && frame->sidebarColumn()->isVisible() &&
                   !(frame->stepperRow() && frame->stepperRow()->isVisible());
        },
        "the sidebar instead of the row"));
}

// Before anyone signs in: the window goes no smaller than 480 x 600, and the sign-in dialog
// takes the whole small window with its button inside; on a large window it has its fixed size.
TEST_F(SmallDisplay, TheSignInDialogFillsTheSmallWindowWhichGoesNoSmallerThan480x600)
{
    ASSERT_NO_FATAL_FAILURE(startApplication());
    QWidget* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = shown("signInPage")) != nullptr; }, "the sign-in page"));
    // Leaving the loading page sizes the window once more, so the size asked is asked until it holds.
    const auto holds = [&](const QSize& asked, const QSize& held) {
        return waitUntil(
            [&] {
                window().resize(asked);
                QCoreApplication::processEvents();
                return window().size() == held;
            },
            "the window's size");
    };
    EXPECT_TRUE(holds({400, 500}, {480, 600})) << window().width() << " x " << window().height();
    ASSERT_TRUE(holds({480, 600}, {480, 600}));
    movra::MovraBasicDialog* frame = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            frame = firstShown<movra::MovraAuthenticationDialog>(page);
            return frame != nullptr && frame->dialogSize() == movra::MovraDialogSize::fullScreen;
        },
        "the sign-in dialog full screen"));
    EXPECT_TRUE(insideTheWindow(frame->surface()));
    EXPECT_GE(frame->surface()->width(), window().width() - 1);
    QWidget* signIn = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (signIn = shown("primaryButton", page)) != nullptr; }, "the sign-in button"));
    EXPECT_TRUE(insideTheWindow(signIn));

    ASSERT_TRUE(holds({1920, 1080}, {1920, 1080}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return frame->dialogSize() == movra::MovraDialogSize::standard &&
                   frame->surface()->size() == QSize(600, 445);
        },
        "the sign-in dialog at 600 x 445"))
        << frame->surface()->width() << " x " << frame->surface()->height();
}

// The list pages' head on a small display: the search field on a row of its own under the title,
// and the action as an icon with its tooltip; the navigation is a bar at the bottom up to 1278
// and the rail from 1279 on.
TEST_F(SmallDisplay, TheTopBarGivesItsSearchFieldARowOfItsOwnAndTheNavigationMovesToTheBottom)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 900}));
    ASSERT_NO_FATAL_FAILURE(navigate("navigationCustomers", "customersPage"));
    auto* bar = qobject_cast<movra::MovraTopBar*>(shown("customersTopBar"));
    ASSERT_NE(bar, nullptr);
    auto* scaffold = firstShown<movra::MovraAppScaffold>();
    ASSERT_NE(scaffold, nullptr);
    const auto search = [&] { return rectIn(bar->searchBar(), bar); };
    const auto action = [&]() -> movra::MovraButton* { return bar->actionButton(); };
    ASSERT_TRUE(waitUntil([&] { return action() != nullptr && action()->isVisible(); }, "the action"));
    EXPECT_FALSE(action()->options().label.has_value() && !action()->options().label->isEmpty());
    EXPECT_TRUE(action()->options().iconData.has_value());
    EXPECT_FALSE(action()->toolTip().isEmpty());
    EXPECT_GE(search().top(), rectIn(action(), bar).bottom());
    EXPECT_GE(search().width(), bar->width() - 1);
    EXPECT_TRUE(insideTheWindow(action()));
    EXPECT_FALSE(scaffold->showsRail());

    ASSERT_NO_FATAL_FAILURE(resizeTo({1000, 900}));
    ASSERT_TRUE(waitUntil(
        [&] {
            return action() != nullptr && action()->options().label.has_value() &&
                   !action()->options().label->isEmpty();
        },
        "the action's label"));
    EXPECT_LT(search().top(), rectIn(action(), bar).bottom());
    EXPECT_LT(search().width(), bar->width() / 2 + 1);

    ASSERT_NO_FATAL_FAILURE(resizeTo({1278, 900}));
    EXPECT_TRUE(waitUntil([&] { return !scaffold->showsRail(); }, "the bar at the bottom"));
    ASSERT_NO_FATAL_FAILURE(resizeTo({1279, 900}));
    EXPECT_TRUE(waitUntil([&] { return scaffold->showsRail(); }, "the rail"));
}

// The customer's page on a small display: the wheel over the treatments first folds the summary
// into the slim header, which stays pinned; a click on the slim header unfolds the summary.
TEST_F(SmallDisplay, TheSummaryFoldsIntoTheSlimHeaderWhileTheTreatmentsScrollAndAClickUnfoldsIt)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 600}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("customer_details"), [](const QString&) {}));
    movra::MovraNestedScrollView* view = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            view = firstShown<movra::MovraNestedScrollView>();
            return view != nullptr && view->expandedHeight() > view->collapsedHeight() &&
                   view->scrollArea()->verticalScrollBar()->maximum() > 0;
        },
        "the measured summary"));
    QScrollBar* outer = view->scrollArea()->verticalScrollBar();
    QAbstractScrollArea* list = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto* area : allShown<QAbstractScrollArea>(view->scrollArea()->widget())) {
                if (area->objectName() != QLatin1String("graphViewHistoryTableScroll")) {
                    list = area;
                    return true;
                }
            }
            return false;
        },
        "a list among the treatments"));
    const QPointer<QAbstractScrollArea> alive(list);
    const int listAt = list->verticalScrollBar()->value();
    const auto turn = [&] {
        QWidget* target = list->viewport();
        const QPointF at(target->rect().center());
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    };
    for (int notch = 0; notch < 200 && alive && outer->value() < outer->maximum(); ++notch) {
        turn();
        EXPECT_EQ(list->verticalScrollBar()->value(), listAt) << "the list scrolled before the summary folded";
    }
    ASSERT_TRUE(alive);
    EXPECT_EQ(outer->value(), outer->maximum());
    EXPECT_TRUE(view->headerState().showsCollapsed);
    QWidget* slim = view->collapsedHeader();
    ASSERT_NE(slim, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !slim->testAttribute(Qt::WA_TransparentForMouseEvents); }, "the slim header"));
    EXPECT_TRUE(insideTheWindow(view->header()));

    QTest::mouseClick(slim, Qt::LeftButton, {}, QPoint(slim->width() / 2, slim->height() / 2));
    EXPECT_TRUE(
        waitUntil([&] { return outer->value() == 0 && !view->headerState().showsCollapsed; }, "the summary unfolded"));
}

// The device manager on a small display: the active box stands above the "Lab devices" tab with
// that box's devices and folds into a slim header that names it; the other boxes are picked from
// the menu of the boxes' heading.
TEST_F(SmallDisplay, TheDeviceManagerFoldsTheActiveBoxIntoASlimHeaderThatNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 600}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("device_manager"), [](const QString&) {}));
    movra::MovraNestedScrollView* view = nullptr;
    movra::BoxStatusSidebarItemLoaded* active = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            view = firstShown<movra::MovraNestedScrollView>();
            if (view == nullptr || view->expandedHeight() <= view->collapsedHeight()) {
                return false;
            }
            const auto items = allShown<movra::BoxStatusSidebarItemLoaded>(view->expandedHeader());
            active = items.size() == 1 ? items.constFirst() : nullptr;
            return active != nullptr;
        },
        "the active box above the tab"));
    const QString name = active->options().name;
    const QString devices = QStringLiteral("labDevicesPage_") + active->options().serialNumber.value();
    EXPECT_TRUE(waitUntil([&] { return shown(qPrintable(devices), view) != nullptr; }, "the active box's devices"));
    QWidget* slim = view->collapsedHeader();
    ASSERT_NE(slim, nullptr);
    QWidget* header = slim->findChild<QWidget*>(QStringLiteral("boxDetailsCollapsedHeader"));
    ASSERT_NE(header, nullptr);
    QStringList texts;
    for (auto* text : header->findChildren<movra::MovraText*>()) {
        texts.append(text->text());
    }
    for (auto* text : header->findChildren<movra::MovraTextWithTrailing*>()) {
        texts.append(text->text());
    }
    EXPECT_TRUE(texts.contains(name)) << name.toStdString() << " not in "
                                      << texts.join(QStringLiteral(", ")).toStdString();

    // Folded: the slim header, with the name, pinned at the top.
    ASSERT_TRUE(waitUntil(
        [&] {
            view = firstShown<movra::MovraNestedScrollView>();
            if (view == nullptr) {
                return false;
            }
            QScrollBar* outer = view->scrollArea()->verticalScrollBar();
            outer->setValue(outer->maximum());
            slim = view->collapsedHeader();
            header = slim ? slim->findChild<QWidget*>(QStringLiteral("boxDetailsCollapsedHeader")) : nullptr;
            return outer->maximum() > 0 && view->headerState().showsCollapsed && header != nullptr &&
                   !slim->testAttribute(Qt::WA_TransparentForMouseEvents);
        },
        "the slim header"))
        << view->scrollArea()->verticalScrollBar()->value() << " of "
        << view->scrollArea()->verticalScrollBar()->maximum();
    EXPECT_TRUE(insideTheWindow(header));

    // The other box, picked from the menu of the boxes' heading, becomes the active one: the slim
    // header names it and the tab shows its devices.
    clickOn(slim);
    ASSERT_TRUE(
        waitUntil([&] { return view->scrollArea()->verticalScrollBar()->value() == 0; }, "the summary unfolded"));
    QPointer<movra::MovraDropdownButton> opened;
    QPointer<movra::MovraDropdownButton> chosen;
    QString otherName;
    QString otherDevices;
    ASSERT_TRUE(waitUntil(
        [&] {
            view = firstShown<movra::MovraNestedScrollView>();
            if (view == nullptr) {
                return false;
            }
            if (!otherDevices.isEmpty() && shown(qPrintable(otherDevices), view) != nullptr) {
                QWidget* now =
                    view->collapsedHeader()->findChild<QWidget*>(QStringLiteral("boxDetailsCollapsedHeader"));
                for (auto* text : now ? now->findChildren<movra::MovraTextWithTrailing*>()
                                      : QList<movra::MovraTextWithTrailing*>{}) {
                    if (text->text() == otherName) {
                        return true;
                    }
                }
                for (auto* text : now ? now->findChildren<movra::MovraText*>() : QList<movra::MovraText*>{}) {
                    if (text->text() == otherName) {
                        return true;
                    }
                }
            }
            auto* subtitle = firstShown<movra::MovraSidebarSubtitle>(view->expandedHeader());
            movra::MovraDropdownButton* menu = subtitle ? subtitle->dropdown() : nullptr;
            if (menu == nullptr || !menu->isVisible() || subtitle->chevron() == nullptr) {
                return false;
            }
            if (!menu->isExpanded()) {
                if (opened != menu) {
                    opened = menu;
                    QWidget* chevron = subtitle->chevron();
                    QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
                }
                return false;
            }
            if (chosen == menu) {
                return false;
            }
            for (QWidget* entry : menu->entries()) {
                auto* box = qobject_cast<movra::BoxStatusSidebarItemLoaded*>(entry);
                if (box == nullptr) {
                    box = entry->findChild<movra::BoxStatusSidebarItemLoaded*>();
                }
                if (box != nullptr && box->options().name != name && entry->isVisible()) {
                    otherName = box->options().name;
                    otherDevices = QStringLiteral("labDevicesPage_") + box->options().serialNumber.value();
                    chosen = menu;
                    clickOn(entry);
                    break;
                }
            }
            return false;
        },
        "the other box chosen in the menu"))
        << otherName.toStdString();
}

// The customers' list on a small display: each entry stacks the customer over the animals, its
// "Add animal" button as wide as the tile; a customer without animals shows the customer alone.
// A wide window puts them side by side with a 220 wide button.
TEST_F(SmallDisplay, CustomerEntriesStackTheCustomerOverTheAnimalsWithTheButtonAcrossTheTile)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({480, 800}));
    ASSERT_NO_FATAL_FAILURE(navigate("navigationCustomers", "customersPage"));
    for (const QSize& size : {QSize{480, 800}, QSize{700, 900}, QSize{1400, 900}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const bool small = size.width() <= 767;
        QList<movra::MovraListTile*> tiles;
        ASSERT_TRUE(waitUntil(
            [&] {
                tiles.clear();
                for (QWidget* tile : window().findChildren<QWidget*>(QStringLiteral("customerTile"))) {
                    auto* listTile = qobject_cast<movra::MovraListTile*>(tile);
                    auto* actions = listTile ? listTile->findChild<movra::MovraListTileActions*>() : nullptr;
                    if (listTile && listTile->isVisible() && actions && !actions->slotWidgets().isEmpty() &&
                        actions->slotWidgets().constFirst() &&
                        (actions->slotWidgets().constFirst()->width() > 220) == small) {
                        tiles.append(listTile);
                    }
                }
                return tiles.size() >= 2;
            },
            "the customers' entries laid out for the size"))
            << size.width();
        for (movra::MovraListTile* tile : tiles) {
            EXPECT_EQ(tile->isStacked(), size.width() < 1280) << size.width();
            QWidget* details = shown("customerDetails", tile);
            ASSERT_NE(details, nullptr);
            QWidget* animals = shown("animalList", tile);
            if (animals != nullptr) {
                if (small) {
                    EXPECT_GE(rectIn(animals, tile).top(), rectIn(details, tile).bottom()) << size.width();
                } else if (size.width() >= 1280) {
                    EXPECT_GT(rectIn(animals, tile).left(), rectIn(details, tile).right()) << size.width();
                }
            } else {
                EXPECT_LT(size.width(), 1280) << "a wide entry keeps the empty animal row";
            }
            auto* actions = tile->findChild<movra::MovraListTileActions*>();
            QWidget* button = actions->slotWidgets().constFirst();
            if (small) {
                // Across the tile: the actions fill the row the tile gives them.
                EXPECT_GE(button->width(), rectIn(details, tile).width() - 1) << size.width();
            } else {
                EXPECT_EQ(button->width(), 220) << size.width();
            }
            EXPECT_LE(button->mapTo(&window(), QPoint(button->width(), 0)).x(), window().width());
        }
    }
}

// A customer with two animals on a small display: the animal part shows the chosen animal alone
// and offers both in the menu of its heading (its count and chevron); the chevron opens it and
// choosing the other animal there makes that one active. A medium window lists both animals and
// has no menu.
TEST_F(SmallDisplay, TheAnimalPartShowsTheChosenAnimalAndOffersEveryAnimalInItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 900}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("customer_details"), [](const QString&) {}));
    const QString bello = QStringLiteral("patientSidebarItem-") + id(seed::kAnimalBello);
    const QString mimi = QStringLiteral("patientSidebarItem-") + id(seed::kAnimalMimi);
    const auto itemsIn = [&](QWidget* scope) {
        QStringList names;
        for (QWidget* w : scope->findChildren<QWidget*>()) {
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("patientSidebarItem-")) &&
                !names.contains(w->objectName())) {
                names.append(w->objectName());
            }
        }
        return names;
    };
    // The menu of the heading of the animal part in the summary (the page builds it anew when the
    // treatments it shows are marked read, so it is looked up afresh each time).
    const auto menuOfTheAnimals = [&]() -> movra::MovraSidebarSubtitle* {
        QWidget* summary = shown("customerDetailsCompactSidebar");
        QWidget* section = summary ? shown("animalSection", summary) : nullptr;
        auto* subtitle = section ? firstShown<movra::MovraSidebarSubtitle>(section) : nullptr;
        return subtitle && subtitle->dropdown() && subtitle->dropdown()->isVisible() && subtitle->chevron() ? subtitle
                                                                                                            : nullptr;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget* summary = shown("customerDetailsCompactSidebar");
            return menuOfTheAnimals() != nullptr && itemsIn(summary) == QStringList{bello};
        },
        "the chosen animal alone with the menu of all"));
    movra::MovraSidebarSubtitle* heading = menuOfTheAnimals();
    EXPECT_TRUE(insideTheWindow(heading->dropdown()));
    EXPECT_TRUE(insideTheWindow(heading->chevron()));
    ASSERT_NE(heading->countAvatar(), nullptr);
    EXPECT_TRUE(heading->countAvatar()->isVisible());

    // A click on the chevron opens the menu, and it stays open; choosing the other animal there
    // makes it the active one. (The page builds the part anew when the treatments it shows are
    // marked read, so the menu is looked up afresh, and a new one is clicked again.)
    QPointer<movra::MovraDropdownButton> opened;
    QPointer<movra::MovraDropdownButton> chosen;
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget* summary = shown("customerDetailsCompactSidebar");
            if (summary != nullptr && itemsIn(summary) == QStringList{mimi} &&
                shown(qPrintable(QStringLiteral("treatmentsPage-") + id(seed::kAnimalMimi))) != nullptr) {
                return true;
            }
            movra::MovraSidebarSubtitle* subtitle = menuOfTheAnimals();
            if (subtitle == nullptr) {
                return false;
            }
            movra::MovraDropdownButton* menu = subtitle->dropdown();
            if (!menu->isExpanded()) {
                if (opened != menu) {
                    opened = menu;
                    QWidget* chevron = subtitle->chevron();
                    QTest::mouseClick(chevron, Qt::LeftButton, {}, chevron->rect().center());
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(!opened || opened->isExpanded()) << "the menu closed as it opened";
                }
                return false;
            }
            EXPECT_EQ(menu->entries().size(), 2);
            if (chosen != menu && menu->entries().size() == 2) {
                QWidget* other = menu->entries().at(1);
                for (QWidget* entry : menu->entries()) {
                    if (entry->objectName() == mimi || entry->findChild<QWidget*>(mimi) != nullptr) {
                        other = entry;
                    }
                }
                if (other->isVisible()) {
                    chosen = menu;
                    clickOn(other);
                }
            }
            return false;
        },
        "the other animal chosen in the menu"));

    ASSERT_NO_FATAL_FAILURE(resizeTo({1000, 900}));
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget* column = shown("customerDetailsSidebar");
            if (column == nullptr) {
                return false;
            }
            QStringList both = itemsIn(column);
            both.sort();
            QStringList expected{bello, mimi};
            expected.sort();
            QWidget* section = shown("animalSection", column);
            auto* subtitle = section ? firstShown<movra::MovraSidebarSubtitle>(section) : nullptr;
            const bool noMenu = subtitle != nullptr && !(subtitle->dropdown() && subtitle->dropdown()->isVisible());
            return both == expected && noMenu;
        },
        "both animals listed without a menu"));
}

// The case list on a small display: the owner and animal, then the veterinarian beside the date,
// then the course of the case without its admission step, which the wider layouts show.
TEST_F(SmallDisplay, CaseTilesStackTheirPartsAndLeaveTheAdmissionStepOut)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({480, 800}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("patient_manager"), [](const QString&) {}));
    // The round steps of a course outside its pill: the admission step (when shown) and the end.
    const auto outerSteps = [](QWidget* bar) {
        return int(bar->findChildren<movra::MovraProcessItem*>(Qt::FindDirectChildrenOnly).size());
    };
    for (const QSize& size : {QSize{480, 800}, QSize{1000, 900}, QSize{1600, 900}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const bool small = size.width() <= 767;
        QList<QWidget*> tiles;
        ASSERT_TRUE(waitUntil(
            [&] {
                tiles.clear();
                for (QWidget* tile : window().findChildren<QWidget*>(QStringLiteral("medicalCaseListItemLoaded"))) {
                    auto* bar = tile->findChild<movra::MovraProcessBar*>();
                    if (tile->isVisible() && bar && bar->isVisible() && (outerSteps(bar) == 1) == small) {
                        tiles.append(tile);
                    }
                }
                return !tiles.isEmpty();
            },
            "the case tiles laid out for the size"))
            << size.width();
        for (QWidget* tile : tiles) {
            QWidget* names = shown("medicalCaseOwnerAndPatient", tile);
            QWidget* vet = shown("medicalCaseVeterinarian", tile);
            QWidget* stamp = shown("medicalCaseTimestamp", tile);
            auto* bar = tile->findChild<movra::MovraProcessBar*>();
            ASSERT_TRUE(names && vet && stamp && bar) << size.width();
            EXPECT_EQ(outerSteps(bar) > 1, !small) << size.width();
            // Every tile of the seeded list has an action: its buttons are there to be read and
            // pressed, not only the room they take.
            QWidget* actions = shown("medicalCaseActions", tile);
            ASSERT_TRUE(actions) << size.width();
            int shownButtons = 0;
            for (auto* button : actions->findChildren<movra::MovraButton*>()) {
                shownButtons += button->isVisible() && !rectIn(button, tile).isEmpty() ? 1 : 0;
            }
            EXPECT_GE(shownButtons, 1) << size.width();
            if (small) {
                EXPECT_GE(rectIn(vet, tile).top(), rectIn(names, tile).bottom()) << size.width();
                EXPECT_EQ(rectIn(stamp, tile).top(), rectIn(vet, tile).top());
                EXPECT_GT(rectIn(stamp, tile).left(), rectIn(vet, tile).right());
                EXPECT_GE(rectIn(bar, tile).top(), rectIn(vet, tile).bottom());
                EXPECT_LE(bar->mapTo(&window(), QPoint(bar->width(), 0)).x(), window().width());
            } else if (size.width() < 1280) {
                // Medium: owner and veterinarian share a row, the course below it.
                EXPECT_EQ(rectIn(vet, tile).top(), rectIn(names, tile).top()) << size.width();
                EXPECT_GE(rectIn(bar, tile).top(), rectIn(names, tile).bottom());
            }
        }
    }
}

// The test guide on a small and a medium display: no row of column titles; each test shows its
// values as labelled pairs under its name. A wide window shows the titles and one line per test.
TEST_F(SmallDisplay, TheTestGuideLabelsEachValueUnderTheNameInsteadOfColumnTitles)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 900}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("test_guide"), [](const QString&) {}));
    for (const QSize& size : {QSize{700, 900}, QSize{480, 800}, QSize{1000, 900}, QSize{1400, 900}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const bool large = size.width() > 1279;
        QList<movra::TestGuideHeader*> headers;
        ASSERT_TRUE(waitUntil(
            [&] {
                headers = allShown<movra::TestGuideHeader>();
                const bool titles = shown("testGuideHeaderRow") != nullptr;
                return !headers.isEmpty() && titles == large &&
                       std::all_of(headers.cbegin(), headers.cend(),
                                   [&](const movra::TestGuideHeader* h) { return h->isRow() == large; });
            },
            "the test guide laid out for the size"))
            << size.width();
        for (movra::TestGuideHeader* header : headers) {
            const int pairs = int(allShown<movra::TitleDescription>(header).size());
            EXPECT_EQ(pairs, large ? 0 : 4) << size.width();
            QWidget* tile = header->parentWidget();
            while (tile != nullptr && tile->objectName() != QLatin1String("testGuideTile")) {
                tile = tile->parentWidget();
            }
            ASSERT_NE(tile, nullptr);
            QWidget* name = shown("testGuideTitle", tile);
            ASSERT_NE(name, nullptr);
            if (large) {
                EXPECT_GT(rectIn(header, tile).left(), rectIn(name, tile).right()) << "beside the name";
            } else {
                EXPECT_GE(rectIn(header, tile).top(), rectIn(name, tile).bottom()) << "under the name";
                EXPECT_LE(header->mapTo(&window(), QPoint(header->width(), 0)).x(), window().width());
            }
        }
    }
}

// A treatment's result table on small and medium displays: each parameter's name takes the whole
// width and its values stand on the line below it; a wide window puts them beside the name.
TEST_F(SmallDisplay, TheResultTablePutsEachParametersValuesOnTheLineBelowItsName)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 900}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("medical_case"), [](const QString&) {}));
    for (const QSize& size : {QSize{700, 900}, QSize{480, 800}, QSize{1000, 900}, QSize{1600, 900}}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const bool large = size.width() > 1279;
        QList<movra::kivo_table::KivoTableRow*> rows;
        const auto tableOf = [](QWidget* row) -> QWidget* {
            QWidget* up = row->parentWidget();
            while (up != nullptr && qobject_cast<movra::kivo_table::KivoTable*>(up) == nullptr) {
                up = up->parentWidget();
            }
            return up;
        };
        const auto below = [&](movra::kivo_table::KivoTableRow* row) {
            return rectIn(row->strip(), row).top() >= rectIn(row->fixedCell(), row).bottom();
        };
        ASSERT_TRUE(waitUntil(
            [&] {
                rows.clear();
                for (auto* table : allShown<movra::kivo_table::KivoTable>()) {
                    if (tableOf(table) != nullptr) {
                        continue; // a table inside a result's text has columns of its own
                    }
                    for (auto* row : allShown<movra::kivo_table::KivoTableRow>(table)) {
                        if (tableOf(row) == table && row->fixedCell() && row->fixedCell()->isVisible() &&
                            row->fixedCell()->height() > 0 && row->strip() && row->strip()->isVisible() &&
                            !row->stripCells().isEmpty()) {
                            rows.append(row);
                        }
                    }
                }
                return !rows.isEmpty() &&
                       std::all_of(rows.cbegin(), rows.cend(), [&](auto* row) { return below(row) == !large; });
            },
            "the rows laid out for the size"))
            << size.width() << ": " << [&] {
                   std::string out;
                   for (auto* row : rows) {
                       if (below(row) != !large) {
                           const QRect f = rectIn(row->fixedCell(), row);
                           const QRect v = rectIn(row->strip(), row);
                           out += "[row " + std::to_string(row->width()) + " fixed " + std::to_string(f.left()) + "," +
                                  std::to_string(f.top()) + " " + std::to_string(f.width()) + "x" +
                                  std::to_string(f.height()) + " strip " + std::to_string(v.left()) + "," +
                                  std::to_string(v.top()) + " " + std::to_string(v.width()) + "] ";
                       }
                   }
                   return out;
               }();
        for (auto* row : rows) {
            const QRect name = rectIn(row->fixedCell(), row);
            const QRect values = rectIn(row->strip(), row);
            if (large) {
                EXPECT_EQ(values.top(), name.top());
                EXPECT_GT(values.left(), name.left());
            } else {
                // The name across the row, the values from the row's start under it.
                EXPECT_GE(name.width(), row->width() - 2) << size.width();
                EXPECT_EQ(values.left(), name.left()) << size.width();
            }
            EXPECT_LE(row->mapTo(&window(), QPoint(row->width(), 0)).x(), window().width());
        }
    }
}

// The patient's history as a paged table on a small display: the first header cell holds the
// previous- and next-column buttons (no text, no button at the table's edge), and they page the
// columns; a wide window shows the text with the previous button and the next one at the edge.
TEST_F(SmallDisplay, ThePagedHistoryTableTurnsItsColumnsWithTheButtonsOfItsFirstHeaderCell)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(resizeTo({700, 900}));
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("patient_history_table"), [](const QString&) {}));
    ASSERT_FALSE(openLayers().isEmpty());
    QWidget* layer = openLayers().constLast();
    movra::kivo_table::KivoScrollableTable* table = nullptr;
    const auto buttonsOfTheFirstCell = [&]() {
        QList<movra::MovraButton*> buttons;
        table = firstShown<movra::kivo_table::KivoScrollableTable>(layer);
        if (table == nullptr || table->header() == nullptr || table->header()->headerRow() == nullptr ||
            table->header()->headerRow()->fixedCell() == nullptr) {
            return buttons;
        }
        buttons = allShown<movra::MovraButton>(table->header()->headerRow()->fixedCell());
        std::sort(buttons.begin(), buttons.end(), [](const QWidget* a, const QWidget* b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        return buttons;
    };
    const auto glyph = [](const movra::MovraButton* button) { return button->options().iconData.value_or(0); };
    QList<movra::MovraButton*> buttons;
    ASSERT_TRUE(waitUntil([&] { return (buttons = buttonsOfTheFirstCell()).size() == 2; }, "the two buttons"));
    ASSERT_GE(table->linkedController()->itemCount(), 2);
    EXPECT_EQ(glyph(buttons.at(0)), movra::glyphs::chevronLeft);
    EXPECT_EQ(glyph(buttons.at(1)), movra::glyphs::chevronRight);
    EXPECT_TRUE(allShown<movra::MovraText>(table->header()->headerRow()->fixedCell()).isEmpty()) << "the header text";
    EXPECT_FALSE(table->nextColumnButton() && table->nextColumnButton()->isVisible());
    for (movra::MovraButton* button : buttons) {
        EXPECT_TRUE(insideTheWindow(button));
    }
    // From the column the table opened at, one column on and back (or back and on at the last).
    const int start = table->selectedIndex();
    const bool forward = start + 1 < table->linkedController()->itemCount();
    QTest::mouseClick(buttons.at(forward ? 1 : 0), Qt::LeftButton, {}, buttons.at(forward ? 1 : 0)->rect().center());
    ASSERT_TRUE(
        waitUntil([&] { return table->selectedIndex() == start + (forward ? 1 : -1); }, "the neighbour column"));
    ASSERT_TRUE(waitUntil([&] { return (buttons = buttonsOfTheFirstCell()).size() == 2; }, "the buttons again"));
    QTest::mouseClick(buttons.at(forward ? 0 : 1), Qt::LeftButton, {}, buttons.at(forward ? 0 : 1)->rect().center());
    ASSERT_TRUE(waitUntil([&] { return table->selectedIndex() == start; }, "the column it opened at"));

    ASSERT_NO_FATAL_FAILURE(resizeTo({1600, 900}));
    ASSERT_TRUE(waitUntil(
        [&] {
            buttons = buttonsOfTheFirstCell();
            return buttons.size() == 1 && glyph(buttons.constFirst()) == movra::glyphs::chevronLeft &&
                   table->nextColumnButton() && table->nextColumnButton()->isVisible();
        },
        "the wide header"));
}

} // namespace
