/*
 * Drives the tenant settings page and its sections (the user's own settings, units, API keys, team
 * cards) as real widgets over fake repositories. A test first sets what the fakes answer, then
 * builds a widget from the fixture's service bundle, waits until its cubit has settled, acts by
 * click, key or stream event, and checks widgets, recorded calls or read counts. Tests that use
 * the service bundle must create the settings holder first, because the bundle takes a raw pointer
 * to it. The text language is shared by the whole process, so tests that change it load English
 * again.
 */
#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/tenant_settings/integrations_view.h"
#include "core/components/features/tenant_settings/team_member_view.h"
#include "core/components/features/tenant_settings/tenant_settings_page.h"
#include "core/components/features/tenant_settings/unit_settings_view.h"
#include "core/design/text/movra_text.h"
#include "core/design/text/shown_language.h"
#include "core/components/features/tenant_settings/user_settings_view.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/lab_result_table/display_texts.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_lab_data_repository.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "testing/fakes/recording_error_box.h"
#include "testing/fakes/test_change_stream.h"
#include "tests/core/components/features/tenant_settings/fake_settings_repositories.h"
#include "tests/support/combo_box_rows.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QLineEdit>
#include <QPointer>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/design/alerts/movra_snackbar.h"

namespace movra {
namespace {

using testing::waitFor;

using testing::FakeLabDataRepository;

// Builds one unit table row from plain literals. The id doubles as the short name, so a test has
// to name a parameter just once.
ParameterConfiguration parameter(const char* id, const char* si, const char* conventional, double factor)
{
    ParameterConfiguration c;
    c.labParameterId = LabProfileParameterReferenceId(QString::fromLatin1(id));
    c.parameterShortName = QString::fromLatin1(id);
    c.siUnit = QString::fromLatin1(si);
    c.conventionalUnit = QString::fromLatin1(conventional);
    // The factor leads from the SI value to the conventional one: with 18.0, 5 mmol/l of GLU are
    // 90 mg/dl; with 0.1, 140 g/l of HGB are 14 g/dl.
    c.factorSiToConventional = factor;
    // Rows share one group by default. A test that needs a second heading overwrites this id on
    // its copy, as the ones with an ungrouped HGB row do.
    c.parameterGroupId = ParameterGroupReferenceId(QStringLiteral("g"));
    return c;
}

// Visibility is judged relative to `root`, so a button on a tab that is not shown is left out even
// though it exists in the widget tree. A button without a label matches nothing, because an empty
// optional never equals a string. No match gives an empty list, which callers must check before
// calling first().
QList<MovraButton*> buttonsLabelled(QWidget* root, const QString& label)
{
    QList<MovraButton*> found;
    for (MovraButton* button : root->findChildren<MovraButton*>()) {
        if (button->options().label == label && button->isVisibleTo(root)) {
            found.append(button);
        }
    }
    return found;
}

// Everything the visible widgets under `root` say: texts, button labels, field contents, tab
// titles, tooltips and accessible names, sorted (a part built anew sits elsewhere among its
// siblings), one a line.
std::string wordsOn(QWidget* root)
{
    // `root` itself adds nothing, since findChildren returns descendants only; what counts is what
    // stands inside it.
    QStringList words;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        // The first cast that fits decides, so a widget adds its own text once. Kinds without a
        // branch here still add their tooltip and accessible name below.
        if (auto* text = qobject_cast<MovraText*>(widget)) {
            words << text->text();
        } else if (auto* trailing = qobject_cast<MovraTextWithTrailing*>(widget)) {
            words << trailing->text();
        } else if (auto* button = qobject_cast<MovraButton*>(widget)) {
            words << button->options().label.value_or(QString());
        } else if (auto* tabs = qobject_cast<MovraTabBar*>(widget)) {
            words << tabs->titles();
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            words << field->text() << field->placeholderText();
        }
        // Taken for every visible widget, whatever its kind: a tooltip or accessible name left in
        // the former language then makes the comparison fail although no visible text differs.
        words << widget->toolTip() << widget->accessibleName();
    }
    // Blank entries go, because two pages that say the same may differ in how many silent widgets
    // they hold. Repeated words stay: a label shown twice gives two lines, so losing one of them
    // is noticed.
    words.removeAll(QString());
    words.sort();
    return words.join(QLatin1Char('\n')).toStdString();
}

// Holds the fakes, the settings holder and the records of what the widgets asked for. Googletest
// creates a new fixture for each test, so counters and recorded calls start empty. The service
// bundle captures `this` and raw pointers, so widgets built from it must be gone before the
// fixture is; the tests keep them as locals for that reason.
class TenantSettingsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from a test before its closing L10n::load, which would leave
        // another language behind for the next test; loading English here makes each start the
        // same.
        L10n::load(u"en");
        labData->onReadParameterConfiguration.returns({});
        // A unit update succeeds by echoing the id it was given. The unit is ignored in the
        // answer, but the call keeps its arguments, which the keyboard tests read back as argument
        // 1.
        labData->onUpdateParameterConfiguration.answersWith(
            [](const LabProfileParameterReferenceId& id, const UnitType&) {
                return Result<LabProfileParameterReferenceId>::success(id);
            });
    }

    // The settings holder with the given role, as the application's start-up leaves it.
    void signIn(MovraTenantUserType settingsRole, MovraTenantUserType loadedRole)
    {
        // Replaces the holder and destroys the former one, so signIn has to run before services()
        // and not while a page built from an earlier bundle is alive. The loop over roles respects
        // this: its page ends with each round.
        settings =
            std::make_unique<SettingsCubit>(SettingsCubit::Platform{}, nullptr, nullptr, nullptr, users, nullptr);
        // This role is put straight into the holder without a read, while the one below is what
        // the fake repository has as current user. Keeping the two apart lets a test give them
        // different values and see which of them a part of the page follows.
        settings->initializeUser(
            Result<std::shared_ptr<const MovraUserHuman>>::success(testing::practiceMember(settingsRole)));
        users->currentUser = Result<MovraUserPtr>::success(testing::practiceMember(loadedRole));
    }

    // Bundles the fakes as the page and its sections expect them. Navigation, links and sign-out
    // are replaced by recorders, so a click changes only the fixture's fields and a test can check
    // the exact request.
    TenantSettingsServices services()
    {
        TenantSettingsServices s;
        s.users = users;
        s.tenants = tenants;
        s.notifications = notifications;
        s.labData = labData;
        // A non-owning pointer to the holder of this moment; it is null if neither signIn nor
        // withTwoLanguages has run.
        s.settings = settings.get();
        s.changeStream = &stream;
        // The body has no co_await and QCoro tasks start at once, so both reference parameters are
        // copied into `pushed` before the caller can let them go. The empty QVariant stands for a
        // route that closed without a result.
        s.pushRoute = [this](const QString& name, const TenantSettingsServices::Query& query) -> QCoro::Task<QVariant> {
            pushed.emplace_back(name, query);
            co_return QVariant();
        };
        s.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        s.signOut = [this] { ++signOuts; };
        return s;
    }

    // Returns a shown page that has finished its first load. The checks use EXPECT because ASSERT
    // needs a function returning void; after a timeout the failure is recorded and the page is
    // returned all the same, so tabs() may then be null.
    std::unique_ptr<TenantSettingsPage> loadedPage()
    {
        auto page = std::make_unique<TenantSettingsPage>(TenantId(QStringLiteral("t-1")), services());
        // Wide enough for the wide form with the sidebar; the language test narrows the same page
        // to 500 pixels to get the small one.
        page->resize(1400, 900);
        page->show();
        // Both conditions are needed: the state can already be loaded while the tab view for it
        // has not been built, and the tests go on to use tabs() without a null check.
        EXPECT_TRUE(waitFor([&] { return page->shownKind() == TenantSettingsViewKind::loaded && page->tabs(); }));
        return page;
    }

    // The settings holder with German and English, as the application's start-up leaves it.
    void withTwoLanguages()
    {
        const auto countries = std::make_shared<testing::FakeCountryRepository>();
        // No country is needed here, but the holder gets a repository that answers, with an empty
        // list.
        countries->onReadAll.returns({});
        // The ids "lang-de" and "lang-en" are what the tests pass around as references; "de" and
        // "en" are the codes that show up later in appSystemLanguage. Both must stay in step with
        // the tests that compare them.
        const auto languages = testing::referenceListOf<SystemLanguageRepository>(
            QList<SystemLanguage>{SystemLanguage{SystemLanguageReference(QStringLiteral("lang-de")),
                                                 QStringLiteral("german"), QStringLiteral("de")},
                                  SystemLanguage{SystemLanguageReference(QStringLiteral("lang-en")),
                                                 QStringLiteral("english"), QStringLiteral("en")}});
        settings =
            std::make_unique<SettingsCubit>(SettingsCubit::Platform{}, nullptr, countries, languages, users, nullptr);
        // Runs a nested event loop until the coroutine has finished, so the languages are there
        // when the helper returns.
        QCoro::waitFor(settings->initialize());
        // A failed ASSERT leaves only this helper, not the test. Callers therefore wrap the call
        // in ASSERT_NO_FATAL_FAILURE, without which they would go on with a holder that lacks its
        // languages.
        ASSERT_EQ(settings->state().systemLanguageReferences.size(), 2);
    }

    // A veterinarian of the practice who has stored `language`.
    static std::shared_ptr<const MovraUserTenant> speaking(const SystemLanguageReference& language)
    {
        // The member is shared as const, so its human data is copied, given the language and put
        // into a new member. The other parts are taken over as they are.
        const auto member = testing::practiceMember(MovraTenantUserType::veterinarian);
        HumanUserData person = member->humanUserData();
        person.systemLanguageId = language;
        return std::make_shared<const MovraUserTenant>(member->azureB2cId(), member->userId(), member->email(), person,
                                                       member->legalData(), member->tenantUserData());
    }

    // The backend stores the language sent, and reads it back.
    void storeTheLanguageSent()
    {
        // The stored user changes before success is returned. The read that follows a successful
        // save therefore finds the new language; with the order reversed a quick read-back could
        // still find the old one. The colour argument is not stored.
        users->onUpdateCurrentUserSettings.answersWith(
            [this](const SystemColor&, const SystemLanguageReference& language) {
                users->currentUser = Result<MovraUserPtr>::success(speaking(language));
                return Result<UserId>::success(UserId(QStringLiteral("u-1")));
            });
    }

    // Searches all widgets of that name and takes the first visible one, because a replaced widget
    // can linger under the same name until its deferred deletion runs. Null when none is visible,
    // which makes the call usable as a wait condition.
    static QWidget* shownIn(QWidget* root, const QString& name)
    {
        for (QWidget* widget : root->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Opens the language list of the section in `window` and clicks the option of `language`.
    static bool pickLanguage(QWidget& window, TenantSettingsSettings& view, const SystemLanguageReference& language)
    {
        // Looked up again at each poll, since a save may have replaced the box. Waiting for the
        // loading to end as well keeps the click from going to a section that is still busy with
        // the save before.
        QWidget* box = nullptr;
        if (!waitFor([&] {
                return (box = shownIn(&window, QStringLiteral("languageComboBox"))) && !view.cubit()->state().isLoading;
            })) {
            return false;
        }
        auto* editor = box->findChild<QLineEdit*>();
        // The click puts the keyboard in the field and the Down key opens the list, the way a user
        // without the arrow button would do it.
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_Down);
        // The row that shows the language, wherever the list puts it.
        const auto& groups = static_cast<MovraSimpleComboBox<QString>*>(box)->comboBox()->cubit().state().optionParents;
        // -1 means not found. The loop looks at the first group only and tests for an empty list
        // before touching groups[0]. With the options lang-de, lang-en and lang-en wanted, `at` 1
        // matches and the row is 1.
        int row = -1;
        for (int at = 0; !groups.isEmpty() && at < groups[0].options.size(); ++at) {
            if (groups[0].options[at].value == language.id().value()) {
                row = at;
            }
        }
        // ADD_FAILURE rather than ASSERT, because this function returns a bool. The caller's
        // ASSERT_TRUE then ends the test, and this message says which language was missing.
        if (row < 0) {
            ADD_FAILURE() << "the list offers no " << language.id().value().toStdString();
            return false;
        }
        // The list opens asynchronously, so the row is polled until it converts to true. The
        // search is bound to `window`, which keeps it away from lists in other windows.
        testing::ComboBoxRow option;
        if (!waitFor([&] { return static_cast<bool>(option = testing::shownComboBoxRow(row, &window)); })) {
            return false;
        }
        option.click();
        return true;
    }

    // Switches the section through the cubit and not by a click on the sidebar. The tab view's
    // object name ends with the section's name, which is how the wait tells the new view from the
    // one it replaces. A failed wait leaves only this helper.
    void selectSection(TenantSettingsPage& page, TenantSettingsSidebarType section)
    {
        page.cubit()->changeActiveSidebarItem(section);
        ASSERT_TRUE(waitFor([&] { return page.tabs() && page.tabs()->objectName().endsWith(sectionName(section)); }));
        // Lets layout and events still queued by the switch run, so that callers find the new
        // section's buttons in place.
        QCoreApplication::processEvents();
    }

    // Shared with the widgets through services(), so an answer changed here in the middle of a
    // test is what a page already on screen gets at its next read.
    std::shared_ptr<testing::SettingsUsers> users = std::make_shared<testing::SettingsUsers>();
    std::shared_ptr<testing::SettingsTenants> tenants = std::make_shared<testing::SettingsTenants>();
    std::shared_ptr<testing::SettingsNotifications> notifications = std::make_shared<testing::SettingsNotifications>();
    std::shared_ptr<FakeLabDataRepository> labData = std::make_shared<FakeLabDataRepository>();
    // Null until signIn or withTwoLanguages creates it.
    std::unique_ptr<SettingsCubit> settings;
    // Stands in for the server's change events: publish() delivers one event and reconnect() acts
    // out a connection that comes back.
    testing::TestChangeStream stream;
    // Route name and query of each navigation request, in the order they came. It is not cleared
    // within a test, so tests look at back() or check the size.
    std::vector<std::pair<QString, TenantSettingsServices::Query>> pushed;
    std::vector<QUrl> opened;
    int signOuts = 0;
};

