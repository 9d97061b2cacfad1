// The paths of the running application that once aborted it, walked with real clicks against the
// seeded backend, with Qt's warnings about object ownership turned into failures: a customer's
// details opened from the customers list, and the arrow of the settings' language list.
#include "tests/pelvora/app_under_test.h"


#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace movra::app_test;

// A visible widget of the given name, the last one built.
QWidget* visible(QWidget& root, const char* name)
{
    QWidget* found = nullptr;
    for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
        if (widget->isVisible()) {
            found = widget;
        }
    }
    return found;
}

// The first widget of the given name whose button takes a click at `x` on screen: a click goes to
// whatever the window shows at that point, and a list builds rows beyond its view and shows a row
// before its layout has given it a height.
QAbstractButton* clickableIn(QWidget& root, const char* name, int x)
{
    for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
        auto* button = widget->isVisible() ? widget->findChild<QAbstractButton*>() : nullptr;
        if (button != nullptr && button->isVisible() &&
            button->visibleRegion().contains(QPoint(x, button->height() / 2))) {
            return button;
        }
    }
    return nullptr;
}

class ApplicationCrashPaths : public AppUnderTest
{
protected:
    QWidget& window() { return host.window; }

    void navigate(const char* entry)
    {
        auto* target = find<QAbstractButton>(window(), entry);
        ASSERT_TRUE(target) << entry;
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // The arrow of the settings' language list, once the list is shown.
    QAbstractButton* languageArrow()
    {
        QAbstractButton* arrow = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                arrow = nullptr;
                QWidget* box = visible(window(), "languageComboBox");
                if (box == nullptr) {
                    return false;
                }
                // Its tooltip in each of the five languages.
                const QStringList tooltips{QStringLiteral("Liste anzeigen"), QStringLiteral("Show list"),
                                           QStringLiteral("Mostrar lista"), QStringLiteral("Afficher la liste"),
                                           QStringLiteral("Lijst weergeven")};
                for (auto* candidate : box->findChildren<QAbstractButton*>()) {
                    if (candidate->isVisible() && candidate->isEnabled() &&
                        tooltips.contains(candidate->accessibleName())) {
                        arrow = candidate;
                    }
                }
                return arrow != nullptr;
            },
            20000);
        return arrow;
    }
};

TEST_F(ApplicationCrashPaths, ACustomersNameAndAnimalOpenTheDetailsAgainAndAgain)
{
    signInToFirstPractice();
    if (HasFatalFailure()) {
        return;
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        navigate("navigationCustomers");
        // The name: the bar's own button, as a click on the name reaches it.
        QAbstractButton* name = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (name = clickableIn(window(), "customerDetails", 40)) != nullptr; }, 20000))
            << "no customer entry";
        QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(40, name->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window(), "customerDetailsLoaded") != nullptr; }, 20000));
        ASSERT_FALSE(find(window(), "customersPage") != nullptr && visible(window(), "customersPage"));

        // Back to the list, then an animal of the entry.
        navigate("navigationCustomers");
        QAbstractButton* animal = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (animal = clickableIn(window(), "animalItemLoaded", 40)) != nullptr; }, 20000))
            << "no animal entry";
        QTest::mouseClick(animal, Qt::LeftButton, {}, QPoint(40, animal->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window(), "customerDetailsLoaded") != nullptr; }, 20000));
        // The pages left behind are deleted before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ApplicationCrashPaths, TheArrowOfTheLanguageListTakesRepeatedClicksAfterSignIn)
{
    signInToFirstPractice();
    if (HasFatalFailure()) {
        return;
    }
    navigate("navigationSettings");
    // Each click moves the focus into the list, which swaps the field's buttons: the button under
    // the click among them.
    for (int click = 0; click < 4; ++click) {
        SCOPED_TRACE(click);
        QAbstractButton* arrow = languageArrow();
        ASSERT_TRUE(arrow) << "no language list";
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(languageArrow());
}

// The seeded practice has a technical account among its users: the team shows its people, and no
// card fails on the account.
TEST_F(ApplicationCrashPaths, TheTeamShowsThePracticesPeopleWithoutAnErrorCard)
{
    signInToFirstPractice();
    if (HasFatalFailure()) {
        return;
    }
    navigate("navigationSettings");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window(), "tenantSidebarItem") != nullptr; }, 20000));
    QWidget* section = visible(window(), "tenantSidebarItem");
    QWidget* tile = section;
    for (QWidget* child : section->findChildren<QWidget*>()) {
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("movra::MovraTileBuilder")) {
            tile = child;
            break;
        }
    }
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    // The team is the section's first tab; each card settles on its member or its failure.
    const auto settled = [](QWidget* card) {
        for (QWidget* child : card->findChildren<QWidget*>()) {
            if (QLatin1String(child->metaObject()->className()) == QLatin1String("movra::MovraInfoCard")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* team = visible(window(), "teamTab");
            if (team == nullptr) {
                return false;
            }
            const auto cards = team->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^teamMember_")));
            return !cards.isEmpty() && std::all_of(cards.begin(), cards.end(), settled);
        },
        20000));
    QWidget* team = visible(window(), "teamTab");
    ASSERT_TRUE(team);
    EXPECT_EQ(visible(*team, "teamMemberErrorCard"), nullptr);
    EXPECT_EQ(visible(*team, "teamMemberFailure"), nullptr);
    EXPECT_GE(team->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^teamMember_"))).size(), 2);
    saveStage(window(), "crash_paths_team");
}

} // namespace
