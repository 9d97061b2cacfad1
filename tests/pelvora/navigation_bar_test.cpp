// The navigation bar of the signed-in area is built once at sign-in: what the settings read after
// the first page is shown (the user's role, the practice's reference labs) adds its entries to the
// same bar, and the keyboard stays where the user put it.
#include "tests/pelvora/app_under_test.h"
#include "tests/support/event_loop_idle.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace movra::app_test;

// Counts the navigation bars and the page frames that are shown: each one shown was built.
class BuiltBars : public QObject
{
public:
    BuiltBars() { QCoreApplication::instance()->installEventFilter(this); }
    ~BuiltBars() override { QCoreApplication::instance()->removeEventFilter(this); }
    BuiltBars(const BuiltBars&) = delete;
    BuiltBars& operator=(const BuiltBars&) = delete;

    int bars = 0;
    int pages = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (watched->objectName() == QLatin1String("movra-navigation-bar")) {
                ++bars;
            } else if (watched->objectName() == QLatin1String("patientManagerPage")) {
                ++pages;
            }
        }
        return false;
    }
};

class NavigationBar : public AppUnderTest
{
protected:
    QWidget* shown(const char* name)
    {
        for (QWidget* widget : host.window.findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Every wait of the sign-in looks first: the moment the first page is on screen, the test
    // takes the bar shown with it and puts the keyboard on its first entry, as a user would.
    bool waitUntil(const std::function<bool()>& done, const char* what, int timeoutMs = 20000) override
    {
        return AppUnderTest::waitUntil(
            [&] {
                observeFirstPage();
                return done();
            },
            what, timeoutMs);
    }

    void observeFirstPage()
    {
        if (firstPageShown || shown("patientManagerPage") == nullptr) {
            return;
        }
        firstPageShown = true;
        bar = shown("movra-navigation-bar");
        firstEntry = shown("navigationPatients");
        if (firstEntry != nullptr) {
            firstEntry->setFocus(Qt::TabFocusReason);
        }
        QObject::connect(qApp, &QApplication::focusChanged, &focusWatch,
                         [this](QWidget*, QWidget* now) { focusMovedTo.append(now); });
    }

    BuiltBars built;
    bool firstPageShown = false;
    QPointer<QWidget> bar;
    QPointer<QWidget> firstEntry;
    QObject focusWatch;
    QList<QPointer<QWidget>> focusMovedTo;
};

TEST_F(NavigationBar, IsBuiltOnceAtSignInAndKeepsTheFocus)
{
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(firstPageShown);
    ASSERT_TRUE(bar) << "no navigation bar was shown with the first page";
    ASSERT_TRUE(firstEntry) << "no first entry was shown with the first page";
    // The entries the reads after the sign-in add (role and reference labs), and then rest.
    ASSERT_TRUE(waitUntil([&] { return shown("navigationTestGuide") != nullptr; }, "the lab catalogue's entry"));
    movra::testing::EventLoopActivity activity;
    (void)movra::testing::settleEventLoop(activity, 20000);

    EXPECT_TRUE(bar) << "the navigation bar shown with the first page was replaced";
    EXPECT_EQ(shown("movra-navigation-bar"), bar.data());
    EXPECT_EQ(built.bars, 1) << "navigation bars built";
    EXPECT_EQ(built.pages, 1) << "first pages built";
    ASSERT_TRUE(firstEntry) << "the entry that had the focus was replaced";
    EXPECT_TRUE(bar && bar->isAncestorOf(shown("navigationDeviceManager")));
    EXPECT_TRUE(bar && bar->isAncestorOf(shown("navigationTestGuide")));
    EXPECT_EQ(QApplication::focusWidget(), firstEntry.data());
    QStringList moves;
    for (const QPointer<QWidget>& to : focusMovedTo) {
        moves.append(to ? to->objectName() + QLatin1Char('/') + QString::fromLatin1(to->metaObject()->className())
                        : QStringLiteral("(gone or nothing)"));
    }
    EXPECT_TRUE(moves.isEmpty()) << "the focus moved after the first page was shown to: "
                                 << moves.join(QStringLiteral(", ")).toStdString();
}

} // namespace
