#include "core/common/helpers/url_launcher.h"

#include "core/common/logging/log.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

namespace movra {

UrlLauncher& UrlLauncher::instance()
{
    static UrlLauncher launcher;
    return launcher;
}

bool UrlLauncher::isLaunchable(const QUrl& url)
{
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        // One or more addresses, and at most a subject and a body: no copy to someone else, no
        // attachment, nothing a mail program would do beyond opening a message.
        if (url.path().isEmpty() || url.path().contains(QLatin1Char('/')) || url.hasFragment()) {
            return false;
        }
        const QUrlQuery query(url);
        for (const auto& item : query.queryItems()) {
            const QString key = item.first.toLower();
            if (key != QLatin1String("subject") && key != QLatin1String("body")) {
                return false;
            }
        }
        return true;
    }
    // Web addresses only over TLS, to a named host, without credentials in them; plain http only
    // to this machine (the local identity provider of a test or development run).
    if (url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    if (scheme == QLatin1String("http")) {
        static const QRegularExpression loopbackV4(
            QStringLiteral("^127\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
        const QString host = url.host();
        return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1") ||
               loopbackV4.match(host).hasMatch();
    }
    return scheme == QLatin1String("https");
}

bool UrlLauncher::launch(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isLaunchable(url)) {
        logWarning(QStringLiteral("Refused to open an address that is not a web or mail address"),
                   QStringLiteral("UrlLauncher"));
        return false;
    }
    return m_opener ? m_opener(url) : QDesktopServices::openUrl(url);
}

void UrlLauncher::setOpener(Opener opener)
{
    m_opener = std::move(opener);
}

} // namespace movra
