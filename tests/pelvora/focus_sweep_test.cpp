// Every page and dialog of the running application against the seeded backend, walked by
// keyboard alone: Tab from the first control visits every enabled, shown control a mouse can
// operate exactly once, in screen order (top to bottom, left to right, a column before the next),
// and Shift+Tab visits them in reverse; each stop shows a focus mark (its picture differs from
// the unfocused one) in the light and the dark theme; no stop is a widget without a control to
// show for it, and taking the focus moves nothing inside the stop. What Tab cannot reach is named. One test case per screen, so the test runner
// spreads them.
//
// Reached with the arrow keys instead of Tab, and so one stop each: the rows of a paged list
// (the list is one stop that remembers its row), the options of a radio group, the tabs of a
// tab bar, the entries of the navigation bar (Tab leaves the bar, as it leaves a list). The
// window's own buttons (minimise, maximise, close) are the system's keys' work. A choice field's arrow opens the field's own list, which the field opens with Down and
// Alt+Down: the field is its stop.
#include "tests/pelvora/app_under_test.h"
#include "tests/pelvora/screen_routes.h"
#include "tests/support/event_loop_idle.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_combo_box_view.h"
#include "core/components/paged_list/paginated_list_view.h"
#include "core/components/settings/settings_cubit.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/focus/focus_frames.h"
#include "core/design/focus/screen_order.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/theme/theme_transition.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleHints>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using namespace movra::app_test;

bool mouseTransparent(const QWidget* w, const QWidget* scope)
{
    for (const QWidget* p = w; p != nullptr && p != scope; p = p->parentWidget()) {
        if (p->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            return true;
        }
    }
    return false;
}

// The stop that stands for a group reached with the arrow keys, or null.
QWidget* arrowGroupOf(QWidget* w, const QWidget* scope)
{
    QWidget* group = nullptr;
    for (QWidget* p = w->parentWidget(); p != nullptr && p != scope; p = p->parentWidget()) {
        if (qobject_cast<movra::PaginatedListViewBase*>(p) || qobject_cast<movra::MovraRadioButtonFormField*>(p) ||
            QLatin1String(p->metaObject()->className()) == QLatin1String("movra::MovraNavigationBar")) {
            group = p;
        }
    }
    return group;
}

bool isComboToggle(const QWidget* w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (button == nullptr || button->toolTip() != movra::L10n::current().tooltip_action_toggle_combobox()) {
        return false;
    }
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (qobject_cast<const movra::MovraComboBoxViewBase*>(p)) {
            return true;
        }
    }
    return false;
}

bool isWindowButton(const QWidget* w)
{
    return QLatin1String(w->metaObject()->className()) == QLatin1String("movra::WindowButton");
}

// A control that a mouse operates, by what it is, not by whether it takes the focus.
bool isMouseOperable(QWidget* w)
{
    if (auto* tabs = qobject_cast<movra::MovraTabBar*>(w)) {
        return tabs->count() > 1; // a single tab leads nowhere
    }
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w)) {
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        return !line->isReadOnly();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        return !plain->isReadOnly();
    }
    if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        return !rich->isReadOnly();
    }
    // A choice field showing its chosen entry: the entry opens the field's list, unless the field
    // is locked (the case's animal once chosen), which leaves the entry without a stop.
    if (w->objectName() == QLatin1String("comboBoxSelectedOption")) {
        return w->focusPolicy() != Qt::NoFocus;
    }
    if (QLatin1String(w->metaObject()->className()) == QLatin1String("movra::MovraTileBuilder")) {
        return w->focusPolicy() != Qt::NoFocus;
    }
    // Check boxes, radio options, segmented controls and links show a hand over what they operate.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// Faults the sweep finds that are not mended yet, one a line ("screen: fault" as the sweep names
// it, matched at the start); each is still printed. A line that no longer matches can go.
QStringList knownFindings()
{
    QFile file(QStringLiteral(MOVRA_FOCUS_SWEEP_FINDINGS));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            lines.append(line);
        }
    }
    return lines;
}

class FocusSweep : public ScreenRoutes, public ::testing::WithParamInterface<const char*>
{
protected:
    // The widget the keyboard works in: the top dialog layer, else the whole window.
    QWidget* scope()
    {
        const QList<QWidget*> layers = openLayers();
        return layers.isEmpty() ? root() : layers.constLast();
    }

