#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace movra {

// Opens an address outside the application with the handler the system registers
// for it (the default browser for web addresses).
class UrlLauncher
{
public:
    using Opener = std::function<bool(const QUrl&)>;

    static UrlLauncher& instance();

    // Only web and mail addresses are handed to the system; anything else (a local
    // file, a custom scheme) is refused, since addresses may come from backend data.
    bool launch(const QString& address);

    // Replaces the system call, for tests. An empty opener restores it.
    void setOpener(Opener opener);

    static bool isLaunchable(const QUrl& url);

private:
    UrlLauncher() = default;
    Opener m_opener;
};

} // namespace movra
