// Switching the language on the user settings page, as the user does it, against a plain-Qt page
// of as many widgets retranslated in place. The application library runs in this process under
// the offscreen platform, driven by the end-to-end harness against the seeded fake backend and the
// fake identity provider: signed in, the settings page's own tab open, the user picks another
// language in its field. The clock runs from the click on the option to the settled page in the
// new language: the window's texts changed, no progress indicator left on the page and a whole
// turn of the event loop without paint, layout, queued call or any other event
// (bench/support/settled_frame.h). On the way the section shows its progress indicator while the
// language is saved, is built anew when it is saved, and the application reads the user back and
// shows its language: the client's work of all three steps counts, the backend's answers do not
// (a wait of the idle event loop that ends in a reply of the backend is taken off the clock).
// After the stop the page is watched for another 300 ms, past the change event that the saved
// user sends back: a frame painted then fails the measure, as the frame at the stop would not
// have been the final one.
//
// The baseline, in the same process and window size: a QWidget page of as many widgets as the
// settled settings page shows, with one QLabel for each text the page shows (its labels, buttons,
// fields and tab titles) holding that text, all relabelled with the texts the page shows in the
// other language (setText on each), to the settled frame.
//
// Prints "language_switch<TAB>ours<TAB>baseline", the medians in ms, on its standard output;
// every switch goes to the standard error. The sign-in listens on a fixed loopback port: do not
// run it beside the end-to-end tests.
#include "bench/support/measure_main.h"
#include "tests/pelvora/app_under_test.h"
#include "tests/support/combo_box_rows.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/text/movra_text.h"
#include "bench/support/settled_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MOVRA_CALLGRIND 1
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace movra::app_test;

constexpr int kSwitches = 8;

// Under callgrind (`valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no`) only what a
// clock counts is collected, one dump per switch of ours ("ours") and of the plain page ("plain"):
// the sign-in and the measure's own checks stay out of the instruction counts. With
// MOVRA_DUMP_FRAMES set, each frame of ours is a dump of its own ("frame"), and so is the work
// before it ("between").
void collect(bool on)
{
#ifdef MOVRA_CALLGRIND
    static bool collecting = false;
    if (on == collecting) {
        return;
    }
    collecting = on;
    if (on) {
        CALLGRIND_START_INSTRUMENTATION;
    }
    CALLGRIND_TOGGLE_COLLECT;
#else
    static_cast<void>(on);
#endif
}

void collected(const char* name)
{
#ifdef MOVRA_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(name);
#else
    static_cast<void>(name);
#endif
}

std::vector<double> ours;
std::vector<double> baseline;

// Times the client's part of a switch: the wall time from the click, less every wait of the idle
// event loop that a reply of the backend ends (the replies resume on the UI thread through one
// receiver, named for this).
class SwitchClockApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    void start()
    {
        m_clock.start();
        m_topDepth = m_depth;
        m_lastEnd = -1;
        m_backendWait = 0;
        m_checks = 0;
        m_running = true;
        collect(true);
    }
    void stop()
    {
        collect(false);
        m_running = false;
    }
    double clientMs() const { return (m_clock.nsecsElapsed() - m_backendWait - m_checks) / 1e6; }
    double backendWaitMs() const { return m_backendWait / 1e6; }

    // Runs one of this measure's own checks off the clock: looking through the window for what
    // has changed is no work of the application's, and the plain page has none.
    template<class Check>
    bool offTheClock(Check check)
    {
        collect(false);
        const qint64 start = m_clock.nsecsElapsed();
        const bool result = check();
        const qint64 spent = m_clock.nsecsElapsed() - start;
        collect(m_running);
        m_checks += spent;
        // A check made while the event loop waits for the backend is not taken off twice.
        if (m_lastEnd >= 0 && m_lastEnd <= start) {
            m_lastEnd += spent;
        }
        return result;
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool top = m_running && m_depth == m_topDepth;
        if (top && m_lastEnd >= 0 && event->type() == QEvent::MetaCall &&
            receiver->objectName() == QLatin1String("callGateReplies")) {
            m_backendWait += m_clock.nsecsElapsed() - m_lastEnd;
        }
        static const bool dumpFrames = qEnvironmentVariableIsSet("MOVRA_DUMP_FRAMES");
        const bool frame = dumpFrames && m_running && event->type() == QEvent::UpdateRequest &&
                           receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow();
        if (frame) {
            collected("between");
        }
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (frame) {
            collected("frame");
        }
        if (top) {
            m_lastEnd = m_clock.nsecsElapsed();
        }
        return result;
    }

private:
    QElapsedTimer m_clock;
    int m_depth = 0;
    int m_topDepth = 0;
    qint64 m_lastEnd = -1;
    qint64 m_backendWait = 0;
    qint64 m_checks = 0;
    bool m_running = false;
};