// Runs the practice section for pairs of roles. The third tab follows the role in the settings
// holder, while the invite button follows the role of the user the page has loaded; the two mixed
// rows prove it. Administrator in the holder with a loaded veterinarian, for example, gives three
// tabs but no "Add team member".
TEST_F(TenantSettingsPageTest, PracticeActionsAndIntegrationsByRole)
{
    const struct
    {
        MovraTenantUserType settingsRole;
        MovraTenantUserType loadedRole;
        int practiceTabs;
        bool practiceActions;
    } cases[] = {
        {MovraTenantUserType::administrator, MovraTenantUserType::administrator, 3, true},
        {MovraTenantUserType::veterinarian, MovraTenantUserType::veterinarian, 2, false},
        {MovraTenantUserType::employee, MovraTenantUserType::employee, 2, false},
        // The two flags come from different sources.
        {MovraTenantUserType::administrator, MovraTenantUserType::veterinarian, 3, false},
        {MovraTenantUserType::veterinarian, MovraTenantUserType::administrator, 2, true},
    };
    for (const auto& c : cases) {
        // Must come before loadedPage, which takes the holder that signIn has just created.
        signIn(c.settingsRole, c.loadedRole);
        auto page = loadedPage();
        selectSection(*page, TenantSettingsSidebarType::tenant);
        EXPECT_EQ(page->tabs()->tabBar()->count(), c.practiceTabs) << int(c.settingsRole) << int(c.loadedRole);
        const auto invite = buttonsLabelled(page.get(), QStringLiteral("Add team member"));
        EXPECT_EQ(!invite.isEmpty(), c.practiceActions) << int(c.settingsRole) << int(c.loadedRole);
        if (!invite.isEmpty()) {
            QTest::mouseClick(invite.first(), Qt::LeftButton);
            ASSERT_FALSE(pushed.empty());
            EXPECT_EQ(pushed.back().first, QStringLiteral("inviteTeamMember"));
            // value(0) gives a default pair when the query is empty, so a missing tenant id shows
            // up as a failed comparison and not as an access out of range.
            EXPECT_EQ(pushed.back().second.value(0).second, QStringLiteral("t-1"));
        }
    }
}

// Checks two independent things on one page: a click on "Logout" reaches the sign-out callback
// exactly once, and the tab index of one section is not carried over into the next.
TEST_F(TenantSettingsPageTest, LogoutCallsTheSignOutAndSectionsStartAtTheirFirstTab)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    auto page = loadedPage();
    const auto logout = buttonsLabelled(page.get(), QStringLiteral("Logout"));
    ASSERT_FALSE(logout.isEmpty());
    QTest::mouseClick(logout.first(), Qt::LeftButton);
    EXPECT_EQ(signOuts, 1);

    // Leaves index 0 on purpose. If the page stayed on its first tab, the check below would also
    // pass when the index was simply carried over.
    page->tabs()->tabBar()->setCurrentIndex(1); // "Legal" of "My data"
    selectSection(*page, TenantSettingsSidebarType::tenant);
    EXPECT_EQ(page->tabs()->currentIndex(), 0); // "Team"
}

// A change event for the shown user must read that user again while the page stays on screen. The
// test records the view kind of each state from before the event on and expects no kind but
// loaded, so a progress indicator shown even for a moment is caught.
TEST_F(TenantSettingsPageTest, ChangeOfTheUserReloadsWithoutTheProgressIndicator)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    auto page = loadedPage();
    const int readsBefore = users->onReadCurrentUserOfKind.count();
    // Delays the answers, so the reading state lasts long enough to be passed through; with an
    // immediate answer a flash of the progress view might go unnoticed.
    users->answerAfter(std::chrono::milliseconds(20));
    std::vector<TenantSettingsViewKind> kinds;
    // Subscribed after the first load and before the first event: the loading of the page itself
    // is not recorded, but each later state is.
    page->cubit()->subscribe(nullptr, [&](const TenantSettingsState&, const TenantSettingsState& current) {
        kinds.push_back(tenantSettingsViewKind(current));
    });
    // u-9 is somebody else, so the count must not move. It is compared right away, without
    // waiting.
    stream.publish(UserId(QStringLiteral("u-9")), ChangeType::updated, ChangedBy::otherClient, StreamType::tenantUser);
    EXPECT_EQ(users->onReadCurrentUserOfKind.count(), readsBefore);
    // The user's own id. The event counts although this same client caused it, because the page
    // gets its own saved changes back by this path.
    stream.publish(UserId(QStringLiteral("u-1")), ChangeType::updated, ChangedBy::thisClient, StreamType::tenantUser);
    ASSERT_TRUE(waitFor([&] {
        return users->onReadCurrentUserOfKind.count() == readsBefore + 1 && !page->cubit()->state().isLoading;
    }));
    for (const TenantSettingsViewKind kind : kinds) {
        EXPECT_EQ(kind, TenantSettingsViewKind::loaded);
    }
}

// Opens the "Legal" tab, clicks the action of one document card and inspects the URL given to the
// openUrl recorder. No browser is involved.
TEST_F(TenantSettingsPageTest, LegalTabOpensTheDocumentsOverHttps)
{
    signIn(MovraTenantUserType::veterinarian, MovraTenantUserType::veterinarian);
    auto page = loadedPage();
    page->tabs()->tabBar()->setCurrentIndex(1);
    QWidget* tab = nullptr;
    // The tab's content is waited for after the index changes, since it need not exist at once.
    ASSERT_TRUE(waitFor([&] { return (tab = page->findChild<QWidget*>(QStringLiteral("userLegalTab"))) != nullptr; }));
    auto* privacy = tab->findChild<MovraAlert*>(QStringLiteral("legalDocument1"));
    ASSERT_TRUE(privacy && privacy->actionButton());
    QTest::mouseClick(privacy->actionButton(), Qt::LeftButton);
    // ASSERT, because the next two lines index into `opened` and must not run when nothing was
    // opened.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("Datenschutzbestimmungen"));
}

// Saves through a section that stands alone, without the page around it, so the one read counted
// here can only belong to the save. Two reads would mean that the user is read back twice for one
// change.
TEST_F(TenantSettingsPageTest, SavedLanguageMakesTheApplicationRereadTheUserOnce)
{
    signIn(MovraTenantUserType::veterinarian, MovraTenantUserType::veterinarian);
    const int readsBefore = users->onReadCurrentUserOfKind.count();
    TenantSettingsSettings view(testing::practiceMember(MovraTenantUserType::veterinarian), services());
    // The section's own first loading has to be over, otherwise the save would run into it.
    ASSERT_TRUE(waitFor([&] { return view.cubit()->state().notificationSettings.has_value(); }));
    view.cubit()->saveUserAppSettings(SystemLanguageReference(QStringLiteral("lang-fr")), SystemColor::light);
    ASSERT_TRUE(waitFor([&] { return users->onReadCurrentUserOfKind.count() == readsBefore + 1; }));
    // The wait above ends with the first read. These 20 ms give a second one the time to appear
    // before the count is compared again.
    QTest::qWait(20);
    EXPECT_EQ(users->onReadCurrentUserOfKind.count(), readsBefore + 1);
}

