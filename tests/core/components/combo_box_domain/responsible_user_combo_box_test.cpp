/*
 * Checks the combo box for picking a responsible user: its labels and search, the layout of a
 * chosen user, and the validator for a required choice. The widget tests show real windows, send
 * key presses to the field and call `settle` so that queued work is done before they look. Search
 * waits on a manual delay that moves only when the test advances it, so no real time has to pass.
 * The validator test needs no widget and changes the user its callback returns.
 */
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"
#include "tests/core/bloc/base/manual_async_delay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace std::chrono_literals;

// Title and names are the parts that show up in the label; an empty title stands for a user
// without one.
HumanUserPtr user(const char* id, const char* title, const char* first, const char* last)
{
    HumanUserData data;
    data.title = QString::fromLatin1(title);
    data.firstName = QString::fromLatin1(first);
    data.lastName = QString::fromLatin1(last);
    return std::make_shared<MovraUserHuman>(UniqueId(QStringLiteral("b2c")), UserId(QString::fromLatin1(id)),
                                            QStringLiteral("x@y.z"), data, LegalData{});
}

// Several passes, so that work queued while earlier events are handled gets further chances to
// run.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST(ResponsibleUserComboBox, ListsDisplayNamesFindsByPartOfTheNameAndReportsTheUser)
{
    L10n::load(u"en");
    const auto withTitle = user("u1", "Dr.", "Eva", "Weber");
    const auto plain = user("u2", "", "Tom", "Berg");
    auto delay = std::make_shared<testing::ManualAsyncDelay>();
    QList<HumanUserPtr> reported;
    ResponsibleUserComboBoxParams params;
    params.label = QStringLiteral("Veterinarian");
    params.users = {withTitle, plain};
    params.onChanged = [&](const HumanUserPtr& u) { reported.append(u); };
    params.searchDelay = delay;

    QWidget window;
    window.resize(1400, 900);
    auto* box = new ResponsibleUserComboBox(params, &window);
    window.show();
    // Qt gives keyboard focus only to widgets in the active window, and the field needs it before
    // the keys are sent.
    QApplication::setActiveWindow(&window);
    settle();
    auto* combo = box->simpleComboBox()->comboBox();
    const auto& groups = combo->cubit().state().optionParents;
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0].options.size(), 2);
    EXPECT_EQ(groups[0].options[0].label, QStringLiteral("Dr. Eva Weber"));
    EXPECT_EQ(groups[0].options[1].label, QStringLiteral("Tom Berg")) << "no leading blank without a title";
    EXPECT_EQ(combo->inlineTextField()->lineEdit()->text(), QString()) << "no selected user: empty field";
    // Passes when there is no details widget or when it exists but is hidden. The window is shown
    // first, since a widget in a hidden window would count as not visible anyway.
    EXPECT_FALSE(box->findChild<QWidget*>(QStringLiteral("personDetails"), Qt::FindChildrenRecursively) &&
                 box->findChild<QWidget*>(QStringLiteral("personDetails"))->isVisible());

    combo->inlineTextField()->editor()->setFocus();
    // Upper case on purpose: "WEB" has to find "Weber", so the match ignores case and accepts a
    // part of the last name.
    QTest::keyClicks(combo->inlineTextField()->editor(), QStringLiteral("WEB"));
    settle();
    // The search waits on the manual delay, so the list is not filtered until this moves the time
    // on. The settle before it lets the typing start the wait, the one after it lets the result
    // arrive.
    delay->advance(300ms);
    settle();
    ASSERT_EQ(combo->cubit().state().optionParents.size(), 1);
    ASSERT_EQ(combo->cubit().state().optionParents[0].options.size(), 1);
    EXPECT_EQ(combo->cubit().state().optionParents[0].options[0].value.user, withTitle);

    // The field keeps the focus while the list shows: the keys go to it.
    QTest::keyClick(combo->inlineTextField()->editor(), Qt::Key_Down);
    settle();
    // Down moves to the only option left by the search and Return chooses it, which must give a
    // single report.
    QTest::keyClick(combo->inlineTextField()->editor(), Qt::Key_Return);
    settle();
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], withTitle);
    // Lets waits still held by the delay run out while the window and the captured lists exist.
    delay->advance(1s);
    settle();
}

// The chosen user in a narrow field: name and role on one line each, the field as high as in a
// wide one, the cut name whole in its tooltip.
TEST(ResponsibleUserComboBox, AChosenUserWithALongNameKeepsTheFieldHeight)
{
    L10n::load(u"de");
    const auto longName = user("u1", "Dr.", "Maximiliane", "Schwarzenberger-Hohenlohe");
    // Height for each field width, filled by the loop and compared after it.
    QMap<int, int> heights;
    // 1400 leaves room for the long name and 220 does not, so the second pass forces the name to
    // be cut.
    for (int width : {1400, 220}) {
        ResponsibleUserComboBoxParams params;
        params.label = QStringLiteral("Verantwortlich");
        params.users = {longName};
        params.selectedUser = longName;
        QWidget window;
        auto* box = new ResponsibleUserComboBox(params, &window);
        box->setFixedWidth(width);
        window.show();
        settle();
        auto* details = box->findChild<QWidget*>(QStringLiteral("personDetails"));
        ASSERT_NE(details, nullptr);
        const auto texts = details->findChildren<MovraTextWithTrailing*>();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0]->lineCount(), 1) << width;
        for (auto* role : details->findChildren<MovraText*>()) {
            EXPECT_EQ(role->lineCount(), 1) << width;
        }
        // Only the 220 pass is below this limit; the tooltip is checked there because the cut text
        // no longer shows the whole last name.
        if (width < 400) {
            EXPECT_TRUE(texts[0]->toolTip().contains(QStringLiteral("Schwarzenberger-Hohenlohe")));
        }
        heights[width] = box->sizeHint().height();
    }
    EXPECT_EQ(heights[220], heights[1400]);
}

TEST(ResponsibleUserValidator, FailsWithoutARealUser)
{
    L10n::load(u"en");
    HumanUserPtr current;
    // The user is fetched through the callback at each check. The QVariant passed in is the same
    // empty one all three times, so the changing result comes from `current` alone.
    ResponsibleUserValidator validator([&] { return current; });
    EXPECT_FALSE(validator.isValid(QVariant()));
    // Not a null pointer but a user object without real data, so a plain null check would accept
    // it.
    current = std::make_shared<MovraUserHuman>(MovraUserHuman::create());
    EXPECT_FALSE(validator.isValid(QVariant())) << "the blank placeholder is no real user";
    current = user("u1", "", "Eva", "Weber");
    EXPECT_TRUE(validator.isValid(QVariant()));
    // The message can be read after a successful check too; it does not depend on the last result.
    EXPECT_EQ(validator.message(), QStringLiteral("Required"));
}

} // namespace
} // namespace movra