SwitchClockApplication* switchClock = nullptr;

bool showing(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

QWidget* shown(QWidget& root, const char* name)
{
    for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
        if (showing(widget)) {
            return widget;
        }
    }
    return nullptr;
}

QLineEdit* editorIn(QWidget* field)
{
    return field ? field->findChild<QLineEdit*>() : nullptr;
}

bool loadingIn(QWidget* root)
{
    if (root == nullptr) {
        return false;
    }
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->inherits("movra::MovraProgressIndicator") && showing(widget)) {
            return true;
        }
    }
    return false;
}

// The texts the visible widgets under `root` show, in tree order: texts, button labels, field
// contents and tab titles.
QStringList visibleTexts(QWidget* root)
{
    QStringList texts;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!showing(widget)) {
            continue;
        }
        // By class name: the application library keeps its type information to itself.
        if (widget->inherits("movra::MovraText")) {
            texts << static_cast<movra::MovraText*>(widget)->text();
        } else if (widget->inherits("movra::MovraTextWithTrailing")) {
            texts << static_cast<movra::MovraTextWithTrailing*>(widget)->text();
        } else if (widget->inherits("movra::MovraButton")) {
            texts << static_cast<movra::MovraButton*>(widget)->options().label.value_or(QString());
        } else if (widget->inherits("movra::MovraTabBar")) {
            texts << static_cast<movra::MovraTabBar*>(widget)->titles();
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            texts << field->text();
        }
    }
    texts.removeAll(QString());
    return texts;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The plain page: `widgets` widgets in a grid, `texts` of them QLabels with the texts of one
// language; `other` are the texts of the other.
double plainSwitch(int widgets, const QStringList& texts, const QStringList& other, QSize size)
{
    movra::bench::EventCounter counter;
    QWidget page;
    page.resize(size);
    auto* grid = new QGridLayout(&page);
    QList<QLabel*> labels;
    for (int i = 0; i < widgets; ++i) {
        QWidget* widget = nullptr;
        if (i < texts.size()) {
            auto* label = new QLabel(texts[i]);
            labels << label;
            widget = label;
        } else {
            widget = new QWidget;
        }
        grid->addWidget(widget, i / 8, i % 8);
    }
    page.show();
    movra::bench::settle(counter);
    QElapsedTimer clock;
    clock.start();
    collect(true);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        labels[i]->setText(other.value(i, texts[i]));
    }
    const movra::bench::Settled settled = movra::bench::settle(counter);
    collect(false);
    const double ms = clock.nsecsElapsed() / 1e6;
    collected("plain");
    return settled.idle && settled.paints > 0 ? ms : -1;
}

class LanguageSwitch : public AppUnderTest
{
protected:
    QWidget& window() { return host.window; }

    // Signs in through the browser and picks the first practice with its first location.
    void signIn()
    {
        startApplication();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(processUntil([&] { return button(window(), QStringLiteral("Enter Movra account")) != nullptr; }))
            << backend->log().toStdString();
        button(window(), QStringLiteral("Enter Movra account"))->click();
        ASSERT_TRUE(processUntil([&] {
            return comboIn(window(), "branch-selection-tenant") != nullptr ||
                   find(window(), "patientManagerPage") != nullptr;
        })) << identity->log().toStdString();
        if (QComboBox* tenants = comboIn(window(), "branch-selection-tenant")) {
            tenants->setFocus();
            QTest::keyClick(tenants, Qt::Key_Down);
            QComboBox* branches = comboIn(window(), "branch-selection-branch");
            ASSERT_TRUE(branches);
            branches->setFocus();
            QTest::keyClick(branches, Qt::Key_Down);
            QTest::keyClick(branches, Qt::Key_Return);
        }
        ASSERT_TRUE(processUntil([&] { return find(window(), "patientManagerPage") != nullptr; }));
        ASSERT_TRUE(processUntil([&] { return find(window(), "navigationDeviceManager") != nullptr; }));
    }

    // Opens the section of a tab view of the settings sidebar.
    void openSection(const char* item, const char* tabs)
    {
        QWidget* accordion = nullptr;
        ASSERT_TRUE(processUntil([&] { return (accordion = shown(window(), item)) != nullptr; })) << item;
        if (shown(window(), tabs) == nullptr) {
            QWidget* tile = accordion;
            for (QWidget* child : accordion->findChildren<QWidget*>()) {
                if (child->inherits("movra::MovraTileBuilder") && showing(child)) {
                    tile = child;
                    break;
                }
            }
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        }
        ASSERT_TRUE(processUntil([&] { return shown(window(), tabs) != nullptr; })) << tabs;
    }
};