// The page and its user stay across a new language, and the user read back after a save reaches
// the section only with the change event: a pick right after a saved one is compared with what
// was saved, so picking the former language again is sent.
TEST_F(TenantSettingsPageTest, TheFormerLanguagePickedRightAfterASavedOneIsSent)
{
    ASSERT_NO_FATAL_FAILURE(withTwoLanguages());
    QWidget window;
    window.resize(1000, 800);
    // Owned by `window` through Qt's parent relation, as is the layout; both go when the window
    // leaves the scope.
    auto* view =
        new TenantSettingsSettings(testing::practiceMember(MovraTenantUserType::veterinarian), services(), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.show();
    const SystemLanguageReference german(QStringLiteral("lang-de"));
    const SystemLanguageReference english(QStringLiteral("lang-en"));
    const auto pick = [&](const SystemLanguageReference& language) { return pickLanguage(window, *view, language); };
    // Argument 1 of each update call is the language, argument 0 the colour. The list grows by one
    // per save, so its size tells how many saves were sent and back() which was the last.
    const auto sent = [&] { return users->onUpdateCurrentUserSettings.arguments<1>(); };
    storeTheLanguageSent();

    // Stored: German. English is saved; the section still holds the user as German.
    ASSERT_TRUE(pick(english));
    // The recorded call alone is not enough: the next pick has to meet a section that has finished
    // this save.
    ASSERT_TRUE(waitFor([&] { return sent().size() == 1 && !view->cubit()->state().isLoading; }));
    EXPECT_EQ(sent().back(), english);
    ASSERT_TRUE(pick(german));
    ASSERT_TRUE(waitFor([&] { return sent().size() == 2; }));
    EXPECT_EQ(sent().back(), german);
    // And German, now saved, is what the user has: picked again, nothing is sent, neither by the
    // field nor by those the saves replaced, once the events they left behind are handled.
    ASSERT_TRUE(waitFor([&] { return !view->cubit()->state().isLoading; }));
    ASSERT_TRUE(pick(german));
    // A save that must not happen cannot be waited for, so the test lets time pass and then checks
    // that the count is still 2.
    QTest::qWait(50);
    EXPECT_EQ(sent().size(), 2u);
    L10n::load(u"en");
}

// The language list names the language the application speaks, which comes from the user read
// back after a save: not the former one handed in by a read that raced the save, and not the
// picked one when the read-back fails (the section then shows the failure).
TEST_F(TenantSettingsPageTest, TheLanguageListNamesTheLanguageTheApplicationSpeaks)
{
    ASSERT_NO_FATAL_FAILURE(withTwoLanguages());
    const SystemLanguageReference german(QStringLiteral("lang-de"));
    const SystemLanguageReference english(QStringLiteral("lang-en"));
    // Puts the holder in German without a read, so that the later switch to "en" is a real change.
    settings->initializeUser(Result<std::shared_ptr<const MovraUserHuman>>::success(speaking(german)));
    ASSERT_EQ(settings->state().appSystemLanguage.languageCode, QStringLiteral("de"));
    QWidget window;
    window.resize(1000, 800);
    const auto errors = std::make_shared<testing::RecordingErrorBox>();
    // Provided on the window before the section is created under it, so that the section reports
    // its failures to this recorder and no real message box opens.
    ProviderScope::of(&window)->provide<ErrorMessageBoxPresenter>(errors);
    auto* view = new TenantSettingsSettings(speaking(german), services(), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.show();
    // Looks box and editor up at each poll, because a save may replace the field, and compares
    // only once the loading has ended. language.name() is evaluated anew each time as well, so the
    // expected name follows the text language of that moment.
    const auto fieldNames = [&](const SystemLanguageReference& language) {
        return waitFor([&] {
            QWidget* box = shownIn(&window, QStringLiteral("languageComboBox"));
            auto* editor = box ? box->findChild<QLineEdit*>() : nullptr;
            return editor && !view->cubit()->state().isLoading && editor->text() == language.name();
        });
    };
    ASSERT_TRUE(fieldNames(german));

    // English is stored; while it is, the page hands in the user it read before (German).
    users->onUpdateCurrentUserSettings.answersWith([&](const SystemColor&, const SystemLanguageReference&) {
        // Runs inside the save: the section is handed the former user before the backend has
        // answered. The stored user turns English only afterwards, which is exactly the race the
        // list has to survive.
        view->setUser(speaking(german));
        users->currentUser = Result<MovraUserPtr>::success(speaking(english));
        return Result<UserId>::success(UserId(QStringLiteral("u-1")));
    });
    ASSERT_TRUE(pickLanguage(window, *view, english));
    // The holder's language changes only after the user has been read back, so this wait covers
    // the save and the read that follows it.
    ASSERT_TRUE(waitFor([&] { return settings->state().appSystemLanguage.languageCode == QStringLiteral("en"); }));
    EXPECT_TRUE(fieldNames(english));
    EXPECT_TRUE(errors->shown.isEmpty());

    // German is stored, but reading the user back fails: the application and the list stay in
    // English, and the failure shows.
    users->onUpdateCurrentUserSettings.answers(Result<UserId>::success(UserId(QStringLiteral("u-1"))));
    // The save itself succeeds and only the read of the user fails. The same failure object is
    // kept to check that this one reaches the message box and not some other.
    const auto readFailure = testing::grpcFailure(QStringLiteral("read"));
    users->currentUser = Result<MovraUserPtr>::failure(readFailure);
    ASSERT_TRUE(pickLanguage(window, *view, german));
    ASSERT_TRUE(waitFor([&] { return !errors->shown.isEmpty(); }));
    EXPECT_TRUE(sameFailure(errors->shown.constFirst(), readFailure));
    // Nothing has confirmed German to the application, so both the holder and the field must still
    // say English although the backend has stored the pick.
    EXPECT_EQ(settings->state().appSystemLanguage.languageCode, QStringLiteral("en"));
    EXPECT_TRUE(fieldNames(english));
    L10n::load(u"en");
}

// A language picked with the keyboard in its list leaves the keyboard there: the field built anew
// once the language is saved has it, not the control after the section. A user who has put the
// keyboard elsewhere while the save runs keeps it there.
TEST_F(TenantSettingsPageTest, TheKeyboardStaysOnTheLanguageFieldThroughASavedLanguage)
{
    ASSERT_NO_FATAL_FAILURE(withTwoLanguages());
    storeTheLanguageSent();
    // Two rounds over the same fakes: in the first the keyboard is left where the pick put it, in
    // the second it is moved away while the save is running.
    for (const bool movedAway : {false, true}) {
        const std::string name = movedAway ? "moved away during the save" : "left on the list";
        QWidget window;
        window.resize(1000, 800);
        auto* view =
            new TenantSettingsSettings(testing::practiceMember(MovraTenantUserType::veterinarian), services(), &window);
        // The next control in the tab order. Qt moves the focus on to such a control when the
        // focused widget is hidden, disabled or deleted, so this is where a lost focus would turn
        // up.
        auto* after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("controlAfterTheSection"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null unless a window of the application is active, so
        // without this wait the focus checks would compare against nothing.
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; })) << name;
        const int sent = int(users->onUpdateCurrentUserSettings.arguments<1>().size());
        // Keeps the answer back, so that the section stays in the middle of its save while the
        // test looks at the focus. Without it the save could be over before the first check.
        users->onUpdateCurrentUserSettings.holds();

        // The other language than the one saved last: English first, then German again.
        const SystemLanguageReference other(sent % 2 == 0 ? QStringLiteral("lang-en") : QStringLiteral("lang-de"));
        ASSERT_TRUE(pickLanguage(window, *view, other)) << name;
        // One held call proves that the save has been sent and is still unanswered.
        ASSERT_TRUE(waitFor([&] { return users->onUpdateCurrentUserSettings.waiting() == 1; })) << name;
        ASSERT_TRUE(view->cubit()->state().isLoading) << name;
        EXPECT_NE(QApplication::focusWidget(), after) << name << ": the keyboard left the section";
        // In between the focus may rest on the section itself or on anything inside it; which one
        // does not matter as long as it has not left.
        EXPECT_TRUE(QApplication::focusWidget() == view || view->isAncestorOf(QApplication::focusWidget())) << name;
        if (movedAway) {
            after->setFocus(Qt::MouseFocusReason);
        }
        // Holding is switched off before the waiting call is released, so calls that follow are
        // answered normally again.
        users->onUpdateCurrentUserSettings.holds(false);
        users->onUpdateCurrentUserSettings.releaseAll();
        ASSERT_TRUE(waitFor([&] {
            return !view->cubit()->state().isLoading && shownIn(view, QStringLiteral("languageComboBox")) != nullptr;
        })) << name;
        // Widgets given to deleteLater() stay in the tree until this event is handled. Sending it
        // now removes the replaced field, so the lookup below can find only the new one. The other
        // tests flush for the same reason.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* field = shownIn(view, QStringLiteral("languageComboBox"));
        ASSERT_TRUE(field) << name;
        if (movedAway) {
            EXPECT_EQ(QApplication::focusWidget(), after) << name;
        } else {
            // The keyboard belongs on the line edit inside the combo box, not on the box around
            // it.
            EXPECT_EQ(QApplication::focusWidget(), field->findChild<QLineEdit*>()) << name;
        }
    }
    L10n::load(u"en");
}

