// The signed-in user's own data as she keeps it: her name corrected from the settings, which the
// settings, the application bar's avatar and the practice's team show at once; then the help
// pages, which open in the desktop's browser.
#include "tests/pelvora/journeys/journey.h"

#include <QStackedWidget>

namespace movra::journey {
namespace {

class ProfileJourney : public Journey
{
protected:
    // Opens a section of the settings sidebar by its tile and waits for its tabs.
    void openSection(const char* item, const char* tabs)
    {
        QWidget* accordion = nullptr;
        ASSERT_TRUE(waitFor([&] { return (accordion = shown(item)) != nullptr; }, item));
        if (shown(tabs) == nullptr) {
            clickTile(accordion, item);
        }
        ASSERT_TRUE(waitFor([&] { return shown(tabs) != nullptr; }, tabs));
    }

    // The initials of the signed-in user's avatar in the application bar.
    QString avatarInitials()
    {
        QWidget* avatar = shown("userAvatarCircle");
        const QList<QWidget*> texts = avatar != nullptr ? showingText(QString(), avatar) : QList<QWidget*>{};
        for (QWidget* text : texts) {
            if (!textOf(text).isEmpty()) {
                return textOf(text);
            }
        }
        return {};
    }
};

TEST_F(ProfileJourney, CorrectsTheUsersOwnNameWhichEveryPlaceShowsAtOnceAndOpensTheHelpPages)
{
    begin("profile");
    signInToFirstPractice();
    ASSERT_FALSE(HasFatalFailure());
    DesktopUrls desktop;
    ASSERT_TRUE(waitFor([&] { return avatarInitials() == QStringLiteral("AV"); }, "Anna Vogel's initials"));

    // Her own data in the settings.
    navigate("navigationSettings", "userManagerPage");
    ASSERT_TRUE(waitFor([&] { return shown("tenantSettingsLoaded") != nullptr; }, "the loaded settings"));
    openSection("veterinarianSidebarItem", "tenantSettingsTabs_user");
    ASSERT_TRUE(waitFor([&] { return showsText(QStringLiteral("Anna Vogel"), shown("veterinarianSidebarItem")); },
                        "her name in the settings"));
    shot("my-data");
    clickAction(texts(&L10nInternal::tooltip_edit_medical_treatment), [&] { return shown("veterinarianSidebarItem"); });
    QWidget* dialog = waitForDialog(0, "her data's dialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor(
        [&] {
            QLineEdit* first = editorIn(shown("firstNameField", dialog));
            return first != nullptr && first->text() == QStringLiteral("Anna") && first->isEnabled();
        },
        "her first name in the dialog"));
    // Her address is her sign-in: shown, not editable.
    QLineEdit* address = editorIn(shown("eMailField", dialog));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), QStringLiteral("anna.vogel@stadtpark-vet.example.org"));
    EXPECT_FALSE(address->isEnabled() && !address->isReadOnly());
    shot("my-data-dialog-open");
    typeInto(shown("firstNameField", dialog), QStringLiteral("Annika"), "her first name");
    typeInto(shown("lastNameField", dialog), QStringLiteral("Berger"), "her last name");
    shot("my-data-dialog");
    clickNamed("primaryButton", dialog);
    ASSERT_TRUE(waitForDialogsClosed(0, "her data's dialog closes"));
    EXPECT_EQ(errorBox(), nullptr);

    // The settings and the application bar follow at once.
    EXPECT_TRUE(waitFor([&] { return showsText(QStringLiteral("Annika Berger"), shown("veterinarianSidebarItem")); },
                        "her new name in the settings"));
    EXPECT_TRUE(waitFor([&] { return avatarInitials() == QStringLiteral("AB"); }, "her new initials in the bar"));
    shot("my-data-saved");

    // So does the practice's team.
    openSection("tenantSidebarItem", "tenantSettingsTabs_tenant");
    {
        QWidget* view = shown("tenantSettingsTabs_tenant");
        ASSERT_NE(view, nullptr);
        QWidget* bar = nullptr;
        for (QWidget* child : view->findChildren<QWidget*>()) {
            if (child->inherits("movra::MovraTabBar")) {
                bar = child;
            }
        }
        auto* pages = view->findChild<QStackedWidget*>();
        ASSERT_TRUE(bar && pages);
        click(bar, "the practice's tabs");
        // The team's tab is the one whose page holds the team, loaded or not.
        const auto onTeamTab = [&] {
            return pages->currentWidget() != nullptr &&
                   pages->currentWidget()->findChild<QWidget*>(QStringLiteral("teamMemberContent")) != nullptr;
        };
        for (int tries = 0; tries < pages->count() && !onTeamTab(); ++tries) {
            const int next = (pages->currentIndex() + 1) % pages->count();
            QTest::keyClick(bar, Qt::Key_Right);
            ASSERT_TRUE(waitFor([&] { return pages->currentIndex() == next; }, "the next tab"));
        }
        ASSERT_TRUE(onTeamTab());
    }
    ASSERT_TRUE(waitFor([&] { return shown("teamMemberContent") != nullptr && !loadingIn(shown("teamMemberContent")); },
                        "the team"));
    EXPECT_TRUE(waitFor([&] { return showsText(QStringLiteral("Annika Berger"), shown("teamMemberContent")); },
                        "her new name in the team"));
    EXPECT_FALSE(showsText(QStringLiteral("Anna Vogel"), shown("teamMemberContent")));
    shot("team");

    // The help pages open in the desktop's browser, in her language.
    clickNamed("navigationHelp");
    ASSERT_TRUE(waitFor([&] { return !desktop.opened().isEmpty(); }, "the help pages handed to the browser"));
    EXPECT_EQ(desktop.opened().size(), 1);
    const QString speaking = language();
    ASSERT_FALSE(speaking.isEmpty());
    EXPECT_EQ(desktop.opened().constFirst(),
              QUrl(lookupL10nInternal(L10nLocale::parse(speaking))->quarro_knowledge_database_link()));
    // The application stays where it was.
    EXPECT_NE(shown("userManagerPage"), nullptr);
    finish();
}

} // namespace
} // namespace movra::journey
