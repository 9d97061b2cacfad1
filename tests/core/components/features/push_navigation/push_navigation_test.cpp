/*
 * Drives the push cubit without a real device or server: one fake records the device tokens sent
 * to it, the other supplies a fixed token, an opening message and a slot for the message handler.
 * Messages enter through that service or through a direct handleMessage() call, land in the
 * cubit's state and may go on to a navigation callback. The last test puts the handler in front
 * and lets session changes start the registration. The fixture shares its fakes with the cubit, so
 * the expectations read them after the awaited calls.
 */
#include "core/authentication/session/authentication_cubit.h"
#include "core/common/logging/log.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/push_navigation/push_navigation_handler.h"
#include "core/components/features/push_navigation/push_notification_cubit.h"
#include "testing/fakes/fake_notification_repository.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace movra {
namespace {

// Registers and deregisters every device; the tokens are kept in the order they came.
class RecordingNotificationRepository final : public testing::FakeNotificationRepository
{
public:
    RecordingNotificationRepository()
    {
        onRegisterDevice.succeeds();
        onDeregisterDevice.succeeds();
    }
    std::vector<QString> registered() const { return tokens(onRegisterDevice.arguments<0>()); }
    std::vector<QString> deregistered() const { return tokens(onDeregisterDevice.arguments<0>()); }

private:
    // Unwraps the recorded DeviceToken arguments to plain strings, so that a test can compare a
    // whole call history, count and order included, with one vector.
    static std::vector<QString> tokens(const std::vector<DeviceToken>& sent)
    {
        std::vector<QString> values;
        for (const DeviceToken& token : sent) {
            values.push_back(token.value());
        }
        return values;
    }
};

// Its coroutines finish without suspending, so a caller has its result at once. The four of them
// count their calls; onMessageOpenedApp() stores the handler without counting.
class FakePushService final : public PushMessagingService
{
public:
    QCoro::Task<> initialize() override
    {
        ++calls;
        co_return;
    }
    QCoro::Task<> requestPermission() override
    {
        ++calls;
        co_return;
    }
    QCoro::Task<std::optional<QString>> token() override
    {
        ++calls;
        co_return QStringLiteral("device-1");
    }
    QCoro::Task<std::optional<QVariantMap>> initialMessage() override
    {
        ++calls;
        std::optional<QVariantMap> copy = opening; // the member itself must stay as it is
        co_return copy;
    }
    // Kept so that a test can play the platform and deliver a message at a moment of its choosing.
    void onMessageOpenedApp(MessageHandler handler) override { opened = std::move(handler); }

    int calls = 0;
    // Left empty, it stands for a start without a notification. A test has to fill it before
    // initialize() for the cubit to pick it up.
    std::optional<QVariantMap> opening;
    MessageHandler opened;
};

QVariantMap message(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap data;
    for (const auto& [key, value] : entries) {
        data.insert(key, value);
    }
    return data;
}

class PushNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The logger is shared by the whole process and its callback writes into this fixture, so
        // TearDown() has to take it out before the fixture is destroyed.
        LoggerConfig::instance().setLogger(
            std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) { logged.push_back(record); }));
    }
    void TearDown() override { LoggerConfig::instance().setLogger(nullptr); }

    std::shared_ptr<RecordingNotificationRepository> repository = std::make_shared<RecordingNotificationRepository>();
    std::shared_ptr<FakePushService> service = std::make_shared<FakePushService>();
    std::vector<DeveloperLogRecord> logged;
};

TEST_F(PushNavigationTest, TheDesktopRegistersNothing)
{
    ASSERT_FALSE(supportsPushMessaging(currentTargetPlatform()));
    // The service is a working one, so zero calls below result from the platform value and not
    // from a missing service.
    PushNotificationCubit cubit(repository, TargetPlatform::windows, service);
    QCoro::waitFor(cubit.initialize());
    QCoro::waitFor(cubit.deregisterDeviceToken());
    EXPECT_EQ(service->calls, 0);
    EXPECT_TRUE(repository->registered().empty());
    EXPECT_TRUE(repository->deregistered().empty());
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().message, QStringLiteral("Deregistering device token: isValidPlatform false"));
}

TEST_F(PushNavigationTest, AMobileDeviceRegistersAndFollowsTheOpeningNotification)
{
    service->opening = message({{QStringLiteral("view"), QStringLiteral("medical_case_details")},
                                {QStringLiteral("id"), QStringLiteral("case-1")}});
    PushNotificationCubit cubit(repository, TargetPlatform::android, service);
    QCoro::waitFor(cubit.initialize());
    EXPECT_EQ(repository->registered(), std::vector<QString>{QStringLiteral("device-1")});
    EXPECT_EQ(cubit.state().data, service->opening);
    // The next line calls the stored handler, so the test goes on only if initialize() has set
    // one.
    ASSERT_TRUE(service->opened);
    service->opened(message({{QStringLiteral("view"), QStringLiteral("other")}}));
    EXPECT_EQ(cubit.state().data->value(QStringLiteral("view")), QStringLiteral("other"));

    QCoro::waitFor(cubit.deregisterDeviceToken());
    EXPECT_EQ(repository->deregistered(), std::vector<QString>{QStringLiteral("device-1")});
}

