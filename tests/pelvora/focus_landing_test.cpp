// Where the keyboard lands on every page and dialog the focus sweep opens, in the running
// application against the seeded backend: a page the keyboard comes to starts on its first
// control (not on a back arrow), a dialog starts inside itself, and closing it (Escape, or a save
// that the backend then announces and the page shows) gives the focus back to the control that
// opened it, also when the page has built that control anew; a page's back arrow leads to a page
// whose first control (or the control the keyboard left there) has the focus; the practice
// choice after the sign-in starts on the practice field. One test case per
// screen, so the test runner spreads them.
#include "tests/pelvora/app_under_test.h"
#include "tests/pelvora/screen_routes.h"
#include "tests/support/event_loop_idle.h"

#include "core/bloc/provider_scope.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/focus/focus_path.h"
#include "core/design/focus/screen_order.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "kivo_localization/l10n.h"
#include "pelvora/router/router_outlet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace movra::app_test;

// The dialogs whose save of an unchanged entity closes them and is announced by the backend.
bool savesUnchanged(const QString& screen)
{
    static const QStringList saving{QStringLiteral("edit_medical_case"), QStringLiteral("edit_animal"),
                                    QStringLiteral("edit_customer"),     QStringLiteral("edit_tenant"),
                                    QStringLiteral("edit_user"),         QStringLiteral("edit_team_member")};
    return saving.contains(screen);
}

class FocusLanding : public ScreenRoutes, public ::testing::WithParamInterface<const char*>
{
protected:
    static QWidget* focused() { return QApplication::focusWidget(); }

    // The page the router shows, without the navigation around it.
    QWidget* currentPage()
    {
        auto* outlet = window().findChild<movra::RouterOutlet*>(QStringLiteral("routerOutlet"));
        QWidget* page = outlet ? outlet->currentPage() : nullptr;
        if (auto* scaffold = page ? page->findChild<movra::MovraAppScaffold*>() : nullptr;
            scaffold && scaffold->body()) {
            return scaffold->body();
        }
        return page;
    }

    static bool inside(const QWidget* w, const QWidget* within)
    {
        return w != nullptr && within != nullptr && (w == within || within->isAncestorOf(w));
    }

    // The first control a person expects the keyboard on: the first stop after any back arrow.
    static QWidget* firstControl(QWidget* within)
    {
        for (QWidget* stop : movra::tabStopsInScreenOrder(within)) {
            if (stop->isVisible() && !movra::isBackControl(stop)) {
                return stop;
            }
        }
        return nullptr;
    }

