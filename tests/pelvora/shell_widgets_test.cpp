// The shell's widgets: navigation entries by role, the window bar's buttons, the loading page's
// retry after the error box and its way on, and the update offer.
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "kivo_localization/l10n.h"
#include "pelvora/authenticated_area/authenticated_area_page_scaffold.h"
#include "pelvora/loading/loading_cubit.h"
#include "pelvora/loading/loading_page.h"
#include "pelvora/platform/platform_services.h"
#include "pelvora/router/quarro_router.h"
#include "pelvora/update_check/update_check.h"
#include "pelvora/update_check/update_checker.h"
#include "pelvora/window/custom_window_bar.h"
#include "tests/pelvora/start_up_sources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace movra {
namespace {

using testing::ScriptedList;
using testing::StaticFeed;

// Flattens entries to their ids, with a star after each selected one, so that one list comparison
// checks presence, order and selection together. Customers selected between patients and help
// reads navigationPatients, navigationCustomers*, navigationHelp.
QStringList ids(const QList<ShellNavigationEntry>& entries)
{
    QStringList result;
    for (const auto& e : entries) {
        result.append(e.id + (e.selected ? QStringLiteral("*") : QString()));
    }
    return result;
}

// Runs navigationEntries over the four combinations of the two visibility flags. The first flag
// brings the device manager entry and the second the test guide entry: {true, false} yields
// patients, customers, device manager and help.
TEST(NavigationEntries, ByRoleAndSelectedByLocation)
{
    L10n::load(u"en");
    struct Case
    {
        NavigationVisibility visibility;
        const char* location;
        QStringList expected;
    };
    // Exactly one id per case carries the star, and a location below a section still selects that
    // section's entry: /customers/details/123 marks navigationCustomers.
    const std::vector<Case> cases{
        {{false, false}, "/customers/details/123", {"navigationPatients", "navigationCustomers*", "navigationHelp"}},
        {{true, true},
         "/patient_manager/details/9",
         {"navigationPatients*", "navigationCustomers", "navigationTestGuide", "navigationDeviceManager",
          "navigationHelp"}},
        {{false, true},
         "/test_guide",
         {"navigationPatients", "navigationCustomers", "navigationTestGuide*", "navigationHelp"}},
        {{true, false},
         "/device_manager",
         {"navigationPatients", "navigationCustomers", "navigationDeviceManager*", "navigationHelp"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(navigationEntries(c.visibility, QString::fromLatin1(c.location))), c.expected) << c.location;
    }
    const auto entries = navigationEntries({}, QStringLiteral("/home"));
    EXPECT_EQ(entries.first().tooltip, QStringLiteral("Patients"));
    EXPECT_EQ(entries.first().icon, IconGlyph(57395));
    EXPECT_EQ(entries.last().externalUrl, QUrl(QStringLiteral("https://help.movra.com/hc/en-001")));

    // Without a tenant the settings entry still carries the tenantId key, with an empty value; the
    // last check below shows a given tenant, t1, filling that value.
    const ShellNavigationEntry settings = settingsEntry(QStringLiteral("/user_manager?tenantId="), std::nullopt);
    EXPECT_TRUE(settings.selected);
    EXPECT_EQ(settings.routeName, QStringLiteral("userManagerPage"));
    EXPECT_EQ(settings.query, (QList<QPair<QString, QString>>{{QStringLiteral("tenantId"), QString()}}));
    EXPECT_EQ(settingsEntry(QStringLiteral("/home"), QStringLiteral("t1")).query.first().second, QStringLiteral("t1"));
}

// Clicks real buttons of the scaffold and records what its callbacks are given, so routes and the
// help address are checked without a router or a browser.
TEST(AuthenticatedAreaPageScaffold, EntriesNavigateOrOpenTheHelpCentre)
{
    L10n::load(u"en");
    QStringList actions;
    AuthenticatedAreaPageScaffold::Actions callbacks;
    // Keeps the route name and only the key of the first query pair, not its value: the settings
    // click is recorded as userManagerPage?tenantId, and the customers click, whose query is
    // empty, as the bare name.
    callbacks.goNamed = [&](const QString& name, const QList<QPair<QString, QString>>& query) {
        actions.append(name + (query.isEmpty() ? QString() : QLatin1Char('?') + query.first().first));
    };
    callbacks.openExternal = [&](const QUrl& url) { actions.append(url.toString()); };
    AuthenticatedAreaPageScaffold scaffold(new QWidget, QStringLiteral("/patient_manager"), {}, std::nullopt,
                                           callbacks);
    for (const char* id : {"navigationCustomers", "navigationHelp", "navigationSettings"}) {
        auto* button = scaffold.findChild<QAbstractButton*>(QString::fromLatin1(id));
        ASSERT_TRUE(button) << id;
        button->click();
    }
    EXPECT_EQ(actions,
              (QStringList{QStringLiteral("customersListPage"), QStringLiteral("https://help.movra.com/hc/en-001"),
                           QStringLiteral("userManagerPage?tenantId")}));
    // The scaffold was built with the default visibility, which leaves the device manager entry
    // out.
    EXPECT_FALSE(scaffold.findChild<QWidget*>(QStringLiteral("navigationDeviceManager")));
}

// The entries that follow the user's role and the practice's reference labs come and go in the
// bar shown: the bar and the entries kept stay, and the keyboard stays in the bar.
TEST(AuthenticatedAreaPageScaffold, TakesNewEntriesInPlaceAndKeepsTheFocusInTheBar)
{
    L10n::load(u"en");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* scaffold = new AuthenticatedAreaPageScaffold(new QWidget, QStringLiteral("/patient_manager"), {},
                                                       std::nullopt, {}, &window);
    layout->addWidget(scaffold);
    window.resize(1400, 800);
    window.show();
    window.activateWindow();
    // Qt reports a focus widget only while the application has an active window, so the focus
    // checks below would fail if this wait were left out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto entry = [&](const char* id) { return scaffold->findChild<QAbstractButton*>(QString::fromLatin1(id)); };
    // The entries in the order the bar shows them.
    const auto shownEntries = [&] {
        QStringList ids;
        // findChildren follows the object tree, which need not match the screen once entries are
        // inserted later, so the buttons are sorted by their vertical position.
        QList<QAbstractButton*> buttons = scaffold->navigationBar()->findChildren<QAbstractButton*>();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->y() < b->y(); });
        for (QAbstractButton* button : buttons) {
            if (button->isVisible() && button->objectName().startsWith(QLatin1String("navigation"))) {
                ids.append(button->objectName());
            }
        }
        return ids;
    };
    // QPointers turn null when their widget is destroyed. That is how the checks below tell a bar
    // or button that was kept from one that was built anew under the same name.
    const QPointer<QWidget> bar(scaffold->navigationBar());
    const QPointer<QAbstractButton> help(entry("navigationHelp"));
    help->setFocus(Qt::TabFocusReason);