// The change event of the user's own saved language comes back while the user may already have
// opened a list of the section again: re-reading what did not change leaves the section as it is,
// and only changed notification channels are shown anew.
TEST_F(TenantSettingsPageTest, TheChangeEventOfTheSavedUserKeepsAnOpenListOpen)
{
    signIn(MovraTenantUserType::veterinarian, MovraTenantUserType::veterinarian);
    QWidget window;
    window.resize(1000, 800);
    auto* view =
        new TenantSettingsSettings(testing::practiceMember(MovraTenantUserType::veterinarian), services(), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.show();
    // A QPointer turns null when its widget is deleted. At the end it therefore tells whether this
    // very box survived, which a new lookup by name could not.
    QPointer<QWidget> language;
    const auto shownLanguageBox = [&]() -> QWidget* {
        for (QWidget* box : view->findChildren<QWidget*>(QStringLiteral("languageComboBox"))) {
            if (box->isVisible()) {
                return box;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(
        waitFor([&] { return (language = shownLanguageBox()) != nullptr && !view->cubit()->state().isLoading; }));
    auto* editor = language->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor, Qt::LeftButton);
    QTest::keyClick(editor, Qt::Key_Down);
    // Searched from the window and not from the section, because the open list is an overlay that
    // need not be a descendant of the section.
    const auto listOpen = [&window] {
        for (QWidget* overlay : window.findChildren<QWidget*>(QStringLiteral("comboBoxOverlay"))) {
            if (overlay->isVisible()) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(waitFor(listOpen));

    const int readsBefore = notifications->onReadNotificationSettings.count();
    stream.publish(UserId(QStringLiteral("u-1")), ChangeType::updated, ChangedBy::thisClient, StreamType::tenantUser);
    // The wait needs the new read as well as the end of loading: right after the event isLoading
    // may still be false from before.
    ASSERT_TRUE(waitFor([&] {
        return notifications->onReadNotificationSettings.count() == readsBefore + 1 &&
               !view->cubit()->state().isLoading;
    }));
    // Carries out deletions that are still pending; a box replaced by the event would otherwise
    // look alive in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(language && language->isVisible());
    EXPECT_TRUE(listOpen());

    // Channels changed elsewhere are shown.
    notifications->stored = Result<NotificationSettings>::success({false, true});
    stream.publish(UserId(QStringLiteral("u-1")), ChangeType::updated, ChangedBy::thisClient, StreamType::tenantUser);
    ASSERT_TRUE(waitFor([&] {
        // The second flag of the stored pair is the push channel, so {false, true} must end in a
        // ticked push check box. It is looked up at each poll since the channels may be shown in
        // new widgets.
        auto* push = view->findChild<MovraCheckbox*>(QStringLiteral("pushNotificationCheckbox"));
        return push != nullptr && push->isVisible() && push->value();
    }));
}

// A picked colour scheme comes back as a change of the user. The page shows nothing else of it,
// so it stays as it is and a list the user has opened again stays open; a scheme changed elsewhere
// is shown.
TEST_F(TenantSettingsPageTest, TheSavedColourSchemeComingBackLeavesThePageAndAnOpenListAsTheyAre)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    auto page = loadedPage();
    const auto shown = [&](const QString& name) -> QWidget* {
        for (QWidget* widget : page->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        for (QWidget* widget : page->window()->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return !page->cubit()->state().isLoading; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Watches the whole loaded view. It becomes null if the pick or the event makes the page build
    // that view anew, which is what this test forbids.
    QPointer<QWidget> loaded = shown(QStringLiteral("tenantSettingsLoaded"));
    ASSERT_TRUE(loaded);
    // Opens the colour list by click and Down key and returns true once row 1, the "Dark" entry,
    // is on screen. It reports by EXPECT and a false result, because ASSERT cannot be used in a
    // lambda that returns a value.
    const auto openColours = [&] {
        QWidget* box = nullptr;
        EXPECT_TRUE(waitFor([&] { return (box = shown(QStringLiteral("colorSchemeComboBox"))) != nullptr; }));
        if (box == nullptr) {
            return false;
        }
        auto* editor = box->findChild<QLineEdit*>();
        QTest::mouseClick(editor, Qt::LeftButton);
        QTest::keyClick(editor, Qt::Key_Down);
        return waitFor([&] { return static_cast<bool>(testing::shownComboBoxRow(1)); });
    };
    // Gives the text in the colour field, or an empty string while no visible field exists, so it
    // can be polled across a rebuild.
    const auto colourShown = [&] {
        QWidget* box = shown(QStringLiteral("colorSchemeComboBox"));
        auto* editor = box ? box->findChild<QLineEdit*>() : nullptr;
        return editor ? editor->text() : QString();
    };

    // The user picks "Dark"; the backend stores it.
    ASSERT_TRUE(openColours());
    testing::shownComboBoxRow(1).click();
    // Waits past the sent update until both isLoading and isSaved are false again, so the section
    // is at rest before the stored user is changed.
    ASSERT_TRUE(waitFor([&] {
        auto* section = qobject_cast<TenantSettingsSettings*>(shown(QStringLiteral("userSettingsTab")));
        return users->onUpdateCurrentUserSettings.count() == 1 && section != nullptr &&
               !section->cubit()->state().isLoading && !section->cubit()->state().isSaved;
    }));
    // Only from here does a read return the dark scheme. Until the event below arrives the page
    // still holds the user with the former scheme, yet the tab has to show the pick.
    users->currentUser = Result<MovraUserPtr>::success(testing::practiceMember(
        MovraTenantUserType::administrator, QStringLiteral("u-1"), true, false, SystemColor::dark));
    // The tab shows the pick while and after it is saved.
    const QString darkName = system_color::name(SystemColor::dark);
    EXPECT_TRUE(waitFor([&] { return colourShown() == darkName; })) << colourShown().toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(loaded) << "rebuilt by the pick";

    // The list is open again when the change of the user arrives.
    ASSERT_TRUE(openColours());
    const int readsBefore = users->onReadCurrentUserOfKind.count();
    stream.publish(UserId(QStringLiteral("u-1")), ChangeType::updated, ChangedBy::thisClient, StreamType::tenantUser);
    ASSERT_TRUE(waitFor([&] {
        // Checking the loaded user's colour proves that the page really took in the new data; the
        // unchanged view below is then a decision and not just an update that has not come yet.
        return users->onReadCurrentUserOfKind.count() > readsBefore && !page->cubit()->state().isLoading &&
               page->cubit()->state().user->humanUserData().systemColor == SystemColor::dark;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(testing::shownComboBoxRow(1));
    EXPECT_EQ(colourShown(), darkName);

    // Changed on another device: the tab shows the stored scheme.
    users->currentUser = Result<MovraUserPtr>::success(testing::practiceMember(
        MovraTenantUserType::administrator, QStringLiteral("u-1"), true, false, SystemColor::system));
    stream.publish(UserId(QStringLiteral("u-1")), ChangeType::updated, ChangedBy::otherClient, StreamType::tenantUser);
    // An empty text is ruled out, because a field that is just being replaced gives one, and it
    // too differs from the dark name.
    ASSERT_TRUE(waitFor([&] { return !colourShown().isEmpty() && colourShown() != darkName; }));
    EXPECT_EQ(colourShown(), system_color::name(SystemColor::system));
}

// A new language is shown in place: the page keeps its state holders and its sidebar's entries and
// reads nothing again, and says exactly what a page built in that language says, in each of the
// five languages, in each section, in the wide form and in the small one (whose parts were not
// shown when the language changed). A tab whose page cannot show a new language in place (the team)
// is built anew in it.
TEST_F(TenantSettingsPageTest, ANewLanguageIsShownInPlaceAsAPageBuiltInItShowsIt)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    // True once nothing is loading or about to be deleted, no progress indicator is left in the
    // tree and the content of either section is visible. Deletions are flushed at each poll, since
    // a discarded indicator that still awaits deletion would keep the condition false.
    const auto settled = [](TenantSettingsPage& page) {
        return waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto* settingsTab = page.findChild<TenantSettingsSettings*>();
            const auto* team = page.findChild<QWidget*>(QStringLiteral("teamMemberContent"));
            return !page.cubit()->state().isLoading && page.findChild<MovraProgressIndicator*>() == nullptr &&
                   ((settingsTab && settingsTab->isVisible()) || (team && team->isVisible()));
        });
    };
    for (const TenantSettingsSidebarType section :
         {TenantSettingsSidebarType::user, TenantSettingsSidebarType::tenant}) {
        L10n::load(u"en");
        auto page = loadedPage();
        selectSection(*page, section);
        ASSERT_TRUE(settled(*page));
        // Kept to prove that the state holder stays the same object through all five languages.
        QPointer<TenantSettingsCubit> cubit = page->cubit();
        QList<QPointer<QWidget>> entries;
        for (const char* name : {"veterinarianSidebarItem", "tenantSidebarItem", "quarroSidebarItem"}) {
            entries.append(shownIn(page.get(), QString::fromLatin1(name)));
            ASSERT_TRUE(entries.back()) << name;
        }
        std::string before = wordsOn(page.get());

        // English comes last since each section starts in English: every step, the first one to
        // "de" included, is then a change from the language before, as the comparison with
        // `before` needs.
        for (const char16_t* language : {u"de", u"es", u"fr", u"nl", u"en"}) {
            const std::string name = QString::fromUtf16(language).toStdString() + " " + std::to_string(int(section));
            // The round before ended in the small form, so the page goes back to the wide one
            // before the reads are counted.
            page->resize(1400, 900);
            ASSERT_TRUE(settled(*page));
            // The small form of the round before may have mounted the tab anew.
            QPointer<TenantSettingsSettings> settingsTab = page->findChild<TenantSettingsSettings*>();
            const int userReads = users->onReadCurrentUserOfKind.count();
            const int tenantReads = tenants->onReadTenant.count();
            const int flagReads = notifications->onReadNotificationSettings.count();
            // Loading swaps the texts for the process; the announcement is what tells widgets
            // already on screen to show them. The order matters, as the widgets pick up whatever
            // is loaded when they hear it.
            L10n::load(language);
            announceLanguageChange();
            ASSERT_TRUE(settled(*page));
            EXPECT_EQ(page->cubit(), cubit.data());
            EXPECT_EQ(users->onReadCurrentUserOfKind.count(), userReads);
            EXPECT_EQ(tenants->onReadTenant.count(), tenantReads);
            for (const QPointer<QWidget>& entry : entries) {
                EXPECT_TRUE(entry && entry->isVisible()) << name << ": the sidebar's entries are kept";
            }
            // Only the user's section holds this tab. The team tab may be built anew in the new
            // language, so neither its widgets nor its reads are compared.
            if (section == TenantSettingsSidebarType::user) {
                EXPECT_TRUE(settingsTab && settingsTab->isVisible()) << "the settings tab is kept";
                EXPECT_EQ(notifications->onReadNotificationSettings.count(), flagReads);
            }
            // Built only after the counts have been checked, because this second page reads
            // through the same fakes and would raise them.
            auto built = loadedPage();
            selectSection(*built, section);
            ASSERT_TRUE(settled(*built));
            // Guards against a comparison that holds trivially: if neither page had taken the new
            // language, they would still agree with each other.
            EXPECT_NE(wordsOn(page.get()), before) << name;
            EXPECT_EQ(wordsOn(page.get()), wordsOn(built.get())) << name;
            before = wordsOn(page.get());

            // The small form, not shown when the language changed.
            page->resize(500, 900);
            built->resize(500, 900);
            ASSERT_TRUE(settled(*page));
            ASSERT_TRUE(settled(*built));
            EXPECT_EQ(wordsOn(page.get()), wordsOn(built.get())) << name << " small";
        }
    }
    L10n::load(u"en");
}

// The user's own section shows each of the five languages in place: the same lists, check boxes
// and link (nothing built anew, nothing read again) say what a section built in that language says,
// the lists' labels and chosen entries and the check boxes' labels among them.
TEST_F(TenantSettingsPageTest, TheOwnSettingsSectionSaysEveryLanguageInPlaceAsOneBuiltInIt)
{
    ASSERT_NO_FATAL_FAILURE(withTwoLanguages());
    settings->initializeUser(Result<std::shared_ptr<const MovraUserHuman>>::success(
        speaking(SystemLanguageReference(QStringLiteral("lang-de")))));
    L10n::load(u"en");
    // Builds a section inside the given window and returns it once its channels are shown. The
    // window owns the section, so the pointer is good only as long as that window lives.
    const auto section = [&](QWidget& window) {
        auto* view =
            new TenantSettingsSettings(testing::practiceMember(MovraTenantUserType::veterinarian), services(), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(1000, 800);
        window.show();
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !view->cubit()->state().isLoading && shownIn(view, QStringLiteral("pushNotificationCheckbox"));
        }));
        return view;
    };
    const auto fieldLabel = [](QWidget* box) {
        auto* field = box ? box->findChild<MovraTextField*>() : nullptr;
        return field ? field->config().label.value_or(QString()) : QString();
    };
    QWidget window;
    TenantSettingsSettings* view = section(window);
    // Four guarded pointers to the parts on screen. If a language change replaced one of them it
    // would turn null and the check inside the loop would say so.
    const QPointer<QWidget> languages = shownIn(view, QStringLiteral("languageComboBox"));
    const QPointer<QWidget> colours = shownIn(view, QStringLiteral("colorSchemeComboBox"));
    const QPointer<MovraCheckbox> email =
        qobject_cast<MovraCheckbox*>(shownIn(view, QStringLiteral("emailNotificationCheckbox")));
    const QPointer<MovraCheckbox> push =
        qobject_cast<MovraCheckbox*>(shownIn(view, QStringLiteral("pushNotificationCheckbox")));
    ASSERT_TRUE(languages && colours && email && push);
    // Counted after the first section has loaded, so only the reads of the sections built in the
    // loop come on top.
    const int flagReads = notifications->onReadNotificationSettings.count();

    for (const char16_t* language : {u"de", u"es", u"fr", u"nl", u"en"}) {
        const std::string before = wordsOn(view);
        L10n::load(language);
        announceLanguageChange();
        // A new window for each language, gone at the end of the round together with the section
        // built in it.
        QWidget other;
        TenantSettingsSettings* built = section(other);
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return wordsOn(view) == wordsOn(built);
        })) << QString::fromUtf16(language).toStdString()
            << "\n"
            << wordsOn(view) << "\n--- built in it:\n"
            << wordsOn(built);
        EXPECT_NE(wordsOn(view), before);
        ASSERT_TRUE(languages && colours && email && push) << "built anew";
        const L10nInternal& texts = L10n::current();
        EXPECT_EQ(fieldLabel(languages), texts.tavrin_box_dialog_network_language_language_title());
        EXPECT_EQ(fieldLabel(colours), texts.settings_page_color_scheme());
        // name() gives the language's name in the text language now loaded, so the expected entry
        // changes each round although the chosen language stays German.
        EXPECT_EQ(languages->findChild<QLineEdit*>()->text(),
                  SystemLanguageReference(QStringLiteral("lang-de")).name());
        EXPECT_EQ(colours->findChild<QLineEdit*>()->text(),
                  system_color::name(
                      testing::practiceMember(MovraTenantUserType::veterinarian)->humanUserData().systemColor));
        EXPECT_EQ(email->labelText()->text(), texts.settings_page_notifications_email());
        EXPECT_EQ(email->accessibleName(), texts.settings_page_notifications_email());
        EXPECT_EQ(push->labelText()->text(), texts.settings_page_notifications_pushmessage());
    }
    // Each section built in a language read its flags once; the one shown in place never again.
    EXPECT_EQ(notifications->onReadNotificationSettings.count(), flagReads + 5);
    L10n::load(u"en");
}

// The unit choice is enabled only for an administrator and only where there are two units to
// choose between. The number at the end of an object name is the row: GLU is row 0, PH row 1.
TEST_F(TenantSettingsPageTest, UnitChoicesFollowTheRoleAndTheParameter)
{
    // PH has no units and a factor of 1.0, so its choice must stay inactive even for the
    // administrator.
    labData->onReadParameterConfiguration.returns(
        {parameter("GLU", "mmol/l", "mg/dl", 18.0), parameter("PH", "", "", 1.0)});
    for (const bool admin : {true, false}) {
        // The role is asked through a callback, so this view needs neither signIn nor the settings
        // holder.
        UnitSettings view(labData, [admin] { return admin; });
        view.resize(1400, 600);
        view.show();
        MovraRadioButton* glucose = nullptr;
        ASSERT_TRUE(waitFor([&] {
            return (glucose = view.findChild<MovraRadioButton*>(QStringLiteral("conventionalUnit0"))) != nullptr;
        }));
        auto* ph = view.findChild<MovraRadioButton*>(QStringLiteral("conventionalUnit1"));
        ASSERT_TRUE(ph);
        EXPECT_EQ(glucose->isActive(), admin);
        EXPECT_FALSE(ph->isActive());
        // SI is the choice when nothing else is configured, so the conventional button starts
        // unselected.
        EXPECT_FALSE(glucose->isSelected());
    }
}

// A row's two units are one Tab stop, the chosen one; the arrows choose the other.
TEST_F(TenantSettingsPageTest, EachRowsUnitsAreOneStopAndTheArrowsChooseBetweenThem)
{
    labData->onReadParameterConfiguration.returns(
        {parameter("GLU", "mmol/l", "mg/dl", 18.0), parameter("CHO", "mmol/l", "mg/dl", 38.7)});
    UnitSettings view(labData, [] { return true; });
    view.resize(1400, 600);
    view.show();
    // Keyboard focus works only in the active window; without this, focusWidget() below could be
    // null.
    QApplication::setActiveWindow(&view);
    const auto choice = [&](const char* name) { return view.findChild<MovraRadioButton*>(QLatin1String(name)); };
    ASSERT_TRUE(waitFor([&] { return choice("siUnit1") != nullptr; }));
    // Tab stops only at widgets whose policy allows it. The chosen unit has StrongFocus and its
    // neighbour NoFocus, so the pair counts as one stop.
    EXPECT_EQ(choice("siUnit0")->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(choice("conventionalUnit0")->focusPolicy(), Qt::NoFocus);

    choice("siUnit0")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // count() rises when the update is called and answered() when its result has been given. The
    // rows are judged only after both, so that the answer has been taken in.
    ASSERT_TRUE(waitFor([&] { return labData->onUpdateParameterConfiguration.count() == 1; }));
    EXPECT_EQ(std::get<1>(labData->onUpdateParameterConfiguration.call(0)), UnitType::conventionalUnit);
    ASSERT_TRUE(waitFor([&] { return labData->onUpdateParameterConfiguration.answered() == 1; }));
    // Every row stays one stop: its chosen unit.
    for (const char* row : {"0", "1"}) {
        auto* si = choice(qPrintable(QStringLiteral("siUnit") + QLatin1String(row)));
        auto* conventional = choice(qPrintable(QStringLiteral("conventionalUnit") + QLatin1String(row)));
        ASSERT_TRUE(si && conventional);
        // EXPECT_NE on two booleans demands that exactly one unit of the row can be reached by
        // Tab; the next check demands that it is the selected one.
        EXPECT_NE(si->focusPolicy() == Qt::StrongFocus, conventional->focusPolicy() == Qt::StrongFocus) << row;
        EXPECT_EQ(si->focusPolicy() == Qt::StrongFocus, si->isSelected()) << row;
    }
}

// A unit chosen by keyboard builds the table anew: the keyboard stays in that row, on its newly
// chosen unit in the new table, so the next arrow or Tab goes on from there. A table built anew
// while the keyboard is elsewhere takes nothing.
TEST_F(TenantSettingsPageTest, TheTableBuiltAnewKeepsTheKeyboardOnTheRowItChoseIn)
{
    labData->onReadParameterConfiguration.returns({parameter("GLU", "mmol/l", "mg/dl", 18.0),
                                                   parameter("CHO", "mmol/l", "mg/dl", 38.7),
                                                   parameter("TRI", "mmol/l", "mg/dl", 88.5)});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    auto* view = new UnitSettings(labData, [] { return true; });
    layout->addWidget(outside);
    layout->addWidget(view);
    window.resize(1400, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto choice = [&](const QString& name) { return view->findChild<MovraRadioButton*>(name); };
    const auto table = [&] { return view->findChild<QWidget*>(QStringLiteral("unitSettingsContent")); };
    ASSERT_TRUE(waitFor([&] { return choice(QStringLiteral("siUnit2")) != nullptr; }));

    // Guards the table of this moment. Once it is null the old table has really been deleted, and
    // the lookups below cannot find its buttons by mistake.
    QPointer<QWidget> before = table();
    choice(QStringLiteral("siUnit1"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return labData->onUpdateParameterConfiguration.answered() == 1; }));
    // QTest's wait also deletes what was let go, so the old table is gone once the wait ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before && table() != nullptr; }, 20000)) << "the table is built anew";
    // Looked up after the rebuild, because a button fetched from the old table would no longer
    // exist.
    MovraRadioButton* chosen = choice(QStringLiteral("conventionalUnit1"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(QApplication::focusWidget(), chosen)
        << "the focus is on "
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");
    // The next arrow goes on from there, in the new table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    ASSERT_TRUE(waitFor([&] { return labData->onUpdateParameterConfiguration.answered() == 2; }));
    // The second recorded call, index 1, sends the row back to SI. That proves that the arrow
    // reached the new table's button.
    EXPECT_EQ(std::get<1>(labData->onUpdateParameterConfiguration.call(1)), UnitType::siUnit);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            auto* si = choice(QStringLiteral("siUnit1"));
            return si && si->isSelected() && QApplication::focusWidget() == si;
        },
        20000))
        << "the focus stays on the row's chosen unit, not on "
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "nothing");

    // Read again while the keyboard is in the field above: the new table leaves it there.
    outside->setFocus(Qt::TabFocusReason);
    before = table();
    // The fourth row, URE, is there so that "siUnit3" can appear only in the new table.
    labData->onReadParameterConfiguration.returns(
        {parameter("GLU", "mmol/l", "mg/dl", 18.0), parameter("CHO", "mmol/l", "mg/dl", 38.7),
         parameter("TRI", "mmol/l", "mg/dl", 88.5), parameter("URE", "mmol/l", "mg/dl", 6.0)});
    // Starts a read without any key press in the table, so the rebuild has no row to give the
    // keyboard to.
    view->cubit()->init();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !before && choice(QStringLiteral("siUnit3")) != nullptr; }, 20000));
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