TEST_F(PushNavigationTest, OnlyAMedicalCaseNotificationNavigatesAndOnlyOnce)
{
    // Messages are fed in through handleMessage(), which works without a service and without
    // initialize(), even on a platform that registers nothing.
    PushNotificationCubit cubit(repository, TargetPlatform::windows, nullptr);
    QObject context;
    std::vector<std::pair<QString, QMap<QString, QString>>> navigations;
    followPushNavigation(cubit, &context, [&](const QString& route, const QMap<QString, QString>& parameters) {
        navigations.emplace_back(route, parameters);
    });

    struct Case
    {
        const char* name;
        QVariantMap data;
        bool navigates;
    };
    const Case cases[] = {
        {"no id", message({{QStringLiteral("view"), QStringLiteral("medical_case_details")}}), false},
        {"other view",
         message({{QStringLiteral("view"), QStringLiteral("news")}, {QStringLiteral("id"), QStringLiteral("x")}}),
         false},
        {"medical case",
         message({{QStringLiteral("view"), QStringLiteral("medical_case_details")},
                  {QStringLiteral("id"), QStringLiteral("case-7")}}),
         true},
    };
    for (const Case& c : cases) {
        // Starting each row from an empty list makes the expected size 1 mean one navigation for
        // this message, not a sum over the rows.
        navigations.clear();
        cubit.handleMessage(c.data);
        if (c.navigates) {
            ASSERT_EQ(navigations.size(), 1u) << c.name;
            EXPECT_EQ(navigations[0].first, QStringLiteral("medicalCaseDetailsPage"));
            EXPECT_EQ(navigations[0].second.value(QStringLiteral("medicalCaseId")), QStringLiteral("case-7"));
            // The optional still holds a value, an empty map: a nullopt would compare unequal to
            // QVariantMap().
            EXPECT_EQ(cubit.state().data, QVariantMap()) << "a notification is used once";
            EXPECT_FALSE(cubit.getLastMessageMedicalCaseId().has_value());
        } else {
            EXPECT_TRUE(navigations.empty()) << c.name;
            EXPECT_EQ(cubit.state().data, c.data) << c.name << ": the data stays";
        }
    }

    // Empty data is ignored.
    const auto before = cubit.state();
    cubit.handleMessage(QVariantMap());
    EXPECT_EQ(cubit.state(), before);
}

// Refuses each refresh, so new tokens reach the session only through the authorized() calls in the
// test.
class NoRefresh final : public TokenRefresher
{
public:
    QCoro::Task<auth::TokenResult> refresh(QUrl, QString, QStringList) override
    {
        co_return auth::TokenError{auth::TokenError::Kind::Refused, QStringLiteral("not in this test")};
    }
};

TEST_F(PushNavigationTest, TheHandlerStartsTheHolderOnEveryNewSession)
{
    // Declared before the handler, so it is destroyed after it and the handler does not outlive
    // the session it was given.
    AuthenticationCubit session(std::make_shared<NoRefresh>(), std::make_shared<SystemClock>());
    auto* cubit = new PushNotificationCubit(repository, TargetPlatform::iOS, service);
    auto* page = new QWidget();
    PushNavigationHandler handler(session, cubit, page);
    // From here the handler owns the cubit as its QObject parent and deletes it, which is why the
    // test has no delete for it.
    cubit->setParent(&handler);
    // Looking up from the page finds the very same cubit, so widgets below the page can reach it
    // without being handed a pointer.
    EXPECT_EQ(findProvided<PushNotificationCubit>(page), cubit);

    KivoCredentials credentials;
    credentials.accessToken = QStringLiteral("a");
    credentials.expiration = QDateTime::currentDateTimeUtc().addDays(1);
    session.authorized(BranchId(QStringLiteral("b")), credentials, TenantId(QStringLiteral("t")));
    // Checked with no event loop in between: the fakes complete immediately, so the registration
    // is done when authorized() returns.
    EXPECT_EQ(repository->registered().size(), 1u);
    // A token refresh is a new authorised state: registered again.
    credentials.accessToken = QStringLiteral("a2");
    session.authorized(BranchId(QStringLiteral("b")), credentials, TenantId(QStringLiteral("t")));
    EXPECT_EQ(repository->registered().size(), 2u);
    session.unauthorized();
    // The count staying at 2 shows that signing out starts no further registration.
    EXPECT_EQ(repository->registered().size(), 2u);
}

} // namespace
} // namespace movra