    scaffold->setVisibility({true, true});
    // Lets the pending layout run, because shownEntries relies on each button's final position and
    // visibility.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownEntries(),
              (QStringList{QStringLiteral("navigationPatients"), QStringLiteral("navigationCustomers"),
                           QStringLiteral("navigationTestGuide"), QStringLiteral("navigationDeviceManager"),
                           QStringLiteral("navigationHelp"), QStringLiteral("navigationSettings")}));
    EXPECT_TRUE(bar);
    // The lookup by name must find the very object held from before the change, not a replacement.
    EXPECT_EQ(entry("navigationHelp"), help.data());
    EXPECT_EQ(QApplication::focusWidget(), help.data());

    // The entry under the keyboard goes: the one now in its place takes the focus.
    const QPointer<QAbstractButton> deviceManager(entry("navigationDeviceManager"));
    deviceManager->setFocus(Qt::TabFocusReason);
    // Drops only the device manager, the fourth entry of six. Help moves up from fifth to fourth
    // place, so it is the one expected to take the focus.
    scaffold->setVisibility({false, true});
    QCoreApplication::processEvents();
    EXPECT_EQ(shownEntries(), (QStringList{QStringLiteral("navigationPatients"), QStringLiteral("navigationCustomers"),
                                           QStringLiteral("navigationTestGuide"), QStringLiteral("navigationHelp"),
                                           QStringLiteral("navigationSettings")}));
    EXPECT_EQ(QApplication::focusWidget(), help.data());
    // A removed button may outlive the change for a moment, so its destruction is waited for
    // instead of checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return deviceManager.isNull(); }));
    EXPECT_EQ(scaffold->navigationBar(), bar.data());
}

