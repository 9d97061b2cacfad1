// Practice settings as an administrator uses them: every section and tab, the practice edited,
// a team member invited, the colour scheme and the language changed, signed out and in again.
#include "tests/pelvora/journeys/journey.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QStackedWidget>

namespace movra::journey {
namespace {

class SettingsJourney : public Journey
{
protected:
    // Opens a section of the settings sidebar by its tile and waits for its tabs.
    void openSection(const char* item, const char* tabs)
    {
        QWidget* accordion = nullptr;
        ASSERT_TRUE(waitFor([&] { return (accordion = shown(item)) != nullptr; }, item));
        if (shown(tabs) == nullptr) {
            QWidget* tile = accordion;
            for (QWidget* child : accordion->findChildren<QWidget*>()) {
                if (child->inherits("movra::MovraTileBuilder") && showing(child)) {
                    tile = child;
                    break;
                }
            }
            QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
        }
        ASSERT_TRUE(waitFor([&] { return shown(tabs) != nullptr; }, tabs));
    }

    // Goes through every tab of the shown tab view (a click on the bar, then the arrow key) and
    // photographs each page.
    void visitTabs(const char* tabs, const char* stepPrefix)
    {
        QWidget* view = shown(tabs);
        ASSERT_NE(view, nullptr) << tabs;
        QWidget* bar = nullptr;
        for (QWidget* child : view->findChildren<QWidget*>()) {
            if (child->inherits("movra::MovraTabBar")) {
                bar = child;
            }
        }
        auto* pages = view->findChild<QStackedWidget*>();
        ASSERT_TRUE(bar && pages) << tabs;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, bar->height() / 2));
        ASSERT_TRUE(waitFor([&] { return pages->currentIndex() == 0; }, "the first tab"));
        for (int index = 0; index < pages->count(); ++index) {
            if (index > 0) {
                QTest::keyClick(bar, Qt::Key_Right);
            }
            ASSERT_TRUE(waitFor([&] { return pages->currentIndex() == index; }, "the tab"));
            ASSERT_TRUE(waitFor([&] { return !loadingIn(pages->currentWidget()); }, "the tab's page loaded"));
            shot(
                QStringLiteral("%1-tab-%2").arg(QString::fromLatin1(stepPrefix)).arg(index + 1).toLatin1().constData());
            EXPECT_EQ(errorBox(), nullptr) << stepPrefix << " tab " << index + 1;
        }
        QTest::keyClick(bar, Qt::Key_Right);
        ASSERT_TRUE(waitFor([&] { return pages->currentIndex() == 0; }, "back on the first tab"));
    }

    // Picks the option in the given row of a combo box. The section is built anew once more when
    // the change of the user comes back from the backend; a list that went with it is opened
    // again in the new section.
    void pick(const char* combo, int row)
    {
        bool picked = false;
        for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
            picked = tryPick(combo, row, nullptr, 5000);
        }
        ASSERT_TRUE(picked) << "the option in row " << row << " of " << combo;
    }

    // The row of a seeded language in the list of the language `shown`: the languages stand in
    // the order of their names in the language shown, so a language's row changes with it. (The
    // names come from the test's own catalogue: the application's is not this program's.)
    static int languageRow(const char* id, const char* shown)
    {
        namespace seed = fake::seed;
        L10n::load(QString::fromLatin1(shown));
        const auto name = [](const char* language) {
            return L10n::message(QStringLiteral("reference_data_") + QString::fromLatin1(language).replace(u'-', u'_'));
        };
        QStringList names;
        for (const char* language :
             {seed::kSystemLanguageGerman, seed::kSystemLanguageEnglish, seed::kSystemLanguageFrench,
              seed::kSystemLanguageSpanish, seed::kSystemLanguageDutch}) {
            names.append(name(language));
        }
        names.sort(Qt::CaseInsensitive);
        return static_cast<int>(names.indexOf(name(id)));
    }

    // Everything the window says: the texts, field contents, tooltips and accessible names of
    // what is shown, sorted (a part built anew sits elsewhere among its siblings), one a line.
    std::string wordsOnScreen()
    {
        QStringList words;
        for (QWidget* widget : window().findChildren<QWidget*>()) {
            if (showing(widget)) {
                words << textOf(widget) << widget->toolTip() << widget->accessibleName();
            }
        }
        words.removeAll(QString());
        words.sort();
        return words.join(QLatin1Char('\n')).toStdString();
    }

    bool showsOption(const char* combo, const QStringList& names)
    {
        QLineEdit* editor = editorIn(shown(combo));
        return editor != nullptr && names.contains(editor->text());
    }
};

