#include "core/components/features/recovery_mode/recovery_mode_page.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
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

    std::shared_ptr<RecoveryAccessGate> gate =
        std::make_shared<RecoveryAccessGate>(QByteArrayLiteral("test-key"), std::make_shared<FixedClock>(),
                                             std::make_shared<RecoveryAttemptLedger>());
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

} // namespace
} // namespace movra