// Stands in for the real window and notes each call by a word, so a test can compare the whole
// sequence of calls. The full-screen argument is dropped: switching it on and off leave the same
// word.
class RecordingWindow final : public WindowControls
{
public:
    void show() override { calls.append(QStringLiteral("show")); }
    void focus() override { calls.append(QStringLiteral("focus")); }
    void maximize() override { calls.append(QStringLiteral("maximize")); }
    void setFullScreen(bool) override { calls.append(QStringLiteral("fullScreen")); }
    void minimize() override { calls.append(QStringLiteral("minimize")); }
    void maximizeOrRestore() override { calls.append(QStringLiteral("maximizeOrRestore")); }
    void close() override { calls.append(QStringLiteral("close")); }
    void startDragging() override { calls.append(QStringLiteral("drag")); }
    QStringList calls;
};

// Checks that each title bar button, and a press on the title, reaches WindowControls exactly once
// and in the order used. The close click is only recorded, so the bar is still there for the press
// that follows.
TEST(CustomWindowBar, ButtonsAndDraggingActOnTheWindow)
{
    RecordingWindow window;
    auto* page = new QWidget;
    CustomWindowBar bar(page, QStringLiteral("Movra Quarro"), &window);
    bar.resize(800, 600);
    bar.show();
    EXPECT_EQ(page->parentWidget(), &bar);
    EXPECT_EQ(bar.titleBar()->height(), CustomWindowBar::kTitleBarHeight);
    for (const char* id : {"windowButtonMinimize", "windowButtonMaximize", "windowButtonClose"}) {
        bar.findChild<QAbstractButton*>(QString::fromLatin1(id))->click();
    }
    // A press alone, without a move or a release, has to start the drag.
    QTest::mousePress(bar.findChild<QWidget*>(QStringLiteral("windowTitle")), Qt::LeftButton);
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("maximizeOrRestore"),
                                         QStringLiteral("close"), QStringLiteral("drag")}));
}

TEST(CustomWindowBar, TheWindowAroundItCannotBecomeSmallerThanThePagesLayOut)
{
    RecordingWindow controls;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // With margins the layout would add them to the bar's minimum size, and the window could no
    // longer shrink to exactly kMinimumWindowSize.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new CustomWindowBar(new QWidget, QStringLiteral("Movra Quarro"), &controls);
    layout->addWidget(bar);
    window.resize(1280, 720);
    window.show();
    // Asks for less than the minimum in both directions; the window's layout must hold it at the
    // bar's minimum. The later resize shows that growing stays possible.
    window.resize(400, 300);
    EXPECT_EQ(window.size(), CustomWindowBar::kMinimumWindowSize);
    window.resize(1920, 1080);
    EXPECT_EQ(window.size(), QSize(1920, 1080));
}

// Keeps updates out of the loading test, so its outcome depends on the reference lists alone.
class NoUpdate final : public UpdateDisplayRule
{
public:
    bool shouldDisplayUpdate() const override { return false; }
};

// Plays a user who closes the error box at once: the failure's code is noted and the coroutine
// finishes without suspending, so whoever awaits the box goes straight on.
class ClosingPresenter final : public ErrorMessageBoxPresenter
{
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.append(failure->code());
        co_return;
    }
    QList<qint64> shown;
};

// Follows one failed load through to the navigation: the first list fails once, the presenter
// notes the error, the lists are read again, and the page goes on to the location it was given.
TEST(LoadingScaffold, ShowsTheFailureLoadsAgainAndGoesOn)
{
    L10n::load(u"en");
    QWidget root;
    auto lists = std::vector<std::shared_ptr<ReferenceListReader>>{};
    auto first = std::make_shared<ScriptedList>();
    // One scripted answer only: the first read fails with it, and the second, after the error box,
    // succeeds.
    first->next = {ScriptedList::empty};
    lists.push_back(first);
    for (int i = 0; i < 5; ++i) {
        lists.push_back(std::make_shared<ScriptedList>());
    }
    LoadingCubit cubit(lists, std::make_shared<NoUpdate>());
    auto presenter = std::make_shared<ClosingPresenter>();
    // The page's constructor takes neither the cubit nor the presenter, so both are provided on
    // the widget that becomes its parent before the page is created.
    ProviderScope::of(&root)->provide<LoadingCubit>(&cubit);
    ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(presenter);
    QuarroRouter router;
    QStringList gone;
    // The guard sees each navigation before it takes place. It notes the address and returns
    // nullopt, which lets the navigation through unchanged.
    router.setGuard([&](const router::RouteMatch& match) -> std::optional<QString> {
        gone.append(match.uri.toString());
        return std::nullopt;
    });

    auto* page = new LoadingScaffold(QStringLiteral("/customers?"), router, &root);
    ASSERT_TRUE(page->progress());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone.isEmpty(); }, 20000));
    // Exactly one entry: the second load must not bring up another error box.
    EXPECT_EQ(presenter->shown, QList<qint64>{3101});
    EXPECT_EQ(first->reads, 2) << "loaded again after the error box";
    EXPECT_EQ(gone, QStringList{QStringLiteral("/customers?")});
    EXPECT_EQ(router.location(), QStringLiteral("/customers?"));
}