TEST_F(SettingsJourney, VisitsEveryTabEditsThePracticeInvitesChangesLanguageAndThemeAndSignsInAgain)
{
    begin("settings");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());
    navigate("navigationSettings", "userManagerPage");
    ASSERT_TRUE(waitFor([&] { return shown("tenantSettingsLoaded") != nullptr; }, "the loaded settings"));

    // Every section and its tabs.
    openSection("veterinarianSidebarItem", "tenantSettingsTabs_user");
    visitTabs("tenantSettingsTabs_user", "my-data");
    openSection("tenantSidebarItem", "tenantSettingsTabs_tenant");
    visitTabs("tenantSettingsTabs_tenant", "practice");
    openSection("quarroSidebarItem", "tenantSettingsTabs_software");
    visitTabs("tenantSettingsTabs_software", "software");

    // The practice edited: its new name shows in the sidebar without a reload.
    openSection("tenantSidebarItem", "tenantSettingsTabs_tenant");
    clickAction(texts(&L10nInternal::tooltip_edit_medical_treatment), [&] { return shown("tenantSidebarItem"); });
    QWidget* dialog = waitForDialog(0, "the practice dialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* name = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (name = editorIn(shown("nameLine1", dialog))) != nullptr && !name->text().isEmpty(); },
                "the practice's name"));
    typeInto(name, QStringLiteral("Tierarztpraxis im Stadtpark"), "the practice's name");
    shot("practice-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the practice dialog closes"));
    ASSERT_TRUE(
        waitFor([&] { return showsText(QStringLiteral("Tierarztpraxis im Stadtpark"), shown("tenantSidebarItem")); },
                "the new name in the sidebar"));
    shot("practice-saved");

    // A team member invited: the Team tab shows the new member without a reload.
    clickAction(texts(&L10nInternal::tenant_sidebar_item_invite_team_member),
                [&] { return shown("tenantSidebarItem"); });
    dialog = waitForDialog(0, "the invitation dialog");
    ASSERT_NE(dialog, nullptr);
    QWidget* row = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (row = shown("inviteTeamMemberRow", dialog)) != nullptr; }, "the invitation's row"));
    clickNamed("radio-1", shown("roleField", row));
    clickNamed("radio-1", shown("salutationField", row));
    typeInto(editorIn(shown("firstNameField", row)), QStringLiteral("Lena"), "the first name");
    typeInto(editorIn(shown("lastNameField", row)), QStringLiteral("Brandt"), "the last name");
    typeInto(editorIn(shown("eMailField", row)), QStringLiteral("lena.brandt@stadtpark-vet.example.org"),
             "the address");
    shot("invite-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "the invitation dialog closes"));
    ASSERT_TRUE(waitFor([&] { return shown("teamMemberContent") != nullptr && !loadingIn(shown("teamMemberContent")); },
                        "the team list"));
    EXPECT_FALSE(
        showsText(texts(&L10nInternal::error_common_error_description).constFirst(), shown("teamMemberContent")))
        << "the Team tab shows an error tile instead of the team";
    EXPECT_TRUE(waitFor([&] { return showsText(QStringLiteral("Lena Brandt"), shown("teamMemberContent")); },
                        "the invited member in the team list"));
    shot("invited");

    // The colour scheme dark and back.
    openSection("veterinarianSidebarItem", "tenantSettingsTabs_user");
    ASSERT_TRUE(waitFor([&] { return editorIn(shown("colorSchemeComboBox")) != nullptr; }, "the colour scheme"));
    const QString scheme = editorIn(shown("colorSchemeComboBox"))->text();
    ASSERT_NO_FATAL_FAILURE(pick("colorSchemeComboBox", 1));
    ASSERT_TRUE(waitFor(
        [&] { return showsOption("colorSchemeComboBox", texts(&L10nInternal::settings_page_color_scheme_dark)); },
        "the dark scheme chosen"));
    shot("dark");
    ASSERT_NO_FATAL_FAILURE(pick("colorSchemeComboBox", 2));
    ASSERT_TRUE(waitFor(
        [&] {
            return editorIn(shown("colorSchemeComboBox")) && editorIn(shown("colorSchemeComboBox"))->text() == scheme;
        },
        "the scheme back"));
    shot("scheme-back");

    // Each of the five languages, German last: the whole application speaks it at once, on the
    // same page, which keeps what it has read.
    const QStringList settingsTitles = texts(&L10nInternal::settings_page_sidebar_title);
    const QPointer<QWidget> settingsPage = shown("userManagerPage");
    ASSERT_TRUE(settingsPage);
    namespace seed = fake::seed;
    const char* shownLanguage = "de";
    for (const auto& [id, code] :
         {std::pair{seed::kSystemLanguageEnglish, "en"}, std::pair{seed::kSystemLanguageSpanish, "es"},
          std::pair{seed::kSystemLanguageFrench, "fr"}, std::pair{seed::kSystemLanguageDutch, "nl"},
          std::pair{seed::kSystemLanguageGerman, "de"}}) {
        // The section may still be built anew for the user read back after the last change.
        ASSERT_TRUE(waitFor([&] { return shown("navigationSettings") && editorIn(shown("languageComboBox")); },
                            "the language field"));
        const QString title = shown<QAbstractButton>("navigationSettings")->accessibleName();
        const QString language = editorIn(shown("languageComboBox"))->text();
        const int row = languageRow(id, shownLanguage);
        shownLanguage = code;
        ASSERT_GE(row, 0) << id;
        ASSERT_NO_FATAL_FAILURE(pick("languageComboBox", row));
        // The whole application speaks the new language, and the section is built anew for the
        // re-read user: its field names the new language.
        ASSERT_TRUE(waitFor(
            [&] {
                auto* entry = shown<QAbstractButton>("navigationSettings");
                QLineEdit* field = editorIn(shown("languageComboBox"));
                return entry && entry->accessibleName() != title && settingsTitles.contains(entry->accessibleName()) &&
                       field && !field->text().isEmpty() && field->text() != language &&
                       !loadingIn(shown("userSettingsTab"));
            },
            "the page in the new language"));
        EXPECT_EQ(shown("userManagerPage"), settingsPage.data()) << "the page is kept";
        shot(QStringLiteral("language-%1").arg(QString::fromLatin1(code)).toLatin1().constData());
    }
    // It says what a page built in the language says.
    ASSERT_TRUE(waitFor([&] { return editorIn(shown("languageComboBox")) && !loadingIn(shown("userSettingsTab")); },
                        "the settings in German"));
    const std::string inPlace = wordsOnScreen();
    navigate("navigationPatients", "patientManagerPage");
    navigate("navigationSettings", "userManagerPage");
    // Built anew, it reads the user and its avatar again before it says all of it.
    EXPECT_TRUE(waitFor([&] { return wordsOnScreen() == inPlace; }, "the settings built anew saying the same"));
    EXPECT_EQ(inPlace, wordsOnScreen());

    // Signed out and in again.
    clickAction(texts(&L10nInternal::settings_page_logout), [&] { return shown("veterinarianSidebarItem"); });
    ASSERT_TRUE(waitFor([&] { return shown("signInPage") != nullptr; }, "the sign-in page"));
    shot("signed-out");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());
    navigate("navigationSettings", "userManagerPage");
    ASSERT_TRUE(
        waitFor([&] { return showsText(QStringLiteral("Tierarztpraxis im Stadtpark"), shown("tenantSidebarItem")); },
                "the edited practice after signing in again"));
    finish();
}

} // namespace
} // namespace movra::journey
