// A whole session with every log level on and every line captured (the application's logger,
// Qt's message handler and the process's standard error): sign-in through the browser flow,
// backend calls with the session, a failing call, a refresh, a remote-access read and the end
// of the session. No token, code, verifier or password the session handled may appear in it.
#include "core/authentication/oauth/browser_sign_in.h"
#include "core/authentication/session/authentication_cubit.h"
#include "core/authentication/sign_in/backend_sign_in_reader.h"
#include "core/authentication/sign_in/branch_cubit.h"
#include "core/authentication/sign_in/login_cubit.h"
#include "core/common/logging/log.h"
#include "core/repositories/box/data/box_repository_tulm_api.h"
#include "core/repositories/cache/microsecond_clock.h"
#include "testing/fake_identity_provider/fake_identity_provider.h"
#include "testing/fake_identity_provider/test_browser.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tests/core/authentication/fake_clock.h"
#include "tests/core/authentication/practice_on_loopback.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/interceptors/tulm_api_interceptors.h"
#include "tulm_api/session/session_token_source.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace movra {
namespace {

using auth::test::awaitResult;
using auth::test::FakeClock;
using auth::test::PracticeOnLoopback;
using auth::test::processUntil;
using fake::FakeReply;
using fake::FakeTulmBackend;
using testing::FakeIdentityProvider;
using testing::TestBrowser;

QStringList g_qtMessages;

void captureQtMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_qtMessages.append(message);
}

// Everything the process logs while it lives: the application's records at every level, Qt's
// messages of every category, and whatever lands on standard error (gRPC's own log among it).
class LogCapture
{
public:
    LogCapture()
    {
        m_previousLogger = LoggerConfig::instance().logger();
        LoggerConfig::instance().setLogger(std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) {
            m_records.append(record.name + QLatin1Char(' ') + record.message +
                             (record.error ? QStringLiteral(" | ") + record.error->toString() : QString()) +
                             (record.stackTrace ? QLatin1Char('\n') + *record.stackTrace : QString()));
        }));
        g_qtMessages.clear();
        m_previousHandler = qInstallMessageHandler(captureQtMessage);
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        m_stderrFile.open();
        std::fflush(stderr);
        m_savedStderr = ::dup(STDERR_FILENO);
        ::dup2(m_stderrFile.handle(), STDERR_FILENO);
    }
    ~LogCapture() { stop(); }

    // The whole captured output; capturing ends here.
    QString stop()
    {
        if (m_savedStderr >= 0) {
            std::fflush(stderr);
            ::dup2(m_savedStderr, STDERR_FILENO);
            ::close(m_savedStderr);
            m_savedStderr = -1;
            qInstallMessageHandler(m_previousHandler);
            QLoggingCategory::setFilterRules(QString());
            LoggerConfig::instance().setLogger(m_previousLogger);
            QFile file(m_stderrFile.fileName());
            file.open(QIODevice::ReadOnly);
            m_stderr = QString::fromUtf8(file.readAll());
        }
        return m_records.join(QLatin1Char('\n')) + QLatin1Char('\n') + g_qtMessages.join(QLatin1Char('\n')) +
               QLatin1Char('\n') + m_stderr;
    }
    int recordCount() const { return int(m_records.size()); }

private:
    std::shared_ptr<AppLogger> m_previousLogger;
    QtMessageHandler m_previousHandler = nullptr;
    QStringList m_records;
    QTemporaryFile m_stderrFile;
    int m_savedStderr = -1;
    QString m_stderr;
};

constexpr char kRemoteAccessPassword[] = "tv-Pw-8d1e5c0b77";

// What this session reads beyond the practice: a remote access with its password, and a
// refused call.
void scriptRemoteAccess(FakeTulmBackend& backend)
{
    ReadBoxTeamviewerResponse remote;
    remote.mutable_data()->mutable_teamviewer_user()->set_value("123 456 789");
    remote.mutable_data()->mutable_teamviewer_password()->set_value(kRemoteAccessPassword);
    backend.script("/BoxService/ReadBoxTeamviewer", FakeReply::of(remote));
    // A refused call: its failure is logged, with whatever the call carried.
    backend.script("/BoxService/ReadBoxStatus",
                   FakeReply::failure(grpc::StatusCode::UNAUTHENTICATED, "token rejected", "UNAUTHORIZED"));
}

