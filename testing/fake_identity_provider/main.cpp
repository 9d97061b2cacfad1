// Runs the fake identity provider for the local "dev" environment and the tests that start it
// as a program. With --control it reads commands from standard input, one a line, each starting
// with a tag that its answer line repeats ("<tag> <answer>"):
//   <tag> refreshes       how many refresh grants were answered with tokens so far
//   <tag> expires-in <s>  the lifetime of the tokens issued from now on
//   <tag> user [<id>]     who signs in from now on (a user identifier of the seeded backend;
//                         none: the backend's signed-in user)
//   <tag> refuse-refresh on|off  whether refresh grants are refused from now on
#include "testing/fake_identity_provider/fake_identity_provider.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

namespace {

QString runCommand(movra::testing::FakeIdentityProvider& provider, const QStringList& words)
{
    const QString command = words.value(1);
    if (command == QLatin1String("refreshes")) {
        return QString::number(provider.refreshes());
    }
    if (command == QLatin1String("expires-in")) {
        bool ok = false;
        const int seconds = words.value(2).toInt(&ok);
        if (!ok || seconds < 0) {
            return QStringLiteral("error expires-in needs seconds");
        }
        provider.options().expiresIn = seconds;
        return QStringLiteral("expires-in ") + QString::number(seconds);
    }
    if (command == QLatin1String("refuse-refresh")) {
        const QString value = words.value(2);
        if (value != QLatin1String("on") && value != QLatin1String("off")) {
            return QStringLiteral("error refuse-refresh needs on or off");
        }
        provider.options().refuseRefresh = value == QLatin1String("on");
        return QStringLiteral("refuse-refresh ") + value;
    }
    if (command == QLatin1String("user")) {
        provider.options().subject = words.value(2);
        return QStringLiteral("user ") + provider.options().subject;
    }
    return QStringLiteral("error unknown command ") + command;
}

} // namespace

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
    QCommandLineOption controlOption(QStringLiteral("control"), QStringLiteral("Read commands from standard input."));
    parser.addOptions({portOption, clientOption, noRefreshOption, expiresOption, controlOption});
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
    QByteArray pending;
    if (parser.isSet(controlOption)) {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [&provider, &pending, input] {
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                input->setEnabled(false); // closed: nobody is left to command
                return;
            }
            pending.append(buffer, got);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QStringList words =
                    QString::fromUtf8(pending.left(end)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                pending.remove(0, end + 1);
                if (words.size() >= 2) {
                    QTextStream(stdout) << words.first() << ' ' << runCommand(provider, words) << Qt::endl;
                }
            }
        });
    }
    return app.exec();
}