// Two parameters, one in group "g" and one with an empty group id, must give two headings, the
// second with the default title. A heading without text would be the sign of a missing fallback.
TEST_F(TenantSettingsPageTest, ParametersWithoutAGroupReadUnderOtherNeverUnderABlankHeading)
{
    ParameterConfiguration ungrouped = parameter("HGB", "g/l", "g/dl", 0.1);
    ungrouped.parameterGroupId = ParameterGroupReferenceId(QString());
    labData->onReadParameterConfiguration.returns({parameter("GLU", "mmol/l", "mg/dl", 18.0), ungrouped});
    UnitSettings view(labData, [] { return true; });
    view.resize(1400, 600);
    view.show();
    QList<MovraText*> titles;
    // Filled inside the wait, so `titles` holds the result of the very poll that found both
    // headings.
    ASSERT_TRUE(waitFor([&] {
        titles = view.findChildren<MovraText*>(QStringLiteral("unitSettingsGroupTitle"));
        return titles.size() == 2;
    }));
    QStringList shown;
    for (MovraText* title : titles) {
        shown.append(title->text());
    }
    EXPECT_TRUE(shown.contains(L10n::current().history_table_parameter_group_default_title()))
        << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QString())) << shown.join(u'|').toStdString();
}

// The rules between the unit rows are the theme's divider in both brightnesses: a plain frame line
// took the text colour and crossed the table in black, or in white in the dark theme.
TEST_F(TenantSettingsPageTest, UnitRowsAreSeparatedByTheThemesDivider)
{
    ParameterConfiguration other = parameter("HGB", "mmol/l", "g/dl", 1.611);
    other.parameterGroupId = ParameterGroupReferenceId(QString());
    labData->onReadParameterConfiguration.returns(
        {parameter("GLU", "mmol/l", "mg/dl", 18.0), other, parameter("PLT", "10^9/l", "10^3/µl", 1.0)});
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        const MovraThemeData data = MovraThemeData::quarro(brightness);
        QWidget window;
        // The theme is set on the window before the view is created inside it, so the rows are
        // built with this brightness from the start.
        setWidgetTheme(&window, std::make_shared<const ToolkitTheme>(ToolkitTheme{brightness, {}, {data}}));
        auto* layout = new QVBoxLayout(&window);
        auto* view = new UnitSettings(labData, [] { return true; });
        layout->addWidget(view);
        window.resize(1400, 600);
        window.show();
        ASSERT_TRUE(waitFor([&] { return view->findChild<MovraRadioButton*>(QStringLiteral("siUnit2")) != nullptr; }));
        QApplication::processEvents();
        QList<QWidget*> rules;
        // The dividers are recognised by their shape: visible, 1 to 3 pixels high and more than
        // 200 wide. A thicker divider or another flat wide widget in this view would change the
        // count below.
        for (QWidget* child : view->findChildren<QWidget*>()) {
            if (child->isVisible() && child->height() > 0 && child->height() <= 3 && child->width() > 200) {
                rules.append(child);
            }
        }
        ASSERT_EQ(rules.size(), 2);
        for (QWidget* rule : rules) {
            // One pixel from the middle of the drawn line is compared, away from its ends. rgb()
            // reports full opacity on both sides, so only the colour itself counts.
            const QImage image = rule->grab().toImage();
            EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).rgb(),
                      QColor::fromRgba(data.color.divider).rgb())
                << (brightness == Brightness::dark ? "dark" : "light");
        }
    }
}