TEST(SecretsInLogs, NoSecretOfAWholeSessionAppearsInAnyLogLine)
{
    PracticeOnLoopback practice;
    std::string error;
    ASSERT_TRUE(practice.start(&error)) << error;
    FakeTulmBackend& backend = practice.backend;
    FakeIdentityProvider& provider = practice.provider;
    const GrpcConfig& grpc = practice.grpc;
    const auth::SignInSettings& settings = practice.settings;
    scriptRemoteAccess(backend);

    QSet<QString> secrets{QString::fromLatin1(kRemoteAccessPassword)};
    const auto rememberTokens = [&] {
        secrets.insert(provider.lastAccessToken());
        secrets.insert(provider.lastRefreshToken());
    };

    LogCapture capture;
    {
        TestBrowser browser;
        QNetworkAccessManager network;
        auto clock = std::make_shared<FakeClock>();
        auto reader = std::make_shared<BackendSignInReader>(grpc);
        auto signIn = std::make_shared<auth::BrowserSignIn>(
            settings, auth::BrowserSignIn::Dependencies{&browser, &network, clock.get(), clock.get()});
        LoginCubit login(signIn, reader, *clock);

        login.login(QStringLiteral("vet@example.test"));
        ASSERT_TRUE(
            processUntil([&] { return std::holds_alternative<UserAuthorizedLoginState>(login.state()); }, 30000));
        rememberTokens();
        const QString firstToken = std::get<UserAuthorizedLoginState>(login.state()).credentials.accessToken;

        BranchCubit branches(reader);
        QCoro::waitFor(branches.loadTenants(firstToken));
        ASSERT_TRUE(std::holds_alternative<TenantsLoadedState>(branches.state()));
        BranchSelectionModel selection(std::get<TenantsLoadedState>(branches.state()).tenants);
        selection.chooseBranch(selection.branches().at(1));
        login.selectTenantBranch(*selection.chosenBranch(), selection.chosenTenant()->id);
        ASSERT_TRUE(std::holds_alternative<BranchSelectedLoginState>(login.state()));
        const auto chosen = std::get<BranchSelectedLoginState>(login.state());

        AuthenticationCubit session(std::make_shared<OAuthTokenRefresher>(&network, settings.clientId), clock);
        session.authorized(chosen.branch.id, chosen.credentials, chosen.tenantId);
        auto tokens = std::make_shared<SessionTokenSource>(session, [clock] { return clock->now(); });
        auto boxData = std::make_shared<BoxDataSourceTulmApi>(grpc, sessionInterceptors(session, tokens));
        BoxRepositoryTulmApi boxes(
            boxData, std::make_shared<CacheDataSourceInMemory<Box>>(std::make_shared<SystemMicrosecondClock>()));

        const auto remote = awaitResult(boxes.readRemoteAccessBoxInformation(BoxSerialNumber(QStringLiteral("BX-1"))));
        ASSERT_TRUE(remote.isSuccess());
        EXPECT_EQ(remote.data().password, QString::fromLatin1(kRemoteAccessPassword));
        EXPECT_TRUE(awaitResult(boxes.readBoxStatus(BoxSerialNumber(QStringLiteral("BX-1")))).isFailure());

        // A call after the expiry refreshes the session first.
        clock->advance(std::chrono::seconds(900));
        EXPECT_TRUE(
            awaitResult(boxes.readRemoteAccessBoxInformation(BoxSerialNumber(QStringLiteral("BX-1")))).isSuccess());
        EXPECT_EQ(provider.refreshes(), 1);
        rememberTokens();

        // The provider refuses the next refresh: the session ends, and says so in the log.
        provider.options().refuseRefresh = true;
        clock->advance(std::chrono::seconds(900));
        EXPECT_FALSE(QCoro::waitFor(session.refreshKivoCredentials()));
        EXPECT_EQ(session.state(), AuthenticationState(UnauthorizedState{false}));
    }
    for (const auto& request : provider.tokenRequests()) {
        for (const char* key : {"code", "code_verifier", "refresh_token", "client_secret", "password"}) {
            if (request.has(QString::fromLatin1(key))) {
                secrets.insert(request.value(QString::fromLatin1(key)));
            }
        }
    }
    const int records = capture.recordCount();
    const QString output = capture.stop();

    // The session did log, and the secrets to look for are real ones.
    EXPECT_GT(records, 0);
    ASSERT_GE(provider.tokenRequests().size(), 3); // code exchange, refresh, refused refresh
    secrets.remove(QString());
    ASSERT_GE(secrets.size(), 6);
    for (const QString& secret : std::as_const(secrets)) {
        ASSERT_GE(secret.size(), 8) << "a secret this short could match by chance";
        EXPECT_FALSE(output.contains(secret))
            << "a secret (" << secret.left(3).toStdString() << "…) appears in the log:\n"
            << output.toStdString();
    }
}

} // namespace
} // namespace movra
