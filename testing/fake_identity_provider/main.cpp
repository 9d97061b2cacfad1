// Runs the fake identity provider for the local "dev" environment.
#include "testing/fake_identity_provider/fake_identity_provider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local OAuth 2.0 identity provider for development"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 55534)."),
                                  QStringLiteral("port"), QStringLiteral("55534"));
    QCommandLineOption clientOption(QStringLiteral("client-id"), QStringLiteral("Accepted client id (default: any)."),
                                    QStringLiteral("id"));
    QCommandLineOption noRefreshOption(QStringLiteral("no-refresh-token"), QStringLiteral("Issue no refresh tokens."));
    QCommandLineOption expiresOption(QStringLiteral("expires-in"), QStringLiteral("Token lifetime in seconds."),
                                     QStringLiteral("seconds"), QStringLiteral("3600"));
    parser.addOptions({portOption, clientOption, noRefreshOption, expiresOption});
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        QTextStream(stderr) << "invalid port\n";
        return 2;
    }
    const int expiresIn = parser.value(expiresOption).toInt(&ok);
    if (!ok || expiresIn < 0) {
        QTextStream(stderr) << "invalid lifetime\n";
        return 2;
    }
    movra::testing::FakeIdentityProvider provider;
    provider.options().clientId = parser.value(clientOption);
    provider.options().issueRefreshToken = !parser.isSet(noRefreshOption);
    provider.options().expiresIn = expiresIn;
    if (!provider.start(static_cast<quint16>(port))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QTextStream(stdout) << "fake identity provider on " << provider.host() << Qt::endl;
    return app.exec();
}
