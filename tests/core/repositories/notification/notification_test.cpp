/*
 * Checks the notification repository against the fake backend, through the results it returns as
 * well as the requests the backend recorded. Each repository call is run to its end with
 * QCoro::waitFor, after which the last recorded call of a method shows what went over the wire.
 * The settings are read, updated and read again, and device tokens are registered and
 * deregistered, with a refusal seen both in the result and in the error count.
 */
#include "core/repositories/notification/data/notification_repository_tulm_api.h"
#include "tests/core/repositories/reference_data/repository_test_support.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

class NotificationRepositoryTest : public testing::SeededBackendTest
{
protected:
    NotificationRepositoryTulmApi repository{std::make_shared<NotificationDataSourceTulmApi>(config())};
};

TEST_F(NotificationRepositoryTest, UpdateReturnsWhatTheBackendStored)
{
    const auto before = QCoro::waitFor(repository.readNotificationSettings());
    ASSERT_TRUE(before.isSuccess());
    // The two seeded switches differ, and the update below flips both, so a mapping that swapped
    // them would fail here.
    EXPECT_EQ(before.data(), (NotificationSettings{true, false}));
    const auto stored = QCoro::waitFor(repository.updateNotificationSettings({false, true}));
    ASSERT_TRUE(stored.isSuccess());
    EXPECT_EQ(stored.data(), (NotificationSettings{false, true}));
    // Reading once more shows that the backend kept the change and did not merely echo it.
    EXPECT_EQ(QCoro::waitFor(repository.readNotificationSettings()).data(), (NotificationSettings{false, true}));

    // An answer without settings means both switches off, whatever was sent.
    backend->script("/NotificationService/UpdateNotificationSettings",
                    fake::FakeReply::of(UpdateNotificationSettingsResponse()));
    const auto answered = QCoro::waitFor(repository.updateNotificationSettings({true, true}));
    backend->script("/NotificationService/UpdateNotificationSettings", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(answered.isSuccess());
    EXPECT_EQ(answered.data(), (NotificationSettings{false, false}));
    // The request had both switches on, so the off/off result above can only have come from the
    // answer.
    const auto sent = backend->calls("/NotificationService/UpdateNotificationSettings")
                          .back()
                          .requestAs<UpdateNotificationSettingsRequest>();
    EXPECT_TRUE(sent.settings().isemailnotificationactive());
    EXPECT_TRUE(sent.settings().ispushnotificationactive());
}

TEST_F(NotificationRepositoryTest, DeviceTokensAreSentUnchanged)
{
    ASSERT_TRUE(QCoro::waitFor(repository.registerDevice(DeviceToken(QStringLiteral("fcm:abc/1")))).isSuccess());
    EXPECT_EQ(backend->calls("/NotificationService/RegisterDevice")
                  .back()
                  .requestAs<RegisterDeviceRequest>()
                  .device()
                  .device_token(),
              "fcm:abc/1");
    ASSERT_TRUE(QCoro::waitFor(repository.deregisterDevice(DeviceToken(QStringLiteral("fcm:abc/1")))).isSuccess());

    // The empty token goes out as it is; the backend's refusal is the caller's failure.
    const auto empty = QCoro::waitFor(repository.registerDevice(DeviceToken()));
    EXPECT_EQ(backend->calls("/NotificationService/RegisterDevice")
                  .back()
                  .requestAs<RegisterDeviceRequest>()
                  .device()
                  .device_token(),
              "");
    ASSERT_TRUE(empty.isFailure());
    // Counted before the second refusal below: two calls have succeeded and one has failed, which
    // makes one error.
    EXPECT_EQ(errorsLoggedBy(NotificationRepositoryTulmApi::repositoryName()), 1u);
    EXPECT_TRUE(
        QCoro::waitFor(repository.deregisterDevice(DeviceToken(QStringLiteral("never-registered")))).isFailure());
}

} // namespace
} // namespace movra
