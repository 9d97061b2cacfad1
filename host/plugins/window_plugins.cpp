// The plug-ins that act on the host window: chrome, window management and bringing it to front.
#include "host/plugins/native_plugins.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonObject>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace movra::host {

namespace {

// Bit set of the kChrome... values. Set it before the plug-ins are registered: the frame is
// removed once, during registration, so a later change only alters what hasCustomFrame and
// WindowChromeFlags report.
unsigned g_chrome_flags = 0;

// The top-level window the plug-ins act on: the window of the engine's view once it is attached,
// else the host window found by its class name.
QWidget* TargetWindow(PluginRegistrar* registrar)
{
    // A widget without a parent window is its own window(), so a view that reports itself is not
    // attached to the host yet. The handlers ask on each call and therefore switch to the view's
    // window as soon as it is attached.
    if (QWidget* view = registrar->View(); view != nullptr && view->window() != view) {
        return view->window();
    }
    return FindHostWindow();
}

MethodResult NoWindow()
{
    return MethodResult::Failure(QStringLiteral("The main window does not exist."));
}

void CentreOnScreenUnderPointer(QWidget* window)
{
    // screenAt gives null when the pointer lies outside the known screens; the primary screen then
    // stands in, and without any screen the window stays where it is.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // Moving the centre keeps the size: an 800x600 window on an available area of 1920x1040 at 0,0
    // lands at 560,220. The available area leaves out task bars and docks.
    QRect bounds = window->geometry();
    bounds.moveCenter(screen->availableGeometry().center());
    window->move(bounds.topLeft());
}

void RestoreAndActivate(QWidget* window)
{
    // showNormal also ends the maximized and full-screen states, so it is called only for a
    // minimized window; otherwise focusing a maximized window would shrink it.
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}

} // namespace

void ConfigureWindowChrome(unsigned flags)
{
    g_chrome_flags = flags;
}

unsigned WindowChromeFlags()
{
    return g_chrome_flags;
}

void RegisterWindowChromePlugin(PluginRegistrar* registrar)
{
    // The host window exists (hidden) when the plug-ins are registered: adopt it now so that it
    // is first shown already without the system frame and centred.
    if (QWidget* window = FindHostWindow(); window != nullptr && (g_chrome_flags & kChromeCustomFrame) != 0) {
        // Changing this flag hides a visible widget, so it belongs before the first show. It also
        // comes before centring, because geometry() excludes a system frame while move() includes
        // it; without a frame the two agree.
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        CentreOnScreenUnderPointer(window);
    }
    // The handler is installed even if no window was found above, since it looks the window up per
    // call. It keeps the raw registrar pointer, which must stay valid for as long as the handler
    // can run.
    registrar->SetMethodHandler(QString::fromUtf16(kWindowChromeChannel),
                                [registrar](const QString& method, const QJsonValue&) -> MethodResult {
                                    QWidget* window = TargetWindow(registrar);
                                    if (window == nullptr) {
                                        return NoWindow();
                                    }
                                    // Commands fall through to the plain success at the end, while
                                    // queries return their own value. The window is looked up
                                    // first, so without one even an unknown method reports the
                                    // missing window.
                                    if (method == QLatin1String("minimize")) {
                                        window->showMinimized();
                                    } else if (method == QLatin1String("maximizeOrRestore")) {
                                        window->isMaximized() ? window->showNormal() : window->showMaximized();
                                    } else if (method == QLatin1String("close")) {
                                        window->close();
                                    } else if (method == QLatin1String("startDragging")) {
                                        // windowHandle() is null until the native window exists,
                                        // and startSystemMove returns false where the platform
                                        // cannot do it; the caller gets false in both cases.
                                        const bool started = window->windowHandle() != nullptr &&
                                                             window->windowHandle()->startSystemMove();
                                        return MethodResult::Success(started);
                                    } else if (method == QLatin1String("isMaximized")) {
                                        return MethodResult::Success(window->isMaximized());
                                    } else if (method == QLatin1String("hasCustomFrame")) {
                                        return MethodResult::Success((g_chrome_flags & kChromeCustomFrame) != 0);
                                    } else {
                                        return MethodResult::NotImplemented();
                                    }
                                    return MethodResult::Success();
                                });
}

void RegisterWindowManagerPlugin(PluginRegistrar* registrar)
{
    registrar->SetMethodHandler(
        QString::fromUtf16(kWindowManagerChannel),
        [registrar](const QString& method, const QJsonValue& arguments) -> MethodResult {
            QWidget* window = TargetWindow(registrar);
            if (window == nullptr) {
                return NoWindow();
            }
            if (method == QLatin1String("show")) {
                window->show();
            } else if (method == QLatin1String("hide")) {
                window->hide();
            } else if (method == QLatin1String("focus")) {
                RestoreAndActivate(window);
            } else if (method == QLatin1String("maximize")) {
                window->showMaximized();
            } else if (method == QLatin1String("unmaximize")) {
                // Clears the minimized and full-screen states as well as the maximized one.
                window->showNormal();
            } else if (method == QLatin1String("setFullScreen")) {
                // toObject() turns anything but an object into an empty one, so null arguments, a
                // missing key and a number such as 1 all end in the failure below and leave the
                // window unchanged.
                const QJsonValue value = arguments.toObject().value(QLatin1String("isFullScreen"));
                if (!value.isBool()) {
                    return MethodResult::Failure(QStringLiteral("setFullScreen needs a boolean \"isFullScreen\"."));
                }
                value.toBool() ? window->showFullScreen() : window->showNormal();
            } else if (method == QLatin1String("isMaximized")) {
                return MethodResult::Success(window->isMaximized());
            } else if (method == QLatin1String("isFullScreen")) {
                return MethodResult::Success(window->isFullScreen());
            } else if (method == QLatin1String("isVisible")) {
                // Qt counts a minimized window as visible, so this turns false through hiding, not
                // through minimizing.
                return MethodResult::Success(window->isVisible());
            } else {
                return MethodResult::NotImplemented();
            }
            return MethodResult::Success();
        });
}

void RegisterWindowToFrontPlugin(PluginRegistrar* registrar)
{
    registrar->SetMethodHandler(QString::fromUtf16(kWindowToFrontChannel),
                                [registrar](const QString& method, const QJsonValue&) -> MethodResult {
                                    // The name is checked before the window, so an unknown method
                                    // is answered as not implemented even when no window exists.
                                    if (method != QLatin1String("activate")) {
                                        return MethodResult::NotImplemented();
                                    }
                                    QWidget* window = TargetWindow(registrar);
                                    if (window == nullptr) {
                                        return NoWindow();
                                    }
                                    RestoreAndActivate(window);
                                    return MethodResult::Success();
                                });
}

} // namespace movra::host
