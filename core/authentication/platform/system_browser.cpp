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
    if (QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : nullptr) {
        window->raise();
        window->activateWindow();
        return;
    }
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