// The conversion factor reads on the line of the unit choices beside it, not a few pixels above.
TEST_F(TenantSettingsPageTest, TheConversionFactorStandsOnTheLineOfTheUnitChoices)
{
    labData->onReadParameterConfiguration.returns(
        {parameter("GLU", "mmol/l", "mg/dl", 18.0), parameter("PLT", "10^9/l", "10^3/µl", 1.0)});
    UnitSettings view(labData, [] { return true; });
    view.resize(1400, 600);
    view.show();
    ASSERT_TRUE(waitFor([&] { return view.findChild<MovraText*>(QStringLiteral("conversionFactor1")) != nullptr; }));
    // The widgets exist at this point, but their final positions need the pending layout events to
    // be handled.
    QApplication::processEvents();
    for (int row : {0, 1}) {
        auto* factor = view.findChild<MovraText*>(QStringLiteral("conversionFactor%1").arg(row));
        auto* choice = view.findChild<MovraRadioButton*>(QStringLiteral("siUnit%1").arg(row));
        ASSERT_TRUE(factor && choice);
        ASSERT_TRUE(factor->isVisible());
        // The two widgets may have different parents, so both centres are mapped to the view
        // before they are compared. One pixel of difference is allowed, because integer centres
        // round: a height of 20 gives 9, one of 21 gives 10.
        const int factorMiddle = factor->mapTo(&view, factor->rect().center()).y();
        const int choiceMiddle = choice->mapTo(&view, choice->rect().center()).y();
        EXPECT_LE(std::abs(factorMiddle - choiceMiddle), 1) << "row " << row;
    }
}

// The key goes on the clipboard exactly, marked to stay out of the clipboard history, outlives
// its screen (another tab may be opened before it is pasted) and leaves the clipboard after a
// short time, unless the user has copied something else meanwhile.
TEST_F(TenantSettingsPageTest, CopyPutsExactlyTheKeyOnTheClipboardForAShortTime)
{
    // Finds out whether the platform's clipboard gives back what it was given. Where it does not,
    // the test is skipped, since its checks could not hold there.
    QGuiApplication::clipboard()->setText(QStringLiteral("probe"));
    if (QGuiApplication::clipboard()->text() != QStringLiteral("probe")) {
        GTEST_SKIP() << "this platform keeps no clipboard";
    }
    for (const bool copiedSomethingElse : {false, true}) {
        SCOPED_TRACE(copiedSomethingElse ? "something else copied afterwards" : "the key still on the clipboard");
        QGuiApplication::clipboard()->clear();
        // Held by a unique_ptr so that the view can be destroyed halfway, between the copy and the
        // paste.
        auto view = std::make_unique<MovraApiItemView>(users);
        view->show();
        ASSERT_TRUE(waitFor([&] { return view->cubit()->state().webApiKey.has_value(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* bar = view->findChild<MovraAvatarBar*>(QStringLiteral("apiItemBar"));
        ASSERT_TRUE(bar);
        ASSERT_EQ(bar->actionButtons().size(), 1);
        auto* copy = qobject_cast<MovraButton*>(bar->actionButtons().first());
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->isEnabled());
        // Shortened before the click, because the time starts with the copy. With 300 ms the test
        // can wait for the key to disappear and still has time for the checks before that.
        setCopiedSecretLifetime(std::chrono::milliseconds(300));
        copy->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("web-key-123"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        // KDE's clipboard manager looks for the first format and the Windows clipboard history for
        // the second; both leave out content marked this way.
        EXPECT_TRUE(data->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
        EXPECT_TRUE(data->hasFormat(QStringLiteral("ExcludeClipboardContentFromMonitorProcessing")));
        ASSERT_NE(MovraSnackbar::shownOver(view.get()), nullptr) << "the copy is confirmed";
        EXPECT_EQ(MovraSnackbar::shownOver(view.get())->text(), QStringLiteral("Copied to the clipboard."));
        view.reset();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("web-key-123")) << "gone with its screen";
        // In one round the user's own text replaces the key and must survive the clearing. In the
        // other nothing is copied and the key must vanish by itself.
        if (copiedSomethingElse) {
            QGuiApplication::clipboard()->setText(QStringLiteral("a note of the user's"));
            clearCopiedSecret(); // as at quit: nothing of the user's may go
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a note of the user's"));
        } else {
            EXPECT_TRUE(waitFor([] { return QGuiApplication::clipboard()->text().isEmpty(); }));
        }
        // The lifetime is a process-wide setting, so the regular value is put back for whatever
        // runs next.
        setCopiedSecretLifetime(kCopiedSecretLifetime);
    }
}

// A reminder that went out is confirmed; one the backend refuses is not (the card shows why).
TEST_F(TenantSettingsPageTest, ASentInvitationReminderIsConfirmed)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    // The third argument of practiceMember says whether the invitation is completed. It is false
    // here, and that is what puts a reminder button at the bottom of the card.
    users->members[QStringLiteral("m1")] = Result<MovraUserPtr>::success(
        testing::practiceMember(MovraTenantUserType::veterinarian, QStringLiteral("m1"), false));
    users->onReadAllUsers.answers(Result<QList<UserId>>::success({UserId(QStringLiteral("m1"))}));
    TenantTeamMember view(services());
    view.resize(1400, 900);
    view.show();
    MovraButton* remind = nullptr;
    // The card passes through other states while its member is being read, so card and button are
    // fetched again at each poll after flushing deletions. `remind` is then a button of the card
    // as it finally stands.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* card = view.findChild<TenantTeamMemberItem*>(QStringLiteral("teamMember_m1"));
        auto* infoCard = card ? card->findChild<MovraInfoCard*>() : nullptr;
        remind = infoCard ? qobject_cast<MovraButton*>(infoCard->bottomButton()) : nullptr;
        return remind != nullptr && remind->isVisible();
    }));
    remind->click();
    ASSERT_TRUE(waitFor([&] { return MovraSnackbar::shownOver(&view) != nullptr; }));
    EXPECT_EQ(MovraSnackbar::shownOver(&view)->text(), QStringLiteral("The invitation reminder has been sent."));
    EXPECT_EQ(users->onResendUserInvite.count(), 1);
}

