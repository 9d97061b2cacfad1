// The configuration as a build without the test overrides has it: whatever the process
// environment says, the build talks to its own environment's backend and identity provider.
#include "core/config/config_util.h"
#include "core/config/recovery_key.h"

#include <QFile>
#include <QTemporaryDir>

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#ifdef MOVRA_TEST_OVERRIDES
#error "this test checks a build without the test overrides"
#endif

namespace movra {
namespace {

TEST(WithoutTestOverrides, TheEnvironmentCannotPointTheBuildElsewhere)
{
    const AppConfig own = ConfigUtil::createConfig();
    ASSERT_EQ(own.environment, Environment::staging);
    qputenv("MOVRA_TEST_BACKEND_TARGET", "203.0.113.5:443");
    qputenv("MOVRA_TEST_BACKEND_TLS", "false");
    qputenv("MOVRA_TEST_CA_FILE", "/tmp/someone-elses-ca.pem");
    qputenv("MOVRA_TEST_IDP_SCHEME", "http");
    qputenv("MOVRA_TEST_IDP_HOST", "203.0.113.6:80");
    qputenv("MOVRA_TEST_REDIRECT_PORT", "40125");
    const AppConfig config = ConfigUtil::createConfig();
    for (const char* name : {"MOVRA_TEST_BACKEND_TARGET", "MOVRA_TEST_BACKEND_TLS", "MOVRA_TEST_CA_FILE",
                             "MOVRA_TEST_IDP_SCHEME", "MOVRA_TEST_IDP_HOST", "MOVRA_TEST_REDIRECT_PORT"}) {
        qunsetenv(name);
    }
    EXPECT_EQ(config.grpcConfig.grpcHost, own.grpcConfig.grpcHost);
    EXPECT_EQ(config.grpcConfig.grpcPort, own.grpcConfig.grpcPort);
    EXPECT_TRUE(config.grpcConfig.grpcTransportSecure);
    EXPECT_TRUE(config.grpcConfig.caCertificateFile.isEmpty());
    EXPECT_EQ(config.identityProvider.scheme, own.identityProvider.scheme);
    EXPECT_EQ(config.oAuthConfig.loginPageHost, own.oAuthConfig.loginPageHost);
    EXPECT_EQ(config.oAuthConfig.winAuthRedirect, QStringLiteral("http://localhost:55533/auth.html"));
    EXPECT_EQ(config, own);
}

// Whoever can set the process environment or write the user's profile cannot choose the
// recovery key: only the machine-wide place counts.
TEST(WithoutTestOverrides, TheRecoveryKeyComesNeitherFromTheEnvironmentNorTheUsersProfile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("quarro.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[recoveryMode]\naccessCodeKey=users-own\n");
    file.close();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("MOVRA_RECOVERY_CODE_KEY"), QStringLiteral("users-own"));
    environment.insert(QStringLiteral("MOVRA_CONFIG_FILE"), ini);
    const QByteArray machine = recoveryAccessKeyInMachineFile(QString::fromLatin1(kMachineRecoveryKeyFile));
    EXPECT_EQ(loadRecoveryAccessKey(environment), machine);
    EXPECT_NE(loadRecoveryAccessKey(environment), QByteArrayLiteral("users-own"));
}

} // namespace
} // namespace movra
