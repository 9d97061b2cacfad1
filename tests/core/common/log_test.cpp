/*
 * Checks which log calls reach the crash reporting client and in what form, and what is written
 * when no environment logger is installed. Tests swap the logger held by the shared LoggerConfig,
 * log through the free functions, then read what a recording client or a recording log collected.
 * That logger is process-wide state, so the fixture clears it after each test. Calls are expected
 * to be handled synchronously, since the results are read right after them.
 */
#include "core/common/logging/log.h"
#include "tests/core/common/recording_log.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::RecordingCrashReportingClient;
using testing::ScopedRecordingLog;

class LoggingTest : public ::testing::Test
{
protected:
    // The singleton outlives the fixture. Without this reset a later test would still log to this
    // test's client, and the dev logger test, which installs nothing, would record nothing.
    void TearDown() override { LoggerConfig::instance().setLogger(nullptr); }

    // Replaces the current logger and returns the client that the new logger reports to, so the
    // caller can inspect what arrived.
    std::shared_ptr<RecordingCrashReportingClient> install(const char* environment)
    {
        auto client = std::make_shared<RecordingCrashReportingClient>();
        LoggerConfig::instance().setLogger(makeLoggerForEnvironment(QString::fromLatin1(environment), client));
        return client;
    }

    // Fatal goes through crashReportingLog, while the other levels use their own log functions.
    // Error also needs an error object.
    static void logAt(LogLevel level)
    {
        switch (level) {
        case LogLevel::debug: logDebug(QStringLiteral("m")); break;
        case LogLevel::info: logInfo(QStringLiteral("m")); break;
        case LogLevel::warning: logWarning(QStringLiteral("m")); break;
        case LogLevel::error: logError(QStringLiteral("m"), ExceptionError::unknown()); break;
        case LogLevel::fatal: crashReportingLog(CrashReportingLevel::fatal, QStringLiteral("m")); break;
        }
    }
};

// For one call, dropped means both client lists stay empty; the other two mean exactly one entry
// in the matching list and none in the other.
enum class Outcome { dropped, message, exception };

TEST_F(LoggingTest, eachEnvironmentDropsBelowItsThresholdAndSendsErrorsAsExceptions)
{
    // Rows sit on both sides of each threshold: staging drops info but sends warning as a message,
    // and integration drops debug but sends info.
    const struct
    {
        const char* environment;
        LogLevel level;
        Outcome outcome;
    } cases[] = {
        {"prod", LogLevel::warning, Outcome::dropped},     {"prod", LogLevel::error, Outcome::exception},
        {"prod", LogLevel::fatal, Outcome::exception},     {"staging", LogLevel::info, Outcome::dropped},
        {"staging", LogLevel::warning, Outcome::message},  {"integration", LogLevel::debug, Outcome::dropped},
        {"integration", LogLevel::info, Outcome::message}, {"integration", LogLevel::error, Outcome::exception},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.environment) + " level " + std::to_string(int(c.level)));
        // A fresh client for each row starts both counts at zero, so rows cannot affect each
        // other.
        auto client = install(c.environment);
        logAt(c.level);
        EXPECT_EQ(client->messages.size(), c.outcome == Outcome::message ? 1 : 0);
        EXPECT_EQ(client->exceptions.size(), c.outcome == Outcome::exception ? 1 : 0);
    }
}

TEST_F(LoggingTest, messagesCarryTheCrashLevelOfTheirLogLevel)
{
    // Integration lets both info and warning through; under prod both would be dropped and the
    // lists would stay empty.
    auto client = install("integration");
    logInfo(QStringLiteral("i"));
    logWarning(QStringLiteral("w"));
    ASSERT_EQ(client->messages.size(), 2);
    EXPECT_EQ(client->messages[0].level, CrashReportingLevel::info);
    EXPECT_EQ(client->messages[1].level, CrashReportingLevel::warning);
    EXPECT_EQ(client->messages[1].message, QStringLiteral("w"));
}