// On a wide page the copy button stands at the end of the key it copies, not at the page's far edge.
TEST_F(TenantSettingsPageTest, TheCopyButtonStandsAtTheEndOfTheKey)
{
    users->onReadWebApiKey.returns(QStringLiteral("e96899dede6ef862afe541985e89b5d6"));
    QWidget window;
    window.resize(1400, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new MovraApiItemView(users, &window);
    layout->addWidget(view);
    layout->addStretch();
    window.show();
    ASSERT_TRUE(waitFor([&] { return view->cubit()->state().webApiKey.has_value(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The flushed deletions may have posted layout requests; these two calls bring the geometry up
    // to date before anything is measured.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    auto* value = view->findChild<MovraText*>(QStringLiteral("apiItemValue"));
    ASSERT_TRUE(value);
    ASSERT_EQ(value->text(), QStringLiteral("e96899dede6ef862afe541985e89b5d6"));
    auto* bar = view->findChild<MovraAvatarBar*>(QStringLiteral("apiItemBar"));
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->actionButtons().size(), 1);
    const QWidget* copy = bar->actionButtons().first();
    const int valueStart = value->mapTo(&window, QPoint(0, 0)).x();
    // The end of the text is worked out from the width it needs, not from the widget's right edge,
    // since a widget stretched across the page would make any button position look right. The
    // check below confirms that the two agree.
    const int keyEnd = valueStart + value->sizeHint().width();
    EXPECT_EQ(value->width(), value->sizeHint().width()) << "the key on one line";
    const int copyStart = copy->mapTo(&window, QPoint(0, 0)).x();
    const int copyEnd = copyStart + copy->width();
    // The button may not end beyond the item's natural width. The larger of the two limits
    // applies, as the bar asks for more room than the key alone when it holds a button as well.
    EXPECT_LE(copyEnd, std::max(keyEnd, valueStart + bar->sizeHint().width()) + 1) << "not beyond the item";
    // One button width plus 8 pixels of gap: with a key ending at 400 and a button 40 wide, the
    // button may end at 448 at the latest.
    EXPECT_LE(std::abs(copyEnd - keyEnd), copy->width() + 8) << "beside the end of the key";
}

// The renew button asks first. The test answers the question once with the secondary and once with
// the primary button, and only the second answer may reach the repository and bring up the warning
// about the new secret.
TEST_F(TenantSettingsPageTest, RenewalOnlyAfterConfirmation)
{
    QWidget window;
    window.resize(1200, 800);
    auto* view = new AntechApiItemView(users, &window);
    window.show();
    MovraButton* renew = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (renew = view->findChild<MovraButton*>(QStringLiteral("antechRenewButton"))) != nullptr; }));
    EXPECT_EQ(view->findChild<MovraAlert*>(QStringLiteral("antechSecretWarning")), nullptr);

    // The answer is laid down before the click, so the message box is answered without anybody
    // there to press a button.
    MovraMessageBox::setNextAnswer(MessageBoxAnswer::secondary);
    QTest::mouseClick(renew, Qt::LeftButton);
    // Gives a renewal that should not happen 30 ms to show itself; without the pause the count
    // would be 0 in any case.
    QTest::qWait(30);
    EXPECT_EQ(users->onRenewUagAccess.count(), 0);

    MovraMessageBox::setNextAnswer(MessageBoxAnswer::primary);
    // Fetched again, because the view may have built its buttons anew since the first click.
    renew = view->findChild<MovraButton*>(QStringLiteral("antechRenewButton"));
    QTest::mouseClick(renew, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view->cubit()->state().kind == AntechApiStateKind::renew; }));
    EXPECT_EQ(users->onRenewUagAccess.count(), 1);
    ASSERT_TRUE(
        waitFor([&] { return view->findChild<MovraAlert*>(QStringLiteral("antechSecretWarning")) != nullptr; }));
}

// Members with a completed invitation have a card without a bottom button, the others get the
// reminder there, the expired m4 among them. A delete event must then mark the card of that one
// member and leave the rest alone.
TEST_F(TenantSettingsPageTest, TeamCardsByInvitationAndADeletedMemberDisappears)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    QList<UserId> ids;
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        ids.append(UserId(id));
        // m0 and m1 have completed their invitation, the others not (m4's has expired).
        users->members[id] = Result<MovraUserPtr>::success(
            testing::practiceMember(MovraTenantUserType::veterinarian, id, i < 2, i == 4));
    }
    users->onReadAllUsers.answers(Result<QList<UserId>>::success(ids));
    TenantTeamMember view(services());
    view.resize(1400, 900);
    view.show();
    QList<TenantTeamMemberItem*> cards;
    // Five cards are not enough: each is there before its member has been read, so the wait also
    // requires that every card shows a member.
    ASSERT_TRUE(waitFor([&] {
        cards = view.findChildren<TenantTeamMemberItem*>();
        return cards.size() == 5 && std::all_of(cards.begin(), cards.end(), [](TenantTeamMemberItem* card) {
                   return teamMemberCardKind(card->cubit()->state()) == TeamMemberCardKind::member;
               });
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (TenantTeamMemberItem* card : cards) {
        auto* infoCard = card->findChild<MovraInfoCard*>();
        ASSERT_TRUE(infoCard);
        const bool completed = card->objectName() == QStringLiteral("teamMember_m0") ||
                               card->objectName() == QStringLiteral("teamMember_m1");
        EXPECT_EQ(infoCard->bottomButton() != nullptr, !completed) << card->objectName().toStdString();
    }

    stream.publish(UserId(QStringLiteral("m2")), ChangeType::deleted, ChangedBy::otherClient, StreamType::tenantUser);
    // Checked without a wait, so the event has to act at once. The comparison covers each card:
    // true for m2, false for the others.
    for (TenantTeamMemberItem* card : view.findChildren<TenantTeamMemberItem*>()) {
        EXPECT_EQ(card->cubit()->state().isDeleted, card->objectName() == QStringLiteral("teamMember_m2"));
    }
}

// The team cards beside the settings' sidebar, at the three window widths: each card is as wide
// as its content needs (the whole invitation label, the corner button clear of the avatar) and
// the cards stay alike, however many fit on a line.
TEST_F(TenantSettingsPageTest, TeamCardsAreNeverNarrowerThanTheirContentNeeds)
{
    L10n::load(u"de");
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    QList<UserId> ids;
    for (int i = 0; i < 4; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        ids.append(UserId(id));
        // m0 and m1 have completed their invitation, m2 and m3 have not, so both kinds of card
        // stand side by side and have to agree in width.
        users->members[id] =
            Result<MovraUserPtr>::success(testing::practiceMember(MovraTenantUserType::veterinarian, id, i < 2, false));
    }
    users->onReadAllUsers.answers(Result<QList<UserId>>::success(ids));
    // Less the 424 pixels of the sidebar, the cards get 376, 856 and 1496 pixels.
    for (const int windowWidth : {800, 1280, 1920}) {
        SCOPED_TRACE(windowWidth);
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new QWidget;
        sidebar->setFixedWidth(424); // the navigation and the settings' own column
        row->addWidget(sidebar);
        auto* view = new TenantTeamMember(services());
        row->addWidget(view, 1);
        window.resize(windowWidth, 700);
        window.show();
        QList<TenantTeamMemberItem*> cards;
        ASSERT_TRUE(waitFor([&] {
            cards = view->findChildren<TenantTeamMemberItem*>();
            return cards.size() == 4 && std::all_of(cards.begin(), cards.end(), [](TenantTeamMemberItem* card) {
                       return teamMemberCardKind(card->cubit()->state()) == TeamMemberCardKind::member;
                   });
        }));
        // True when the cards are all as wide as the first, each bottom button has at least the
        // width its label asks for and no corner button covers an avatar. It only returns a
        // result, so it can be polled while the layout settles.
        const auto cardsFit = [&] {
            for (TenantTeamMemberItem* card : cards) {
                auto* infoCard = card->findChild<MovraInfoCard*>();
                if (!infoCard || card->width() != cards.first()->width()) {
                    return false;
                }
                if (MovraButton* bottom = infoCard->bottomButton();
                    bottom && bottom->width() < bottom->sizeHint().width()) {
                    return false;
                }
                auto* title = infoCard->findChild<MovraAvatarTitle*>();
                MovraButton* corner = infoCard->cornerButton();
                if (title && corner) {
                    // Avatar and corner button sit in different parents, so both rectangles are
                    // brought into the card's coordinates before they are tested for overlap.
                    const QRect avatar(title->avatar()->mapTo(infoCard, QPoint()), title->avatar()->size());
                    const QRect button(corner->mapTo(infoCard, QPoint()), corner->size());
                    if (avatar.intersects(button)) {
                        return false;
                    }
                }
            }
            return true;
        };
        EXPECT_TRUE(waitFor(cardsFit));
        // Makes sure that the width check above had something to check: without bottom buttons it
        // would pass on any layout. Two of the four members are still invited, hence 2.
        int invitations = 0;
        for (TenantTeamMemberItem* card : cards) {
            invitations += card->findChild<MovraInfoCard*>()->bottomButton() ? 1 : 0;
        }
        EXPECT_EQ(invitations, 2);
    }
    L10n::load(u"en");
}

// A card is never narrower than its member's whole address: beside the settings' column at 1280
// pixels the cards with a long address stand two to a line and show it whole. Only where one card
// fills the line does an address too long for it end in an ellipsis, with the whole address as
// tooltip; one that fits has no tooltip.
TEST_F(TenantSettingsPageTest, TeamCardsShowTheWholeAddressAndCutItOnlyWhenOneCardFillsTheLine)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    const QString longAddress = QStringLiteral("anna.vogel.tieraerztin@stadtpark-vet.example.org");
    const QString shortAddress = QStringLiteral("ben@vet.de");
    users->members[QStringLiteral("long")] = Result<MovraUserPtr>::success(testing::practiceMember(
        MovraTenantUserType::veterinarian, QStringLiteral("long"), true, false, SystemColor::light, longAddress));
    users->members[QStringLiteral("short")] = Result<MovraUserPtr>::success(testing::practiceMember(
        MovraTenantUserType::veterinarian, QStringLiteral("short"), true, false, SystemColor::light, shortAddress));
    users->onReadAllUsers.answers(
        Result<QList<UserId>>::success({UserId(QStringLiteral("long")), UserId(QStringLiteral("short"))}));
    TenantTeamMember view(services());
    view.resize(856, 700); // beside the settings' column at 1280 pixels
    view.show();
    // Finds the text widget by its full content. text() gives the whole address even when the
    // display is cut, so the pointers found here serve for the narrow case too.
    const auto addressText = [&view](const QString& address) -> MovraText* {
        for (MovraText* text : view.findChildren<MovraText*>()) {
            if (text->text() == address && text->isVisible()) {
                return text;
            }
        }
        return nullptr;
    };
    MovraText* longText = nullptr;
    MovraText* shortText = nullptr;
    ASSERT_TRUE(waitFor([&] {
        longText = addressText(longAddress);
        shortText = addressText(shortAddress);
        return longText && shortText && longText->width() > 0;
    }));
    // Polled, because the cards take their final width only after the layout has settled; the
    // message then prints the width reached and the width needed.
    EXPECT_TRUE(waitFor([&] { return !longText->isElided() && longText->width() >= longText->sizeHint().width(); }))
        << longText->width() << " of " << longText->sizeHint().width();
    EXPECT_TRUE(longText->toolTip().isEmpty());
    const auto cards = view.findChildren<TenantTeamMemberItem*>();
    ASSERT_EQ(cards.size(), 2);
    // The same y means the same line: both cards fit into 856 pixels side by side although one
    // carries the long address.
    EXPECT_EQ(cards[0]->y(), cards[1]->y()) << "two cards in a line";

    // Too narrow for the long address even with a card of its own, which forces the ellipsis.
    view.resize(300, 700);
    ASSERT_TRUE(waitFor([&] { return longText->width() > 0 && longText->width() < longText->sizeHint().width(); }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The address must be cut on one line and not wrapped; the tooltip then carries the part that
    // is missing.
    EXPECT_EQ(longText->lineCount(), 1);
    EXPECT_TRUE(longText->isElided());
    EXPECT_EQ(longText->toolTip(), longAddress);
    EXPECT_FALSE(shortText->isElided());
    EXPECT_TRUE(shortText->toolTip().isEmpty());
}

// After a reconnection events may have been missed, so user, practice and channels are each read
// again exactly once. The page must do so without a progress view, and data that has not changed
// must leave tab view and open tab the same objects as before.
TEST_F(TenantSettingsPageTest, AReconnectionReadsTheUserThePracticeAndTheChannelsAgainAndKeepsTheOpenTab)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    auto page = loadedPage();
    const QPointer<QWidget> tabs = page->tabs();
    auto* channels = page->findChild<TenantSettingsSettings*>();
    ASSERT_TRUE(channels);
    ASSERT_TRUE(waitFor([&] { return !channels->cubit()->state().isLoading; }));
    // As in the test of the changed user, view kinds are recorded from a finished page on, so that
    // the reconnection alone fills the list.
    std::vector<TenantSettingsViewKind> kinds;
    page->cubit()->subscribe(nullptr, [&](const TenantSettingsState&, const TenantSettingsState& current) {
        kinds.push_back(tenantSettingsViewKind(current));
    });
    const int userReads = users->onReadCurrentUserOfKind.count();
    const int practiceReads = tenants->onReadTenant.count();
    const int channelReads = notifications->onReadNotificationSettings.count();
    // Changed elsewhere while the stream was down.
    notifications->stored = Result<NotificationSettings>::success({false, true});

    stream.reconnect();
    ASSERT_TRUE(waitFor([&] {
        return users->onReadCurrentUserOfKind.count() == userReads + 1 &&
               tenants->onReadTenant.count() == practiceReads + 1 && !page->cubit()->state().isLoading;
    }));
    // A separate wait, since the section reads its channels on its own and may finish after the
    // page does.
    ASSERT_TRUE(waitFor([&] {
        return notifications->onReadNotificationSettings.count() == channelReads + 1 &&
               channels->cubit()->state().notificationSettings &&
               channels->cubit()->state().notificationSettings->isPushNotificationActive;
    }));
    for (const TenantSettingsViewKind kind : kinds) {
        EXPECT_EQ(kind, TenantSettingsViewKind::loaded) << "the page stays on screen while it reads";
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // data() is null if the tab view was deleted, so the comparison fails for a new view even if
    // that one happens to lie at the same address.
    EXPECT_EQ(page->tabs(), tabs.data()) << "unchanged data builds nothing anew";
    EXPECT_EQ(page->findChild<TenantSettingsSettings*>(), channels) << "nor the open tab";
}

// Reconnects twice. The first time the ids are the same and one member has changed, so the cards
// must remain the same objects and only refresh. The second time an id is missing and the list has
// to lose that card.
TEST_F(TenantSettingsPageTest, AReconnectionReadsTheTeamAgainKeepingTheCardsOfTheSameMembers)
{
    signIn(MovraTenantUserType::administrator, MovraTenantUserType::administrator);
    QList<UserId> ids;
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        ids.append(UserId(id));
        users->members[id] =
            Result<MovraUserPtr>::success(testing::practiceMember(MovraTenantUserType::veterinarian, id, i == 0));
    }
    users->onReadAllUsers.answers(Result<QList<UserId>>::success(ids));
    TenantTeamMember view(services());
    view.resize(1400, 900);
    view.show();
    // Counts only visible cards that already show a member, so a card still reading or already
    // replaced does not distort the number.
    const auto memberCards = [&view] {
        QList<TenantTeamMemberItem*> shown;
        for (TenantTeamMemberItem* card : view.findChildren<TenantTeamMemberItem*>()) {
            if (card->isVisible() && teamMemberCardKind(card->cubit()->state()) == TeamMemberCardKind::member) {
                shown.append(card);
            }
        }
        return shown;
    };
    ASSERT_TRUE(waitFor([&] { return memberCards().size() == 3; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<TenantTeamMemberItem*> before = memberCards();
    const auto remindButtonOf = [](TenantTeamMemberItem* card) {
        auto* infoCard = card->findChild<MovraInfoCard*>();
        return infoCard ? infoCard->bottomButton() : nullptr;
    };
    TenantTeamMemberItem* second = view.findChild<TenantTeamMemberItem*>(QStringLiteral("teamMember_m1"));
    ASSERT_TRUE(second && remindButtonOf(second));
    // A spinner could come and go between two polls, so each card is checked at every state change
    // instead. Once set, the flag stays set.
    bool spinnerShown = false;
    for (TenantTeamMemberItem* card : before) {
        card->cubit()->subscribe(
            card, [&spinnerShown, card](const TenantTeamMemberItemState&, const TenantTeamMemberItemState&) {
                spinnerShown = spinnerShown || card->findChild<MovraProgressIndicator*>() != nullptr;
            });
    }

    // m1 finished the invitation while the stream was down.
    users->members[QStringLiteral("m1")] = Result<MovraUserPtr>::success(
        testing::practiceMember(MovraTenantUserType::veterinarian, QStringLiteral("m1"), true));
    stream.reconnect();
    // The condition includes m1's vanished reminder button. Without it the wait could end before
    // the reconnection has started any read, when nothing is loading yet.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !view.cubit()->state().isLoading && !second->cubit()->state().isLoading && !remindButtonOf(second);
    }));
    // Compares the pointers in their order, so a card built anew for the same member fails as much
    // as a changed order.
    EXPECT_EQ(memberCards(), before) << "the same members keep their cards";
    EXPECT_FALSE(spinnerShown) << "a card stays in place while it reads";

    // m2 was removed meanwhile: the list is built without it.
    users->onReadAllUsers.answers(Result<QList<UserId>>::success({ids.at(0), ids.at(1)}));
    stream.reconnect();
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return memberCards().size() == 2;
    }));
    EXPECT_FALSE(view.findChild<TenantTeamMemberItem*>(QStringLiteral("teamMember_m2")));
}

