#include "core/authentication/platform/system_browser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

namespace movra::auth {

bool DesktopSystemBrowser::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopSystemBrowser::raiseApplication()
{
    // The browser has the focus now, so the main window is found among the
    // visible top-level windows rather than as the active one.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->isWindow()) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

} // namespace movra::auth
