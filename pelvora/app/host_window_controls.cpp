/*
 * Sends each window operation to the host as a method call on one of two channels, and acts on the
 * top-level window of the fallback widget only when there is no host. The result of invoke() makes
 * that choice. With neither a host nor a fallback window an operation does nothing.
 */
#include "pelvora/app/host_window_controls.h"

#include "host/app_abi/app_host.h"

#include <QJsonObject>
#include <QWindow>

namespace movra {

namespace {

const char* kWindowManager = "movra/window_manager";
const char* kWindowChrome = "movra/window_chrome";

} // namespace

HostWindowControls::HostWindowControls(const AppHost* host, QWidget* fallback) : m_host(host), m_fallback(fallback) {}

bool HostWindowControls::invoke(const char* channel, const char* method, const QJsonValue& arguments) const
{
    if (m_host == nullptr) {
        return false;
    }
    const AppHost::Reply reply = m_host->Invoke(QString::fromLatin1(channel), QString::fromLatin1(method), arguments);
    // A failed reply is logged but still returns true: false means only that there is no host, so
    // a host's failure never leads to a second attempt on the fallback window.
    if (!reply.ok()) {
        logWarning(QStringLiteral("Window call %1 failed: %2").arg(QString::fromLatin1(method), reply.error()),
                   QStringLiteral("HostWindowControls"));
    }
    return true;
}

QWidget* HostWindowControls::window() const
{
    // m_fallback turns null once its widget is destroyed, so callers check the result before using
    // it.
    return m_fallback ? m_fallback->window() : nullptr;
}

void HostWindowControls::show()
{
    if (!invoke(kWindowManager, "show") && window()) {
        window()->show();
    }
}

void HostWindowControls::focus()
{
    if (!invoke(kWindowManager, "focus") && window()) {
        // raise() changes only the stacking order; activateWindow() asks for the keyboard focus.
        window()->raise();
        window()->activateWindow();
    }
}

void HostWindowControls::maximize()
{
    if (!invoke(kWindowManager, "maximize") && window()) {
        window()->showMaximized();
    }
}

void HostWindowControls::setFullScreen(bool fullScreen)
{
    if (!invoke(kWindowManager, "setFullScreen", QJsonObject{{QStringLiteral("isFullScreen"), fullScreen}}) &&
        window()) {
        fullScreen ? window()->showFullScreen() : window()->showNormal();
    }
}

void HostWindowControls::minimize()
{
    if (!invoke(kWindowChrome, "minimize") && window()) {
        window()->showMinimized();
    }
}

void HostWindowControls::maximizeOrRestore()
{
    if (!invoke(kWindowChrome, "maximizeOrRestore") && window()) {
        // Only the fallback window's state is examined here; a host gets the same call in either
        // state.
        window()->isMaximized() ? window()->showNormal() : window()->showMaximized();
    }
}

void HostWindowControls::close()
{
    if (!invoke(kWindowChrome, "close") && window()) {
        window()->close();
    }
}

void HostWindowControls::startDragging()
{
    // windowHandle() is null until the widget has a native window, and the system move needs one.
    if (!invoke(kWindowChrome, "startDragging") && window() && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
    }
}

} // namespace movra
