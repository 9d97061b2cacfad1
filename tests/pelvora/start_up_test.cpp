// What a start says about the services it runs without.
#include "core/common/logging/log.h"
#include "kivo_localization/testing/recording_ota_translation_client.h"
#include "pelvora/app/after_queued_events.h"
#include "pelvora/app_entry/start_up.h"
#include "tests/support/qt_wait.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <vector>

namespace movra {
namespace {

// Checks what a start logs about optional services and in which order its backend work runs. The
// fixture swaps in a logger that copies every record into one list, which the tests count by level
// after calling the setup function with a config and a recording translation client. The logger is
// shared by the whole program, so it is put in before each test and taken out after it. The
// ordering test stands apart and needs only a running event loop.
class OptionalServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callback holds this fixture's address, so TearDown must take the logger out before
        // the fixture is destroyed.
        LoggerConfig::instance().setLogger(
            std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) { logged.push_back(record); }));
    }
    void TearDown() override { LoggerConfig::instance().setLogger(nullptr); }

    int countAt(LogLevel level) const
    {
        // Records carry a severity rather than a LogLevel, so the level is converted before
        // comparing.
        int n = 0;
        for (const DeveloperLogRecord& record : logged) {
            n += record.level == severity(level) ? 1 : 0;
        }
        return n;
    }

    std::vector<DeveloperLogRecord> logged;
    RecordingOtaTranslationClient client;
};

TEST_F(OptionalServices, WithoutTokenOrCrashAddressAStartSaysSoAtInfoLevelOnly)
{
    AppConfig config;
    EXPECT_FALSE(setUpOptionalServices(config, client));
    EXPECT_TRUE(client.calls().isEmpty()) << "an unconfigured client is never asked for anything";
    EXPECT_EQ(countAt(LogLevel::info), 2);
    // The total equals the info count, so no record of another level can have slipped in.
    EXPECT_EQ(logged.size(), 2u) << "no warning, no error";
}

TEST_F(OptionalServices, AWellFormedTokenConfiguresTheTranslationClient)
{
    AppConfig config;
    config.crashReportingAddress = QStringLiteral("https://crash.example.org/1");
    config.translation.accessToken = QString(40, QLatin1Char('a'));
    config.translation.distributionId = QString(32, QLatin1Char('b'));
    EXPECT_TRUE(setUpOptionalServices(config, client));
    EXPECT_EQ(client.calls().first(), QStringLiteral("initialise"));
    EXPECT_EQ(countAt(LogLevel::info), 1) << "only crash reporting is off";
    EXPECT_EQ(logged.size(), 1u);

    // A token that cannot be used is worth a warning, without the token in it.
    logged.clear();
    RecordingOtaTranslationClient other;
    // The access token stays well formed; the distribution id alone makes the setup return false.
    config.translation.distributionId = QStringLiteral("not-an-identifier");
    EXPECT_FALSE(setUpOptionalServices(config, other));
    ASSERT_EQ(countAt(LogLevel::warning), 1);
    for (const DeveloperLogRecord& record : logged) {
        EXPECT_FALSE(record.message.contains(config.translation.accessToken));
    }
}

// The host queues the first frame once the application is built; what the building code starts
// for the backend runs after it, and not at all once its owner is gone.
TEST(StartUpOrder, BackendWorkRunsAfterTheFrameQueuedBehindTheBuild)
{
    QObject root;
    QStringList order;
    runAfterQueuedEvents(&root, [&order] { order << QStringLiteral("settings"); });
    runAfterQueuedEvents(&root, [&order] { order << QStringLiteral("loading"); });
    // Queued last yet expected first, so a plain first-in, first-out post of the two earlier calls
    // would fail here.
    QTimer::singleShot(0, &root, [&order] { order << QStringLiteral("frame"); });
    QTRY_COMPARE(order.size(), 3);
    EXPECT_EQ(order, (QStringList{QStringLiteral("frame"), QStringLiteral("settings"), QStringLiteral("loading")}));

    auto gone = std::make_unique<QObject>();
    bool ran = false;
    runAfterQueuedEvents(gone.get(), [&ran] { ran = true; });
    gone.reset();
    bool later = false;
    // Queued after the orphaned call on a living owner: once this one has run, the other has had
    // its turn, and a false flag means it was dropped.
    runAfterQueuedEvents(&root, [&later] { later = true; });
    QTRY_VERIFY(later);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace movra