TEST_F(LanguageSwitch, FromTheClickToTheSettledPage)
{
    signIn();
    ASSERT_FALSE(HasFatalFailure());
    auto* settings = qobject_cast<QAbstractButton*>(shown(window(), "navigationSettings"));
    ASSERT_TRUE(settings);
    settings->click();
    openSection("veterinarianSidebarItem", "tenantSettingsTabs_user");
    ASSERT_FALSE(HasFatalFailure());
    const auto ready = [&] {
        return editorIn(shown(window(), "languageComboBox")) != nullptr &&
               !loadingIn(shown(window(), "userSettingsTab"));
    };
    ASSERT_TRUE(processUntil(ready)) << "the language field";
    movra::bench::EventCounter counter;
    movra::bench::settle(counter);

    QStringList previousTexts;
    for (int i = 0; i < kSwitches + 1; ++i) {
        const int row = i % 2;
        QWidget* field = shown(window(), "languageComboBox");
        QLineEdit* editor = editorIn(field);
        ASSERT_TRUE(editor);
        const QString language = editor->text();
        const QString title = qobject_cast<QAbstractButton*>(shown(window(), "navigationSettings"))->accessibleName();
        const QStringList textsBefore = visibleTexts(&window());
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClick(editor, Qt::Key_Down);
        ASSERT_TRUE(processUntil([&] { return static_cast<bool>(movra::testing::shownComboBoxRow(row, &window())); }))
            << "the language options";
        movra::bench::settle(counter);
        // Looked up once the list has settled: it may have been built again meanwhile.
        const movra::testing::ComboBoxRow option = movra::testing::shownComboBoxRow(row, &window());
        ASSERT_TRUE(option) << "the language option went away";

        switchClock->start();
        option.click();
        const auto switched = [&] {
            auto* entry = qobject_cast<QAbstractButton*>(shown(window(), "navigationSettings"));
            QLineEdit* now = editorIn(shown(window(), "languageComboBox"));
            return entry && entry->accessibleName() != title && now && !now->text().isEmpty() &&
                   now->text() != language && !loadingIn(shown(window(), "userSettingsTab"));
        };
        QElapsedTimer timeout;
        timeout.start();
        bool done = false;
        while (!done && timeout.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            done = switchClock->offTheClock(switched) && movra::bench::settle(counter).idle &&
                   switchClock->offTheClock(switched);
        }
        switchClock->stop();
        collected("ours");
        const double ms = switchClock->clientMs();
        if (!done) {
            // The row picked was the language shown: the next one switches.
            std::fprintf(stderr, "language_switch: row %d did not switch from %s\n", row, qPrintable(language));
            QTest::keyClick(editorIn(shown(window(), "languageComboBox")), Qt::Key_Escape);
            movra::bench::settle(counter);
            continue;
        }
        const QStringList textsAfter = visibleTexts(&window());
        // The widgets the page shows: a part kept hidden (a list's rows built when it opened)
        // is no work of the plain page's.
        const QList<QWidget*> all = window().findChildren<QWidget*>();
        const int widgets = int(std::count_if(all.cbegin(), all.cend(), [](const QWidget* w) { return showing(w); }));
        const QString shownLanguage = editorIn(shown(window(), "languageComboBox"))->text();
        // Past the change event of the saved user, which the backend sends after a pause: a frame
        // painted meanwhile would show that the page at the stop was not the final one.
        const long paintsAtStop = counter.paints;
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        movra::bench::settle(counter);
        const long laterPaints = counter.paints - paintsAtStop;
        EXPECT_EQ(laterPaints, 0) << "the page at the stop was not the final frame";
        const double plain = plainSwitch(widgets, textsBefore, textsAfter, window().size());
        // The plain page took the window's activation with it: the next switch starts as a
        // user's does, in the active window with the keyboard on the language field.
        window().activateWindow();
        ASSERT_TRUE(processUntil([&] { return QApplication::activeWindow() == &window(); }));
        std::fprintf(stderr,
                     "language_switch: %s -> %s in %.1f ms (backend's answers %.2f ms not counted; %d widgets, "
                     "%lld texts; %ld paints after the stop); plain page %.1f ms\n",
                     qPrintable(language), qPrintable(shownLanguage), ms, switchClock->backendWaitMs(), widgets,
                     qlonglong(textsAfter.size()), laterPaints, plain);
        // The first switch builds what the page had not built before; it is not counted.
        if (i > 0 && plain > 0) {
            ours.push_back(ms);
            baseline.push_back(plain);
        }
        previousTexts = textsAfter;
    }
    EXPECT_GE(ours.size(), size_t(kSwitches / 2));
}

} // namespace

int main(int argc, char** argv)
{
    return movra::bench::runMeasure<SwitchClockApplication>(
        argc, argv,
        [] {
            if (ours.empty()) {
                return false;
            }
            std::printf("language_switch\t%.1f\t%.1f\n", median(ours), median(baseline));
            return true;
        },
        [](SwitchClockApplication& application) { switchClock = &application; });
}