    QAbstractButton* buttonOnPage(const QString& text)
    {
        QWidget* page = currentPage();
        if (page == nullptr) {
            return nullptr;
        }
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->isEnabled() &&
                (b->text() == text || b->toolTip() == text || b->accessibleName() == text)) {
                return b;
            }
        }
        return nullptr;
    }

    // The control that opens the screen's dialog on its page, where the test knows it; else the
    // page's first control.
    QWidget* openerOnPage()
    {
        const movra::L10nInternal& texts = movra::L10n::current();
        QWidget* named = nullptr;
        if (m_screen == QLatin1String("edit_medical_case")) {
            named = buttonOnPage(texts.medical_case_details_action_create_lab_order());
        } else if (m_screen == QLatin1String("edit_animal") || m_screen == QLatin1String("edit_customer")) {
            // The edit button of the animal's card, or of the customer's.
            const QString card = m_screen == QLatin1String("edit_animal")
                                     ? QStringLiteral("patientSidebarItem-") + id(movra::fake::seed::kAnimalBello)
                                     : QStringLiteral("patientOwnerSidebarItem");
            if (QWidget* owner = shown(qPrintable(card))) {
                for (QAbstractButton* b : owner->findChildren<QAbstractButton*>()) {
                    if (b->isVisible() && (b->toolTip() == texts.tooltip_edit_medical_treatment() ||
                                           b->accessibleName() == texts.tooltip_edit_medical_treatment())) {
                        named = b;
                    }
                }
            }
        }
        if (named == nullptr) {
            named = firstControl(currentPage());
        }
        // A page without a control of its own yet (its list still loading): the control the
        // keyboard is on, the navigation entry that led here.
        return named != nullptr ? named : focused();
    }

    void beforeDialog() override
    {
        if (!openLayers().isEmpty()) {
            return;
        }
        m_opener = openerOnPage();
        ASSERT_NE(m_opener, nullptr) << "no control on the page to open the dialog from";
        m_opener->setFocus(Qt::TabFocusReason);
        m_openerPlace = movra::FocusPath::of(m_opener, &window());
    }

    bool onOpener()
    {
        QWidget* now = focused();
        return now != nullptr && now->isVisible() && (now == m_opener || m_openerPlace.isAt(now));
    }

    void settle()
    {
        movra::testing::EventLoopActivity activity;
        (void)movra::testing::settleEventLoop(activity, 10000);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr) << "nothing has the focus for key " << key;
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }

    // The keyboard on a stop that shows: not lost, not on a back arrow, inside `within`.
    void expectPlaced(QWidget* within, const QString& when)
    {
        QWidget* now = focused();
        ASSERT_NE(now, nullptr) << when.toStdString() << ": the focus is lost";
        EXPECT_TRUE(now->isVisible()) << when.toStdString() << ": on a hidden " << describe(now).toStdString();
        EXPECT_TRUE(inside(now, within)) << when.toStdString() << ": outside the screen, on "
                                         << describe(now).toStdString();
        EXPECT_FALSE(movra::isBackControl(now)) << when.toStdString() << ": on the back arrow";
    }

    void checkPage(const QString& what)
    {
        settle();
        QWidget* page = currentPage();
        ASSERT_NE(page, nullptr);
        QWidget* now = focused();
        std::cout << what.toStdString() << ": the page starts on " << describe(now).toStdString() << "\n";
        if (m_screen.startsWith(QLatin1String("settings_"))) {
            // Opened by clicks on the navigation, its tiles and tabs: the keyboard is where the
            // clicks left it, never on nothing.
            ASSERT_NE(now, nullptr) << "the focus is lost";
            EXPECT_FALSE(movra::isBackControl(now));
            return;
        }
        if (what == QLatin1String("customers") || what == QLatin1String("device_manager")) {
            // Chosen in the navigation: the keyboard stays on the entry, from where Tab goes on
            // into the page.
            ASSERT_NE(now, nullptr) << "the focus is lost";
            EXPECT_NE(now->objectName().indexOf(QLatin1String("navigation")), -1) << describe(now).toStdString();
            return;
        }
        ASSERT_NO_FATAL_FAILURE(expectPlaced(page, what + QStringLiteral(" opened")));
        EXPECT_EQ(now, firstControl(page)) << describe(now).toStdString() << " instead of the first control "
                                           << describe(firstControl(page)).toStdString();

        // Back: the page before, on its first control or where the keyboard left it.
        QWidget* back = nullptr;
        for (QWidget* stop : movra::tabStopsInScreenOrder(page)) {
            if (stop->isVisible() && movra::isBackControl(stop)) {
                back = stop;
                break;
            }
        }
        if (back == nullptr) {
            return;
        }
        const QString location = router()->location();
        back->setFocus(Qt::BacktabFocusReason);
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
        ASSERT_TRUE(waitUntil([&] { return router()->location() != location; }, "the page before"));
        waitUntilLoaded(window());
        settle();
        QWidget* before = currentPage();
        std::cout << what.toStdString() << ": back on " << describe(focused()).toStdString() << "\n";
        ASSERT_NO_FATAL_FAILURE(expectPlaced(before, what + QStringLiteral(" left by its back arrow")));
        const bool expected = focused() == firstControl(before) || (m_pageStart && m_pageStartPlace.isAt(focused()));
        EXPECT_TRUE(expected) << describe(focused()).toStdString() << " instead of the first control "
                              << describe(firstControl(before)).toStdString();
    }

    void closeDialogAndCheck(bool save, const QString& what)
    {
        const qsizetype open = openLayers().size();
        auto* changeStream = movra::findProvided<movra::ChangeStreamBloc>(root());
        ASSERT_NE(changeStream, nullptr);
        QObject listening;
        bool announced = false;
        changeStream->subscribe(&listening, [&](const movra::ChangeStreamState&, const movra::ChangeStreamState& now) {
            announced = announced || static_cast<bool>(now.changeEvent);
        });
        if (save) {
            ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return, Qt::ControlModifier));
        } else {
            ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
        }
        const char* how = save ? "the dialog closing after its save" : "the dialog closing on Escape";
        ASSERT_TRUE(waitUntil([&] { return openLayers().size() < open; }, how));
        if (save) {
            // The page shows what was saved (and may build the opener anew) once the backend
            // has announced it.
            ASSERT_TRUE(waitUntil([&] { return announced; }, "the save announced by the backend"));
        }
        waitUntilLoaded(window());
        settle();
        const QString when = what + (save ? QStringLiteral(" saved") : QStringLiteral(" closed by Escape"));
        std::cout << when.toStdString() << ": back on " << describe(focused()).toStdString() << "\n";
        EXPECT_TRUE(waitUntil([&] { return onOpener(); }, "the keyboard back on the opener"))
            << when.toStdString() << ": on " << describe(focused()).toStdString() << " instead of "
            << describe(m_opener).toStdString();
    }

    // A button of `layer` by its label.
    static QAbstractButton* buttonLabelled(QWidget* layer, const QString& label)
    {
        for (auto* button : layer->findChildren<movra::MovraButton*>()) {
            if (button->isVisible() && button->options().label == label) {
                return button;
            }
        }
        return nullptr;
    }

    // A dialog holding what the user typed (the box's second step, its name and number given in
    // the first) closes only after the data-loss question. Escape asks, with the keyboard in the
    // question; Escape there keeps the dialog, the keyboard back where it was; the close button
    // asks again, and cancelling the editing closes the dialog with the keyboard on its opener.
    void closeAskedAndCheck(const QString& what)
    {
        const qsizetype open = openLayers().size();
        QWidget* layer = openLayers().constLast();
        ASSERT_FALSE(m_opener.isNull()) << "the page's control that opened the dialog is gone";
        const QPointer<QWidget> was = focused();
        const auto asked = [&](const char* how) -> QWidget* {
            if (!waitUntil([&] { return openLayers().size() == open + 1; }, how)) {
                return nullptr;
            }
            settle();
            return openLayers().constLast();
        };

        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
        QWidget* question = asked("the data-loss question on Escape");
        ASSERT_NE(question, nullptr);
        ASSERT_NO_FATAL_FAILURE(expectPlaced(question, what + QStringLiteral(": the question on Escape")));
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Escape));
        ASSERT_TRUE(waitUntil([&] { return openLayers().size() == open; }, "the question closed by Escape"));
        settle();
        EXPECT_TRUE(waitUntil([&] { return was && focused() == was; }, "the keyboard back where it was"))
            << what.toStdString() << ": on " << describe(focused()).toStdString() << " instead of "
            << describe(was).toStdString();

        QWidget* close = shown("close-button-dialog-headline-bar", layer);
        ASSERT_NE(close, nullptr) << "the dialog has no close button";
        close->setFocus(Qt::TabFocusReason);
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
        question = asked("the data-loss question on the close button");
        ASSERT_NE(question, nullptr);
        ASSERT_NO_FATAL_FAILURE(expectPlaced(question, what + QStringLiteral(": the question on the close button")));
        QAbstractButton* discard = buttonLabelled(question, movra::dialog_texts::dataLossCancelEditing());
        ASSERT_NE(discard, nullptr) << "the question offers no way to cancel the editing";
        discard->setFocus(Qt::TabFocusReason);
        ASSERT_NO_FATAL_FAILURE(press(Qt::Key_Return));
        ASSERT_TRUE(waitUntil([&] { return openLayers().size() < open; }, "the dialog closed"));
        waitUntilLoaded(window());
        settle();
        std::cout << what.toStdString() << " closed by its close button: back on " << describe(focused()).toStdString()
                  << "\n";
        EXPECT_TRUE(waitUntil([&] { return onOpener(); }, "the keyboard back on the opener"))
            << what.toStdString() << ": on " << describe(focused()).toStdString() << " instead of "
            << describe(m_opener).toStdString();
    }

    void checkDialog(const QString& what)
    {
        settle();
        const QList<QWidget*> layers = openLayers();
        ASSERT_FALSE(layers.isEmpty());
        QWidget* layer = layers.constLast();
        std::cout << what.toStdString() << ": the dialog starts on " << describe(focused()).toStdString() << "\n";
        ASSERT_NO_FATAL_FAILURE(expectPlaced(layer, what + QStringLiteral(" opened")));
        if (what == QLatin1String("create_box_step2")) {
            ASSERT_NO_FATAL_FAILURE(closeAskedAndCheck(what));
            return;
        }
        if (layers.size() > 1 || m_opener.isNull()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(closeDialogAndCheck(false, what));
        if (!savesUnchanged(what)) {
            return;
        }
        ASSERT_NE(dialog(lastDialogRoute, lastDialogQuery), nullptr);
        settle();
        ASSERT_NO_FATAL_FAILURE(expectPlaced(openLayers().constLast(), what + QStringLiteral(" opened again")));
        ASSERT_NO_FATAL_FAILURE(closeDialogAndCheck(true, what));
    }

    // The practice choice after the sign-in (each screen's run passes it): the keyboard starts on
    // the practice field, not on the back arrow.
    void reached(const char* step) override
    {
        if (QLatin1String(step) != QLatin1String("practice-choice")) {
            return;
        }
        QComboBox* practices = comboIn(window(), "branch-selection-tenant");
        ASSERT_NE(practices, nullptr);
        EXPECT_TRUE(waitUntil([&] { return focused() == practices; }, "the keyboard on the practice field"))
            << "on " << describe(focused()).toStdString();
    }

    void SetUp() override
    {
        ScreenRoutes::SetUp();

        // The keyboard on the page the application starts on, as a person working by keyboard has it.
        settle();
        if (QWidget* first = firstControl(currentPage())) {
            first->setFocus(Qt::TabFocusReason);
            m_pageStart = first;
            m_pageStartPlace = movra::FocusPath::of(first, &window());
        }
    }

    QString m_screen;
    QPointer<QWidget> m_opener;
    movra::FocusPath m_openerPlace;
    QPointer<QWidget> m_pageStart;
    movra::FocusPath m_pageStartPlace;
};

TEST_P(FocusLanding, TheKeyboardStartsOnTheFirstControlAndComesBackToTheOpener)
{
    m_screen = QString::fromLatin1(GetParam());
    ASSERT_NO_FATAL_FAILURE(open(m_screen, [&](const QString& what) {
        if (openLayers().isEmpty()) {
            checkPage(what);
        } else {
            checkDialog(what);
        }
    }));
}

// Keep in step with the list in focus_sweep.cmake (one test case each).
INSTANTIATE_TEST_SUITE_P(Screens, FocusLanding, ::testing::ValuesIn(movra::app_test::kSweptScreens),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
