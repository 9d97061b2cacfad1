/*
 * Checks how over-the-air translation updates are set up and run, with a recording client in place
 * of a real service. KivoLocalization::init validates the settings and configures the client;
 * updateTranslations then returns a coroutine task whose result says whether the update succeeded,
 * with failures also passed to a callback. Tests drive the task through the Qt event loop, either
 * with QCoro::waitFor or by processing events by hand.
 */
#include "kivo_localization/kivo_localization.h"
#include "kivo_localization/l10n.h"
#include "kivo_localization/testing/recording_ota_translation_client.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace movra {
namespace {

// Made-up values of the right shape; real ones come from the build's configuration.
OtaTranslationSettings validSettings()
{
    // The distribution id has 32 lower-case hexadecimal digits and the access token 40. The
    // differing lengths are what lets init notice swapped values.
    return {QStringLiteral("0123456789abcdef0123456789abcdef"),
            QStringLiteral("0123456789abcdef0123456789abcdef01234567")};
}

TEST(KivoLocalizationTest, InitConfiguresTheClientInOrder)
{
    RecordingOtaTranslationClient client;
    ASSERT_TRUE(KivoLocalization::init(client, validSettings()));
    EXPECT_EQ(client.calls(), QStringList({QStringLiteral("initialise"), QStringLiteral("setPreRelease"),
                                           QStringLiteral("setApplicationVersion"), QStringLiteral("setMetadata")}));
    EXPECT_EQ(client.accessToken(), validSettings().accessToken);
    EXPECT_EQ(client.distributionId(), validSettings().distributionId);
    EXPECT_EQ(client.preRelease(), false);
    EXPECT_EQ(client.applicationVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(client.metadata(),
              (QMap<QString, QStringList>{{QStringLiteral("ota_enabled"), {QStringLiteral("true")}}}));
    EXPECT_EQ(client.updateCount(), 0); // init makes no request
}

TEST(KivoLocalizationTest, MalformedSettingsLeaveTheClientUnconfigured)
{
    const OtaTranslationSettings valid = validSettings();
    // Covers both values missing, one missing, upper-case digits, a token one digit short, swapped
    // values, and an id of the right length whose last character is not hexadecimal.
    const OtaTranslationSettings cases[] = {
        {},
        {valid.distributionId, QString()},
        {valid.distributionId.toUpper(), valid.accessToken},
        {valid.distributionId, valid.accessToken.left(39)},
        {valid.accessToken, valid.distributionId}, // swapped
        {valid.distributionId.left(31) + u'g', valid.accessToken},
    };
    for (const OtaTranslationSettings& settings : cases) {
        // A new client for each case, so that a call recorded for one setting cannot show up under
        // the next.
        RecordingOtaTranslationClient client;
        EXPECT_FALSE(KivoLocalization::init(client, settings));
        EXPECT_TRUE(client.calls().isEmpty());
    }
}

TEST(KivoLocalizationTest, UpdateStartsInALaterTurnAndReportsSuccess)
{
    RecordingOtaTranslationClient client;
    KivoLocalization::init(client, validSettings());
    int errors = 0;
    // The callback refers to the local counter, which therefore has to outlive the task.
    QCoro::Task<bool> task = KivoLocalization::updateTranslations(client, [&](const QString&) { ++errors; });
    EXPECT_EQ(client.updateCount(), 0); // returned before the client's update started
    // Runs an event loop until the task is done, which gives the postponed update its turn.
    EXPECT_TRUE(QCoro::waitFor(task));
    EXPECT_EQ(client.updateCount(), 1);
    EXPECT_EQ(errors, 0);
}

TEST(KivoLocalizationTest, FailedUpdateCallsOnErrorOnceAndChangesNoText)
{
    L10n::load(u"de");
    // Taken before the failing update as the text to compare with afterwards.
    const QString before = L10n::message(u"error_StandardNotFound");
    RecordingOtaTranslationClient client;
    KivoLocalization::init(client, validSettings());
    client.setUpdateError(QStringLiteral("service unreachable"));
    QStringList errors;
    EXPECT_FALSE(
        QCoro::waitFor(KivoLocalization::updateTranslations(client, [&](const QString& error) { errors << error; })));
    EXPECT_EQ(errors, QStringList{QStringLiteral("service unreachable")});
    EXPECT_EQ(L10n::message(u"error_StandardNotFound"), before);

    // A caller that does not wait still gets its error reported once the loop runs.
    errors.clear();
    {
        auto ignored = KivoLocalization::updateTranslations(client, [&](const QString& error) { errors << error; });
    }
    // Needs the event loop because nobody waits for the task. The limit of ten turns makes a lost
    // error fail the check below instead of hanging the test.
    for (int i = 0; i < 10 && errors.isEmpty(); ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(errors.size(), 1);
}

TEST(KivoLocalizationTest, UnavailableClientFails)
{
    UnavailableOtaTranslationClient client;
    // The wording of the error is left open; the test only asks that the caller gets some text.
    QString error;
    EXPECT_FALSE(QCoro::waitFor(KivoLocalization::updateTranslations(client, [&](const QString& e) { error = e; })));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace movra