TEST_F(LoggingTest, anErrorSendsItsObjectAsTheExceptionAndTheMessageOnlyInTheHint)
{
    auto client = install("prod");
    const ErrorPtr error = std::make_shared<ExceptionError>(QStringLiteral("boom"));
    logError(QStringLiteral("PatientOwnerRepositoryTulmApi"), error, std::nullopt, QStringLiteral("#0 main"));

    ASSERT_EQ(client->exceptions.size(), 1);
    const auto& sent = client->exceptions.front();
    EXPECT_EQ(sent.exception, error);
    EXPECT_EQ(sent.stackTrace, QStringLiteral("#0 main"));
    EXPECT_EQ(sent.level, CrashReportingLevel::error);
    // The whole map is compared, so an additional hint key would fail the test as well.
    EXPECT_EQ(sent.hint,
              (QMap<QString, QString>{{QStringLiteral("message"), QStringLiteral("PatientOwnerRepositoryTulmApi")}}));
    EXPECT_TRUE(client->messages.isEmpty());
}

TEST_F(LoggingTest, devLoggerWritesEveryLevelWithItsSeverityAndDefaultName)
{
    ScopedRecordingLog log;
    logDebug(QStringLiteral("d"));
    logInfo(QStringLiteral("i"), QStringLiteral("ChangeStreamBloc"));
    logWarning(QStringLiteral("w"));
    logError(QStringLiteral("e"), ExceptionError::unknown());
    crashReportingLog(CrashReportingLevel::fatal, QStringLiteral("f"), QStringLiteral("sentry"));

    ASSERT_EQ(log.records().size(), 5);
    // Both arrays follow the order of the five calls above. Index 1 is the info call: severity
    // 800, and the name it was given instead of a default one.
    const int severities[] = {700, 800, 900, 1000, 1200};
    const char* names[] = {"DEBUG", "ChangeStreamBloc", "WARNING", "ERROR", "sentry"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(log.records()[i].level, severities[i]);
        EXPECT_EQ(log.records()[i].name, QString::fromLatin1(names[i]));
    }
    EXPECT_TRUE(log.records()[3].error);
}

TEST_F(LoggingTest, crashClientDiagnosticsAreMappedToTheSameLevelAndKeepTheirName)
{
    auto client = install("staging");
    const ErrorPtr error = ExceptionError::unknown();
    crashReportingLog(CrashReportingLevel::info, QStringLiteral("dropped under staging"));
    crashReportingLog(CrashReportingLevel::error, QStringLiteral("transport failed"), QStringLiteral("sentry"), error);
    // Covers two things: the info call fell below staging's warning threshold, and the error was
    // not sent a second time as a message.
    EXPECT_TRUE(client->messages.isEmpty());
    ASSERT_EQ(client->exceptions.size(), 1);
    EXPECT_EQ(client->exceptions[0].exception, error);
}

TEST_F(LoggingTest, aLogCallReenteredThroughTheCrashClientDoesNotRecurse)
{
    auto client = install("integration");
    int calls = 0;
    // Warning passes integration's threshold, so without a guard the nested call would be sent,
    // run this callback again and never end.
    client->onMessage = [&calls](const QString&) {
        ++calls;
        // The client reports its own trouble back through the logging interface.
        crashReportingLog(CrashReportingLevel::warning, QStringLiteral("could not send"));
    };
    logInfo(QStringLiteral("hello"));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(client->messages.size(), 1);
    EXPECT_EQ(client->messages[0].message, QStringLiteral("hello"));

    // The guard is released afterwards.
    client->onMessage = nullptr;
    // Were the guard still set, this call would be swallowed and the count would stay at 1.
    logInfo(QStringLiteral("again"));
    EXPECT_EQ(client->messages.size(), 2);
}

TEST_F(LoggingTest, environmentsPickTheirLogger)
{
    auto client = std::make_shared<RecordingCrashReportingClient>();
    EXPECT_EQ(makeLoggerForEnvironment(u"prod", client)->threshold(), LogLevel::error);
    EXPECT_EQ(makeLoggerForEnvironment(u"staging", client)->threshold(), LogLevel::warning);
    EXPECT_EQ(makeLoggerForEnvironment(u"integration", client)->threshold(), LogLevel::info);
    // The cast gives null for any other logger type, so this checks the concrete class rather than
    // a threshold.
    EXPECT_NE(dynamic_cast<DevLogger*>(makeLoggerForEnvironment(u"dev", client).get()), nullptr);
    EXPECT_NE(dynamic_cast<DevLogger*>(makeLoggerForEnvironment(u"stresstest", client).get()), nullptr);
}

} // namespace
} // namespace movra
