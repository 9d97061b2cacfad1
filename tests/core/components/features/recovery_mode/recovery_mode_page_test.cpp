#include "core/components/features/recovery_mode/recovery_mode_page.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 15), QTime(8, 20), Qt::UTC); }
};

class NoRunner final : public ScriptRunner
{
public:
    QCoro::Task<ScriptRunResult> run(ScriptCommand) override { co_return ScriptRunResult{}; }
};

class RecoveryModePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        page.reset(createRecoveryModeScaffold(std::make_shared<ResourceAssetBundle>(), gate,
                                              std::make_shared<NoRunner>(), [this] { ++leaves; }));
        page->resize(1600, 1000);
        page->show();
    }

    void type(const QString& text)
    {
        auto* edit = page->codeField()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::shared_ptr<RecoveryAccessGate> gate = std::make_shared<RecoveryAccessGate>(
        QByteArrayLiteral("test-key"), std::make_shared<FixedClock>(), std::make_shared<RecoveryAttemptLedger>());
    std::unique_ptr<RecoveryModePage> page;
    int leaves = 0;
};

TEST_F(RecoveryModePageTest, TheCodeUnlocksTheScripts)
{
    ASSERT_NE(page->codeField(), nullptr);
    page->activatePrimary();
    EXPECT_EQ(page->codeField()->displayedMessage(), QStringLiteral("Required"));

    type(QStringLiteral("12345678"));
    page->activatePrimary();
    ASSERT_NE(page->codeField(), nullptr) << "a wrong code keeps the verification page";
    EXPECT_EQ(page->codeField()->displayedMessage(),
              QStringLiteral("Please enter the verification code you have just received from your Movra partner."));
    EXPECT_EQ(gate->failedAttempts(), 1);

    type(QString::number(63823009));
    page->activatePrimary();
    EXPECT_EQ(page->codeField(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->findChildren<ScriptListTile*>().size(), 3);

    page->activatePrimary(); // "Close"
    EXPECT_EQ(leaves, 1);
}

// Leaving the field checks only the form of the code: a wrong code and the right one look the
// same, nothing is counted, and the field cannot be used to try codes. Only "Activate" compares,
// counts and answers.
TEST_F(RecoveryModePageTest, LeavingTheFieldComparesNoCodeAndCountsNothing)
{
    auto* other = new QLineEdit(page.get());
    other->setObjectName(QStringLiteral("elsewhere"));
    other->show();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* edit = page->codeField()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const auto leaveWith = [&](const QString& code) -> std::optional<QString> {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, code);
        other->setFocus(Qt::TabFocusReason);
        int validations = 0;
        const auto counting = QObject::connect(page->codeField(), &MovraFormField::validated, [&] { ++validations; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return validations > 0; }, 5000)) << "the field was not validated";
        QObject::disconnect(counting);
        return page->codeField()->displayedMessage();
    };
    const QString wrong =
        QStringLiteral("Please enter the verification code you have just received from your Movra partner.");
    // Seven wrong codes and the right one: every code of the right form is answered alike.
    for (const QString& code : {QStringLiteral("12345678"), QStringLiteral("1"), QStringLiteral("99999999"),
                                QStringLiteral("63823008"), QStringLiteral("63823010"), QStringLiteral("00000000"),
                                QStringLiteral("55928891"), QString::number(63823009)}) {
        EXPECT_EQ(leaveWith(code), std::nullopt) << code.toStdString();
    }
    EXPECT_EQ(gate->failedAttempts(), 0) << "leaving the field is no attempt";
    // What is not of a code's form says so.
    EXPECT_EQ(leaveWith(QStringLiteral("123456789")), wrong);
    EXPECT_EQ(leaveWith(QStringLiteral("abc")), wrong);

    // A real attempt with a wrong code counts and answers, and the field repeats that answer for
    // that code until it changes.
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12345678"));
    page->activatePrimary();
    EXPECT_EQ(gate->failedAttempts(), 1);
    EXPECT_EQ(page->codeField()->displayedMessage(), wrong);
    EXPECT_EQ(leaveWith(QStringLiteral("12345677")), std::nullopt) << "a new code is not judged before it is tried";
    EXPECT_EQ(gate->failedAttempts(), 1);
    // A code of the wrong form is no attempt either.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12x"));
    page->activatePrimary();
    EXPECT_EQ(gate->failedAttempts(), 1);
    EXPECT_EQ(page->codeField()->displayedMessage(), wrong);
}

} // namespace
} // namespace movra