    bool insideOtherLayer(const QWidget* w, const QWidget* within)
    {
        for (const QWidget* p = w; p != nullptr && p != within; p = p->parentWidget()) {
            if (p->objectName() == QLatin1String("movra-dialog-layer")) {
                return true;
            }
        }
        return false;
    }

    // The stops the walk must visit: each control, or the group that stands for it.
    QList<QWidget*> expectedStops(QWidget* within)
    {
        QList<QWidget*> stops;
        for (QWidget* w : within->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&window()) || !w->isEnabled() || insideOtherLayer(w, within) ||
                mouseTransparent(w, within) || isComboToggle(w) || isWindowButton(w) || !isMouseOperable(w)) {
                continue;
            }
            QWidget* stop = arrowGroupOf(w, within);
            if (const movra::MovraRadioGroup* radios = movra::MovraRadioGroup::of(w); radios && radios->stop()) {
                stop = radios->stop(); // the chosen option stands for its group
            }
            stop = stop != nullptr ? stop : w;
            // A control inside another (a check box's box) is reached through the outer one.
            bool nested = false;
            for (QWidget* other : std::as_const(stops)) {
                if (other->isAncestorOf(stop)) {
                    nested = true;
                    break;
                }
            }
            if (nested || stops.contains(stop)) {
                continue;
            }
            stops.removeIf([stop](QWidget* other) { return stop->isAncestorOf(other); });
            stops.append(stop);
        }
        return stops;
    }

    // The expected stop the focused widget stands for, or null (a stop with no control).
    static QWidget* stopFor(QWidget* focused, const QList<QPointer<QWidget>>& expected)
    {
        for (QWidget* w = focused; w != nullptr; w = w->parentWidget()) {
            for (const QPointer<QWidget>& e : expected) {
                if (e && (e == w || e->focusProxy() == w)) {
                    return e;
                }
            }
        }
        return nullptr;
    }

    QRect onWindow(const QWidget* w) { return QRect(w->mapTo(&window(), QPoint(0, 0)), w->size()); }

    QImage picture(const QWidget* w)
    {
        const QRect r = onWindow(w).adjusted(-3, -3, 3, 3);
        return window().grab(r).toImage();
    }

    // Whether the widget is shown whole (a picture of it is the widget, not what covers it).
    bool shownWhole(const QWidget* w)
    {
        return w->visibleRegion().boundingRect() == w->rect() && window().rect().contains(onWindow(w));
    }

    void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) {
            target = &window();
        }
        QTest::keyClick(target, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents();
    }

    // Where the stop and what it holds stand, relative to the stop: taking the focus must not
    // move them (a frame drawn thicker must not push the content, nor the stop grow).
    using Placement = QList<std::pair<QPointer<QWidget>, QRect>>;
    static Placement placementOf(QWidget* stop)
    {
        Placement placement{{stop, QRect(QPoint(0, 0), stop->size())}};
        for (QWidget* inner : stop->findChildren<QWidget*>()) {
            if (inner->isVisible()) {
                placement.append({inner, QRect(inner->mapTo(stop, QPoint(0, 0)), inner->size())});
            }
        }
        return placement;
    }
    static QString movedIn(const Placement& focused, const Placement& unfocused)
    {
        for (const auto& [widget, rect] : focused) {
            for (const auto& [other, otherRect] : unfocused) {
                if (widget && other == widget && otherRect != rect) {
                    return QStringLiteral("%1 stands at %2,%3 %4x%5 focused, at %6,%7 %8x%9 not")
                        .arg(describe(widget))
                        .arg(rect.x())
                        .arg(rect.y())
                        .arg(rect.width())
                        .arg(rect.height())
                        .arg(otherRect.x())
                        .arg(otherRect.y())
                        .arg(otherRect.width())
                        .arg(otherRect.height());
                }
            }
        }
        return {};
    }

    struct Walk
    {
        QList<QPointer<QWidget>> order;
        QStringList faults;
        QStringList visited; // each stop as it was described when visited
    };

    // Goes round the scope with Tab (Shift+Tab), from the focused control until a stop comes
    // again, checking each stop's mark and its place after the one before.
    // A screen that builds a part anew meanwhile (a change coming back from the backend) takes
    // its widgets with it: the stops are held by guarded pointers from the moment they are found.
    using Stops = QList<QPointer<QWidget>>;
    static Stops guarded(const QList<QWidget*>& widgets) { return Stops(widgets.cbegin(), widgets.cend()); }

    // A list that builds its rows as they are scrolled to (the timeline) adds controls on the way:
    // a focused widget the stops do not know yet is looked up among the scope's stops anew.
    Walk walk(bool forward, Stops& expected, const char* theme)
    {
        Walk result;
        const Qt::Key key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
        QPointer<QWidget> previous;
        QImage previousFocused;
        Placement previousPlacement;
        QStringList trail; // every widget the focus was on, for a fault's message
        const int limit = int(expected.size()) * 3 + 20;
        // From the first control: the first stop of the scope as the screen shows it.
        for (QWidget* first : movra::tabStopsInScreenOrder(scope())) {
            if (first->isVisible()) {
                first->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        }
        for (int step = 0; step < limit; ++step) {
            if (step > 0) {
                press(key);
            }
            QWidget* focused = QApplication::focusWidget();
            trail.append(describe(focused));
            if (focused == nullptr) {
                result.faults.append(QStringLiteral("focus lost after %1").arg(describe(previous)));
                return result;
            }
            QWidget* stop = stopFor(focused, expected);
            if (stop == nullptr) {
                for (QWidget* w : expectedStops(scope())) {
                    if (!expected.contains(w)) {
                        expected.append(w);
                    }
                }
                stop = stopFor(focused, expected);
            }
            if (stop == nullptr) {
                result.faults.append(QStringLiteral("a stop with no control: %1").arg(describe(focused)));
                continue;
            }
            if (previous != nullptr && stop != previous) {
                // The mark: the control before looks different now that it lost the focus.
                if (!previousFocused.isNull() && shownWhole(previous)) {
                    if (picture(previous) == previousFocused) {
                        result.faults.append(QStringLiteral("no visible focus mark (%1): %2")
                                                 .arg(QLatin1String(theme), describe(previous)));
                    }
                }
                if (const QString moved = movedIn(previousPlacement, placementOf(previous)); !moved.isEmpty()) {
                    result.faults.append(QStringLiteral("moves as it takes the focus: ") + moved);
                }
                if (forward) {
                    // Reading order: the next stop is not above the one before unless it starts a
                    // column to the right of it.
                    const QRect a = onWindow(previous);
                    const QRect b = onWindow(stop);
                    if (b.bottom() < a.top() && b.left() < a.right() && !result.order.isEmpty() &&
                        stop != result.order.first()) {
                        result.faults.append(
                            QStringLiteral("out of screen order: %1 after %2").arg(describe(stop), describe(previous)));
                    }
                }
            }
            if (result.order.contains(stop)) {
                if (stop != result.order.first() || stop == previous) {
                    if (stop != previous) {
                        result.faults.append(
                            QStringLiteral("visited twice before going round: %1\n  after: %2")
                                .arg(describe(stop), trail.mid(std::max<qsizetype>(0, trail.size() - 6))
                                                         .join(QStringLiteral("\n    "))));
                    } else {
                        continue; // a group walked inside (a list's row controls)
                    }
                }
                return result;
            }
            result.order.append(stop);
            result.visited.append(describe(stop));
            previous = stop;
            // A screen reached by a click draws no focus frames until a key is pressed (the
            // pointer shows where the user is): the first stop's mark is looked at once keys are.
            previousFocused = shownWhole(stop) && movra::FocusFrames::shown() ? picture(stop) : QImage();
            previousPlacement = placementOf(stop);
        }
        result.faults.append(QStringLiteral("the walk did not come round"));
        return result;
    }

    void useTheme(movra::Brightness brightness)
    {
        auto* settings = movra::findProvided<movra::SettingsCubit>(root());
        auto* users = movra::findProvided<movra::MovraUserRepository>(root());
        ASSERT_TRUE(settings && users);
        const auto color = brightness == movra::Brightness::dark ? movra::SystemColor::dark : movra::SystemColor::light;
        const auto stored =
            QCoro::waitFor(users->updateCurrentUserSettings(color, settings->state().appSystemLanguage.reference));
        ASSERT_FALSE(stored.isFailure());
        QCoro::waitFor(settings->fetchCurrentUserSettings());
        ASSERT_TRUE(waitUntil([&] { return settings->state().brightness == brightness; }, "the theme"));
        ASSERT_TRUE(waitUntil(
            [&] {
                for (QObject* object : root()->findChildren<QObject*>()) {
                    if (auto* transition = dynamic_cast<movra::ThemeTransition*>(object);
                        transition && transition->isRunning()) {
                        return false;
                    }
                }
                return true;
            },
            "the theme's transition"));
        waitUntilLoaded(window());
    }

    // What opening the screen left behind (its own first focus) is done before the walk.
    void settle()
    {
        movra::testing::EventLoopActivity activity;
        (void)movra::testing::settleEventLoop(activity, 10000);
    }

    void sweep(const QString& what)
    {
        settle();
        QWidget* within = scope();
        ASSERT_NE(within, nullptr);
        Stops expected = guarded(expectedStops(within));
        ASSERT_FALSE(expected.isEmpty()) << what.toStdString();
        const Walk forward = walk(true, expected, "light");
        QStringList faults = forward.faults;
        for (const QPointer<QWidget>& stop : expected) {
            // A control built anew in the place of one visited (the timeline's pinned header
            // follows the scroll) was reached as that one.
            if (stop && !forward.order.contains(stop.data()) && !forward.visited.contains(describe(stop))) {
                faults.append(QStringLiteral("not reached by Tab: %1").arg(describe(stop)));
            }
        }
        const Walk walkBack = walk(false, expected, "light");
        faults.append(walkBack.faults);
        // Round the same circle the other way: as a cycle, the one order reversed. A part built
        // anew between the walks (the timeline's pinned header follows the scroll) is compared
        // where its controls live through both.
        QList<QPointer<QWidget>> reversed;
        for (auto w = forward.order.crbegin(); w != forward.order.crend(); ++w) {
            if (*w && walkBack.order.contains(*w)) {
                reversed.append(*w);
            }
        }
        Walk backward = walkBack;
        backward.order.removeIf([&](const QPointer<QWidget>& w) { return !w || !forward.order.contains(w); });
        if (!backward.order.isEmpty() && reversed.contains(backward.order.first())) {
            std::rotate(reversed.begin(), reversed.begin() + reversed.indexOf(backward.order.first()), reversed.end());
        }
        if (backward.order != reversed) {
            QStringList names;
            for (const QPointer<QWidget>& w : backward.order) {
                names.append(describe(w));
            }
            QStringList tabNames;
            for (const QPointer<QWidget>& w : forward.order) {
                tabNames.append(describe(w));
            }
            faults.append(QStringLiteral("Shift+Tab is not Tab reversed:\n  Shift+Tab: ") +
                          names.join(QStringLiteral("\n    ")) + QStringLiteral("\n  Tab: ") +
                          tabNames.join(QStringLiteral("\n    ")));
        }
        const qsizetype stops = forward.order.size();
        // The marks in the dark theme, which may build the screen anew.
        ASSERT_NO_FATAL_FAILURE(useTheme(movra::Brightness::dark));
        settle();
        Stops darkStops = guarded(expectedStops(scope()));
        const Walk dark = walk(true, darkStops, "dark");
        for (const QString& fault : dark.faults) {
            if (fault.startsWith(QLatin1String("no visible focus mark"))) {
                faults.append(fault);
            }
        }
        std::cout << what.toStdString() << ": " << stops << " stops\n";
        const QStringList known = knownFindings();
        for (const QString& fault : std::as_const(faults)) {
            const QString line = what + QStringLiteral(": ") + fault;
            const bool isKnown =
                std::any_of(known.cbegin(), known.cend(), [&](const QString& entry) { return line.startsWith(entry); });
            if (isKnown) {
                // Still named, so what is left stays in sight.
                std::cout << "known: " << line.section(QLatin1Char('\n'), 0, 0).toStdString() << "\n";
            } else {
                ADD_FAILURE() << line.toStdString();
            }
        }
    }

    void SetUp() override
    {
        ScreenRoutes::SetUp();
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
};

TEST_P(FocusSweep, TabReachesEveryControlInScreenOrder)
{
    const QString screen = QString::fromLatin1(GetParam());
    ASSERT_NO_FATAL_FAILURE(open(screen, [&](const QString& what) { sweep(what); }));
}

// Keep in step with the list in focus_sweep.cmake (one test case each).
INSTANTIATE_TEST_SUITE_P(Screens, FocusSweep, ::testing::ValuesIn(movra::app_test::kSweptScreens),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