// Builds a feed with a single item of version 2.0. The extra markup lands inside that item, beside
// its version, which is how a test marks the update as critical.
QByteArray feed(const char* extra)
{
    return QByteArray("<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
                      "<sparkle:version>2.0</sparkle:version>") +
           extra + "<enclosure url=\"https://updates.example/s.exe\"/></item></channel></rss>";
}

// Runs an update check from start to answer: the constructor shows the host and starts the check,
// box() finds the offer on the host, and outcomes collects which of the two callbacks, ignore or
// later, was called.
struct UpdateFixture
{
    explicit UpdateFixture(const char* extra)
        : checker(QUrl(), QStringLiteral("1.0"), std::make_shared<StaticFeed>(feed(extra)), record,
                  [this](const QUrl& url) {
                      // Notes the address instead of opening it and reports success.
                      opened.append(url);
                      return true;
                  })
        , check(
              checker, &host, [this] { outcomes.append(QStringLiteral("ignore")); },
              [this] { outcomes.append(QStringLiteral("later")); })
    {
        host.resize(900, 700);
        host.show();
        check.start();
    }
    // Gives the message box on top of the host's dialogs, or null when no dialog is open or the
    // top one is of another kind. The cast is needed because this method is const while the
    // navigator is looked up with a plain QWidget pointer.
    MovraMessageBox* box() const
    {
        DialogRoute* top = DialogNavigator::of(const_cast<QWidget*>(&host))->top();
        return top ? qobject_cast<MovraMessageBox*>(top->dialog()) : nullptr;
    }
    // Members are initialised in the order declared here, not in that of the initialiser list. The
    // host, record and the two lists must stay above the checker and the check, which are handed
    // them or write to them, and the checker above the check that uses it. Destruction runs the
    // other way round, so the check goes first.
    QWidget host;
    std::shared_ptr<InMemoryUpdateRecordStore> record = std::make_shared<InMemoryUpdateRecordStore>();
    QList<QUrl> opened;
    QStringList outcomes;
    UpdateChecker checker;
    UpdateCheck check;
};

TEST(UpdateCheck, AnOptionalUpdateIsOfferedOnceAndLaterEndsTheWait)
{
    L10n::load(u"en");
    UpdateFixture f("");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.box() != nullptr; }, 20000));
    MovraMessageBox* box = f.box();
    EXPECT_EQ(box->title(), QStringLiteral("New version available"));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("2.0 is available now.")));
    EXPECT_TRUE(f.check.offerMade());

    // Escape closes it without an action: an optional update counts as postponed.
    QTest::keyClick(box, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.outcomes.isEmpty(); }, 20000));
    EXPECT_EQ(f.outcomes, QStringList{QStringLiteral("later")});
    // Leaves time for a second offer to appear, since its absence cannot be waited for.
    QTest::qWait(50);
    EXPECT_FALSE(f.box()) << "offered once per run";
    // Postponing must not store the version as ignored.
    EXPECT_FALSE(f.record->ignoredVersion());
}

TEST(UpdateCheck, AMandatoryUpdateComesBackWhenDismissed)
{
    L10n::load(u"en");
    UpdateFixture f("<sparkle:criticalUpdate/>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.box() != nullptr; }, 20000));
    MovraMessageBox* first = f.box();
    QTest::keyClick(first, Qt::Key_Escape);
    // The dismissed box may still be on top just after the key press, so the wait asks for a box
    // other than the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.box() != nullptr && f.box() != first; }, 20000));
    // Neither callback may have run: dismissing a mandatory update counts as neither later nor
    // ignore.
    EXPECT_TRUE(f.outcomes.isEmpty()) << "a mandatory update never lets loading go on";
}

} // namespace
} // namespace movra
