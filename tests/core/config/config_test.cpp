/*
 * Checks how the application's configuration is put together and who may change it. A stored
 * configuration per environment is the base. Query parameters, secrets and, in test builds,
 * overrides from process variables are laid over it in turn, while production takes almost none of
 * them. A separate group covers the recovery key, which is accepted from the machine-wide file
 * only when its ownership and permissions allow. The file and variable tests write their own
 * temporary files, so the machine's real settings play no part in them.
 */
#include "core/config/config_util.h"
#include "core/config/recovery_key.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace movra {
namespace {

TEST(Environment, NamesAndLookUp)
{
    EXPECT_EQ(toString(Environment::stresstest), QStringLiteral("Environment.stresstest"));
    // Pins the numeric value, so that inserting or reordering environments shows up here.
    EXPECT_EQ(static_cast<int>(Environment::prod), 4);
    for (Environment environment : kAllEnvironments) {
        // Name and look-up must be inverse for every environment, including one added later to the
        // list.
        EXPECT_EQ(environmentFromString(environmentName(environment)), environment);
    }
    // Look-up ignores case but wants the exact short name: "production" is not "prod", and an
    // empty text gives no environment instead of a default.
    EXPECT_EQ(environmentFromString(QStringLiteral("STAGING")), Environment::staging);
    EXPECT_FALSE(environmentFromString(QStringLiteral("production")).has_value());
    EXPECT_FALSE(environmentFromString(QString()).has_value());
}

TEST(Environment, CompiledEnvironmentIsTheBuildsOwn)
{
    // The macro comes from the build settings and must expand to a string literal.
    EXPECT_EQ(environmentName(ConfigUtil::compiledEnvironment()), QStringLiteral(MOVRA_ENVIRONMENT));
}

// Runs the same checks on each environment, so a new one with a forgotten field fails under its
// own name.
TEST(StoredConfig, EveryEnvironmentIsComplete)
{
    for (Environment environment : kAllEnvironments) {
        SCOPED_TRACE(environmentName(environment).toStdString());
        const AppConfig config = ConfigUtil::storedConfig(environment);
        EXPECT_EQ(config.environment, environment);
        EXPECT_FALSE(config.grpcConfig.grpcHost.isEmpty());
        EXPECT_TRUE(config.grpcConfig.grpcTransportSecure);
        EXPECT_FALSE(config.oAuthConfig.tenant.isEmpty());
        EXPECT_FALSE(config.oAuthConfig.clientId.isEmpty());
        EXPECT_FALSE(config.oAuthConfig.loginPageHost.isEmpty());
        EXPECT_EQ(config.oAuthConfig.policy, QStringLiteral("B2C_1_Movra_SignUpSignIn"));
        EXPECT_EQ(config.oAuthConfig.appAuthRedirect, QStringLiteral("auth"));
        EXPECT_EQ(config.oAuthConfig.winAuthRedirect, QStringLiteral("http://localhost:55533/auth.html"));
        EXPECT_FALSE(config.oAuthConfig.appScheme.isEmpty());
        EXPECT_FALSE(config.crashReportingAddress.isEmpty());
        EXPECT_FALSE(config.updateFeedAddress.isEmpty());
        EXPECT_FALSE(config.identityProvider.directorySuffix.isEmpty());
        EXPECT_FALSE(config.isInContextEditingEnabled);
        // The stored configuration is taken before any secret is merged in, so the token must
        // still be empty here.
        EXPECT_TRUE(config.translation.accessToken.isEmpty()) << "no secret may come from the repository";
        // The translation client refuses anything but 32 lower-case hexadecimal digits.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(config.translation.distributionId).hasMatch())
            << config.translation.distributionId.toStdString();
        // Only the local fake may be reached without TLS.
        if (config.identityProvider.scheme != QLatin1String("https")) {
            EXPECT_EQ(environment, Environment::dev);
            EXPECT_TRUE(config.oAuthConfig.loginPageHost.startsWith(QStringLiteral("127.0.0.1")));
        }
    }
}

TEST(StoredConfig, EnvironmentSpecificValues)
{
    const AppConfig dev = ConfigUtil::storedConfig(Environment::dev);
    const AppConfig integration = ConfigUtil::storedConfig(Environment::integration);
    const AppConfig stresstest = ConfigUtil::storedConfig(Environment::stresstest);
    const AppConfig staging = ConfigUtil::storedConfig(Environment::staging);
    const AppConfig prod = ConfigUtil::storedConfig(Environment::prod);

    // "dev" talks to the local fakes.
    EXPECT_EQ(dev.grpcConfig.grpcHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dev.oAuthConfig.webAuthRedirect, dev.oAuthConfig.winAuthRedirect);
    // The development tenant and client are shared by dev, integration and stresstest.
    EXPECT_EQ(integration.oAuthConfig.clientId, dev.oAuthConfig.clientId);
    EXPECT_EQ(stresstest.oAuthConfig.tenant, dev.oAuthConfig.tenant);
    EXPECT_NE(staging.oAuthConfig.clientId, dev.oAuthConfig.clientId);
    EXPECT_NE(prod.oAuthConfig.clientId, staging.oAuthConfig.clientId);
    EXPECT_EQ(prod.grpcConfig.grpcPort, 443);
    EXPECT_EQ(staging.oAuthConfig.webAuthRedirect, QUrl(staging.quarroWebUrl).resolved(QUrl("/auth.html")).toString());
    // One crash-reporting address for all.
    EXPECT_EQ(prod.crashReportingAddress, dev.crashReportingAddress);

    // The development environments open the staging web application against their own backend.
    const QUrl web(integration.quarroWebUrl);
    EXPECT_EQ(web.host(), QUrl(staging.quarroWebUrl).host());
    const QUrlQuery query(web);
    // The backend travels in the query of the link. Were it missing, the staging page would talk
    // to its own backend instead of integration's.
    EXPECT_EQ(query.queryItemValue("grpcHost"), integration.grpcConfig.grpcHost);
    EXPECT_EQ(query.queryItemValue("grpcPort"), QStringLiteral("443"));
    EXPECT_EQ(query.queryItemValue("grpcTransportSecure"), QStringLiteral("true"));
    // Production's link names no backend, in keeping with the rule that production takes no such
    // override.
    EXPECT_FALSE(QUrl(prod.quarroWebUrl).hasQuery());

    // Debug output is on for dev and integration but off for stresstest, although that one shares
    // their tenant.
    EXPECT_TRUE(crashReportingDebugOutput(Environment::dev));
    EXPECT_TRUE(crashReportingDebugOutput(Environment::integration));
    EXPECT_FALSE(crashReportingDebugOutput(Environment::stresstest));
    EXPECT_FALSE(crashReportingDebugOutput(Environment::prod));
}

TEST(CreateConfig, DesktopWithoutQueryUsesTheStoredConfiguration)
{
    for (Environment environment : kAllEnvironments) {
        // Compares the whole configuration, so a default that slips in for an absent parameter is
        // noticed in whatever field it lands.
        EXPECT_EQ(ConfigUtil::createConfig(environment, QUrlQuery(), {}), ConfigUtil::storedConfig(environment));
    }
}

TEST(CreateConfig, ProductionIgnoresEveryOverrideButTheInContextFlag)
{
    // Tries the environment, host, port, transport security and redirect at once. "env=dev"
    // matters most: if it were followed, the remaining parameters would no longer meet the
    // production rule.
    const QUrlQuery query(QStringLiteral(
        "env=dev&grpcHost=evil.example&grpcPort=1&grpcTransportSecure=false&webAuthRedirect=http://evil/&inContextEditing=true"));
    const AppConfig config = ConfigUtil::createConfig(Environment::prod, query, {});
    // The two empty arguments keep the stored values, and the third sets the in-context flag, the
    // one difference allowed.
    EXPECT_EQ(config, ConfigUtil::storedConfig(Environment::prod).copyWith(std::nullopt, std::nullopt, true));
}

TEST(CreateConfig, QueryOverridesOutsideProduction)
{
    // Expected hosts come from the stored configuration, so the table stays valid when a host
    // changes.
    const GrpcConfig stored = ConfigUtil::storedConfig(Environment::staging).grpcConfig;
    // An unknown environment falls back to the one passed in, here integration. A port that is no
    // number keeps the stored 443. Transport security and in-context editing compare with the
    // exact text "true": "TRUE" or an empty value switches TLS off, and "yes" does not enable
    // editing. An absent parameter leaves the stored value.
    const struct
    {
        const char* query;
        Environment environment;
        QString host;
        int port;
        bool tls;
        bool inContext;
    } cases[] = {
        {"env=STAGING", Environment::staging, stored.grpcHost, 443, true, false},
        {"env=nowhere", Environment::integration,
         ConfigUtil::storedConfig(Environment::integration).grpcConfig.grpcHost, 443, true, false},
        {"env=staging&grpcHost=h.example&grpcPort=8443", Environment::staging, "h.example", 8443, true, false},
        {"env=staging&grpcPort=abc", Environment::staging, stored.grpcHost, 443, true, false},
        {"env=staging&grpcTransportSecure=TRUE", Environment::staging, stored.grpcHost, 443, false, false},
        {"env=staging&grpcTransportSecure=", Environment::staging, stored.grpcHost, 443, false, false},
        {"env=staging&grpcTransportSecure=true", Environment::staging, stored.grpcHost, 443, true, false},
        {"env=staging&inContextEditing=true", Environment::staging, stored.grpcHost, 443, true, true},
        {"env=staging&inContextEditing=yes", Environment::staging, stored.grpcHost, 443, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The base is integration while most rows ask for staging, so a staging result shows that
        // the parameter was followed.
        const AppConfig config =
            ConfigUtil::createConfig(Environment::integration, QUrlQuery(QString::fromLatin1(c.query)), {});
        EXPECT_EQ(config.environment, c.environment);
        EXPECT_EQ(config.grpcConfig.grpcHost, c.host);
        EXPECT_EQ(config.grpcConfig.grpcPort, c.port);
        EXPECT_EQ(config.grpcConfig.grpcTransportSecure, c.tls);
        EXPECT_EQ(config.isInContextEditingEnabled, c.inContext);
    }

    const AppConfig redirected = ConfigUtil::createConfig(
        Environment::dev, QUrlQuery(QStringLiteral("webAuthRedirect=https%3A%2F%2Fweb.example%2Fauth.html")), {});
    // The value arrives percent-encoded and is stored decoded, %3A as a colon and %2F as a slash.
    // Only the web redirect follows the query; the desktop one stays on the loopback.
    EXPECT_EQ(redirected.oAuthConfig.webAuthRedirect, QStringLiteral("https://web.example/auth.html"));
    EXPECT_EQ(redirected.oAuthConfig.winAuthRedirect, QStringLiteral("http://localhost:55533/auth.html"));
}

TEST(ConfigSecrets, FromEnvironmentOrFileNeverFromTheRepository)
{
    QProcessEnvironment environment;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("quarro.ini"));
    environment.insert(QStringLiteral("MOVRA_CONFIG_FILE"), path);
    // The variable already names the file, but the file does not exist yet. That gives an empty
    // token, not an error.
    EXPECT_TRUE(ConfigSecrets::load(environment).translationAccessToken.isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[translation]\naccessToken=from-file\n");
    // Closing flushes the buffered text. Loaded earlier, the file could still look empty.
    file.close();
    EXPECT_EQ(ConfigSecrets::load(environment).translationAccessToken, QStringLiteral("from-file"));

    // The file keeps its value, so this shows that the variable wins when both are set.
    environment.insert(QStringLiteral("MOVRA_TRANSLATION_ACCESS_TOKEN"), QStringLiteral("from-env"));
    const ConfigSecrets secrets = ConfigSecrets::load(environment);
    EXPECT_EQ(secrets.translationAccessToken, QStringLiteral("from-env"));
    // Secrets are passed in separately from the query, so they reach production as well.
    EXPECT_EQ(ConfigUtil::createConfig(Environment::prod, {}, secrets).translation.accessToken,
              QStringLiteral("from-env"));
}

// The machine-wide key counts only in a file that nobody but the administrator may change.
TEST(RecoveryKey, TheMachineFileCountsOnlyWhenOnlyTheAdministratorMayWriteIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("quarro.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[recoveryMode]\naccessCodeKey=machine\n");
    file.close();
    // Mode 0705 for the folder: others may enter and read it but not write, so the folder is no
    // reason to refuse the key.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
    // Mode 0644, the starting point for the steps below, each of which changes one thing.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path, readable));
    // Id 0 is root on Unix. The test file belongs to whoever runs the test, so the same
    // permissions give the key under root and nothing under an ordinary user.
    if (QFileInfo(path).ownerId() == 0) {
        EXPECT_EQ(recoveryAccessKeyInMachineFile(path), QByteArrayLiteral("machine"));
    } else {
        EXPECT_TRUE(recoveryAccessKeyInMachineFile(path).isEmpty()) << "a file of an ordinary user";
    }
    // The owner's rights are unchanged; write access for the group alone is enough to void the
    // key.
    ASSERT_TRUE(QFile::setPermissions(path, readable | QFileDevice::WriteGroup));
    EXPECT_TRUE(recoveryAccessKeyInMachineFile(path).isEmpty());
    // Starts again from the readable set, so only the bit for others is added and the group's is
    // gone.
    ASSERT_TRUE(QFile::setPermissions(path, readable | QFileDevice::WriteOther));
    EXPECT_TRUE(recoveryAccessKeyInMachineFile(path).isEmpty());
    // The file is put back in order first, so that only the folder can cause the next refusal.
    ASSERT_TRUE(QFile::setPermissions(path, readable));
    // Whoever may write to the folder can put another file in place of this one, whatever the
    // file's own permissions are.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_TRUE(recoveryAccessKeyInMachineFile(path).isEmpty()) << "a folder anyone may write";
    // A missing file counts as no key, just like one that is refused.
    EXPECT_TRUE(recoveryAccessKeyInMachineFile(dir.filePath(QStringLiteral("missing.ini"))).isEmpty());
}

#ifdef MOVRA_TEST_OVERRIDES
// A test build also takes the key from its environment or the user's configuration file.
TEST(RecoveryKey, ATestBuildTakesTheEnvironmentOrTheConfigurationFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("quarro.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[recoveryMode]\naccessCodeKey=from-file\n");
    file.close();

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MOVRA_CONFIG_FILE"), ini);
    // Without the key variable the file named by the other variable is used.
    EXPECT_EQ(loadRecoveryAccessKey(environment), QByteArrayLiteral("from-file"));
    // Set while the file still holds its value, so the expectation below shows which one has
    // priority.
    environment.insert(QStringLiteral("MOVRA_RECOVERY_CODE_KEY"), QStringLiteral("from-env"));
    EXPECT_EQ(loadRecoveryAccessKey(environment), QByteArrayLiteral("from-env"));
}

TEST(TestOverrides, PointTheBuildAtLocalPeersButNeverProduction)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MOVRA_TEST_IDP_SCHEME"), QStringLiteral("http"));
    environment.insert(QStringLiteral("MOVRA_TEST_IDP_HOST"), QStringLiteral("127.0.0.1:40001"));
    environment.insert(QStringLiteral("MOVRA_TEST_BACKEND_TARGET"), QStringLiteral("127.0.0.1:40002"));
    environment.insert(QStringLiteral("MOVRA_TEST_BACKEND_TLS"), QStringLiteral("true"));
    // Only the path is carried over into the configuration, so no such file has to exist.
    environment.insert(QStringLiteral("MOVRA_TEST_CA_FILE"), QStringLiteral("/tmp/ca.pem"));
    const ConfigTestOverrides overrides = ConfigTestOverrides::fromEnvironment(environment);

    const AppConfig dev = ConfigUtil::applyTestOverrides(ConfigUtil::storedConfig(Environment::dev), overrides);
    EXPECT_EQ(dev.identityProvider.scheme, QStringLiteral("http"));
    // The sign-in host keeps its port as one text, while the backend target is split at the colon
    // into a host and the number 40002.
    EXPECT_EQ(dev.oAuthConfig.loginPageHost, QStringLiteral("127.0.0.1:40001"));
    EXPECT_EQ(dev.grpcConfig.grpcHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dev.grpcConfig.grpcPort, 40002);
    EXPECT_EQ(dev.grpcConfig.caCertificateFile, QStringLiteral("/tmp/ca.pem"));

    const AppConfig prod = ConfigUtil::storedConfig(Environment::prod);
    // The same overrides that changed dev leave production equal to its stored form in every
    // field.
    EXPECT_EQ(ConfigUtil::applyTestOverrides(prod, overrides), prod);

    QProcessEnvironment bad;
    bad.insert(QStringLiteral("MOVRA_TEST_BACKEND_TARGET"), QStringLiteral("no-port"));
    // Without a port the whole target is dropped. The host alone is not taken over, which would
    // pair it with the stored port.
    EXPECT_FALSE(ConfigTestOverrides::fromEnvironment(bad).backendHost.has_value());
    // With no variables set the overrides equal a default object, so applying them changes
    // nothing.
    EXPECT_EQ(ConfigTestOverrides::fromEnvironment(QProcessEnvironment()), ConfigTestOverrides{});
}

TEST(TestOverrides, TheRedirectPortMovesTheLoopbackRedirectsOnlyForAPortNumber)
{
    // Valid ports run from 1 to 65535, and both ends are tried along with their neighbours 0 and
    // 65536. The text must be a number throughout: "4012x" is refused, not read as 4012. Refused
    // values leave the usual port 55533.
    const struct
    {
        const char* value;
        const char* redirect;
    } cases[] = {
        {"40123", "http://localhost:40123/auth.html"}, {"1", "http://localhost:1/auth.html"},
        {"65535", "http://localhost:65535/auth.html"}, {"0", "http://localhost:55533/auth.html"},
        {"65536", "http://localhost:55533/auth.html"}, {"-1", "http://localhost:55533/auth.html"},
        {"4012x", "http://localhost:55533/auth.html"}, {"junk", "http://localhost:55533/auth.html"},
        {"", "http://localhost:55533/auth.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("MOVRA_TEST_REDIRECT_PORT"), QString::fromLatin1(c.value));
        // Built from a local set of variables, so neither the real environment nor the previous
        // row has an influence.
        const ConfigTestOverrides overrides = ConfigTestOverrides::fromEnvironment(environment);

        // "dev" signs in on the loopback from the desktop and the web alike.
        const AppConfig dev = ConfigUtil::applyTestOverrides(ConfigUtil::storedConfig(Environment::dev), overrides);
        EXPECT_EQ(dev.oAuthConfig.winAuthRedirect, QString::fromLatin1(c.redirect));
        EXPECT_EQ(dev.oAuthConfig.webAuthRedirect, QString::fromLatin1(c.redirect));

        // The web application's own page is not a loopback address and stays.
        const AppConfig staging = ConfigUtil::storedConfig(Environment::staging);
        const AppConfig moved = ConfigUtil::applyTestOverrides(staging, overrides);
        // The desktop redirect is on the loopback in staging too, so it moves although the web
        // redirect next to it does not.
        EXPECT_EQ(moved.oAuthConfig.winAuthRedirect, QString::fromLatin1(c.redirect));
        EXPECT_EQ(moved.oAuthConfig.webAuthRedirect, staging.oAuthConfig.webAuthRedirect);

        const AppConfig prod = ConfigUtil::storedConfig(Environment::prod);
        EXPECT_EQ(ConfigUtil::applyTestOverrides(prod, overrides), prod);
    }
}

TEST(TestOverrides, CreateConfigReadsTheRedirectPortFromTheProcessEnvironment)
{
    // Such a build would return the stored redirect, and the expectation below could not hold.
    if (ConfigUtil::compiledEnvironment() == Environment::prod) {
        GTEST_SKIP() << "a \"prod\" build honours no overrides";
    }
    // Goes through the real process environment, since createConfig without arguments takes no set
    // of variables from the caller.
    qputenv("MOVRA_TEST_REDIRECT_PORT", "40124");
    const AppConfig config = ConfigUtil::createConfig();
    // Removed right after the call, both for the tests that follow and for the second call below.
    qunsetenv("MOVRA_TEST_REDIRECT_PORT");
    EXPECT_EQ(config.oAuthConfig.winAuthRedirect, QStringLiteral("http://localhost:40124/auth.html"));
    // The variable is read anew on each call: once it is gone, the usual port is back and nothing
    // of the first call remains.
    EXPECT_EQ(ConfigUtil::createConfig().oAuthConfig.winAuthRedirect,
              QStringLiteral("http://localhost:55533/auth.html"));
}
#endif

} // namespace
} // namespace movra