// Clicks as the window system delivers them (press, a small move, release, through the window), so
// that Qt itself moves the focus on the press. The page's scroll area takes the focus of a press on
// a list's arrow, and the user's field loses it to the pencil in the sidebar.
TEST_F(TenantSettingsPageTest, TheFirstClickOnAListArrowAndOnThePencilOfMyDataCounts)
{
    signIn(MovraTenantUserType::veterinarian, MovraTenantUserType::veterinarian);
    // Not loadedPage(), since this test needs its own window size and a window that is active and
    // exposed before events are sent to it.
    auto page = std::make_unique<TenantSettingsPage>(TenantId(QStringLiteral("t-1")), services());
    page->resize(1280, 720);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    TenantSettingsSettings* section = nullptr;
    ASSERT_TRUE(waitFor([&] {
        section = page->findChild<TenantSettingsSettings*>();
        return section != nullptr && !section->cubit()->state().isLoading;
    }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto shown = [&](const QString& name) -> QWidget* {
        for (QWidget* widget : page->findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    };
    // Qt's moc does not support class templates, so there is no qobject_cast to this type. The
    // cast relies on the object name alone: the colour list holds int values, the language list
    // QString.
    auto* colours = static_cast<MovraSimpleComboBox<int>*>(shown(QStringLiteral("colorSchemeComboBox")));
    ASSERT_TRUE(colours);
    auto* combo = colours->comboBox();
    ASSERT_TRUE(waitFor([&] { return combo->cubit().state().selectedOption.has_value(); }));
    QWindow* window = page->windowHandle();
    const auto centre = [&](QWidget* w) { return w->mapTo(page.get(), w->rect().center()); };
    // Goes to the QWindow and not to the widget, so Qt itself decides what lies under the point
    // and moves the focus. QTest's widget clicks skip that step and would not show a click lost to
    // a focus change. The move by one pixel stays far below the distance that starts a drag.
    const auto click = [&](QWidget* w) {
        const QPoint at = centre(w);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseMove(window, at + QPoint(1, 1));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(1, 1));
        QCoreApplication::processEvents();
    };
    const auto listShown = [&] { return shown(QStringLiteral("comboBoxOverlay")) != nullptr; };

    // The click that brings the window back from the background: the window system delivers the
    // press before it reports the window active again.
    MovraButton* pencil = nullptr;
    for (MovraButton* button : shown(QStringLiteral("veterinarianSidebarItem"))->findChildren<MovraButton*>()) {
        if (button->isVisible() && button->toolTip() == editTooltip()) {
            pencil = button;
        }
    }
    ASSERT_TRUE(pencil);
    // Puts the keyboard into the combo box's field first, so that pressing the pencil takes the
    // focus away from it.
    click(combo->inlineTextField()->editor());
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    QCoreApplication::processEvents();
    const QPoint at = centre(pencil);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // The activation falls between press and release on purpose. If the focus change that comes
    // with it reset the button, isDown() would be false and the release would not count as a
    // click.
    QApplication::setActiveWindow(page.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(pencil->isDown());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // Exactly one request: the interrupted click counts, and it counts once.
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed.front().first, QStringLiteral("editUser"));

    // With the keyboard in the field, a single click on the arrow has to open the list; the focus
    // change it causes must not close the list again at once.
    click(combo->inlineTextField()->editor());
    click(combo->inlineTextField()->secondaryButton());
    ASSERT_TRUE(waitFor(listShown));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !listShown(); }));
    // After Escape the arrow is clicked without a click into the field before it, so the list has
    // to open from that state as well.
    click(combo->inlineTextField()->secondaryButton());
    EXPECT_TRUE(waitFor(listShown));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !listShown(); }));
}

} // namespace
} // namespace movra
