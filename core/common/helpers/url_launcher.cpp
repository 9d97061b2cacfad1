#include "core/common/helpers/url_launcher.h"

#include "core/common/logging/log.h"

#include <QDesktopServices>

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
        return !url.path().isEmpty();
    }
    return (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty();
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
