/*
 * Creates, runs and tears down a top-level window, with one window class shared by the window
 * objects. CreateTopLevelWindow passes the object along as the creation parameter;
 * StaticWindowProc ties it to the handle during creation and then routes messages to the virtual
 * HandleMessage. Teardown may start from a caller or from the destroy message, and both paths meet
 * in DestroyTopLevelWindow. Content attached through AttachContentWindow follows the window's size
 * and receives its focus.
 */
#include "host/window/win32_window.h"

namespace movra::host {

namespace {

// Counts Win32Window objects, not native windows, so the class stays registered while an object
// replaces its window.
int g_live_window_count = 0;

// Whether the window class is registered right now; shared by every window object.
bool& WindowClassRegistered()
{
    static bool registered = false;
    return registered;
}

QString HostWindowClassName()
{
    return QString::fromUtf16(kHostWindowClassName);
}

} // namespace

Win32Window::Win32Window(Platform& platform, EmbeddingApi& embedding) : m_platform(platform), m_embedding(embedding)
{
    ++g_live_window_count;
}

Win32Window::~Win32Window()
{
    // Lowered before the teardown, which unregisters the class only at zero; the last object takes
    // the count from 1 to 0 here. Virtual calls no longer reach a subclass at this point, so a
    // subclass must release its content in its own destructor.
    --g_live_window_count;
    DestroyTopLevelWindow();
}

int Win32Window::live_window_count()
{
    return g_live_window_count;
}

Rect ScaledWindowBounds(Point origin, Size size, unsigned dpi)
{
    const double scale = static_cast<double>(dpi) / 96.0;
    // Origin and size are truncated separately, so the size does not depend on the position. At
    // 144 DPI the scale is 1.5: origin 10,10 and size 1280x720 give left 15, top 15, right 1935
    // and bottom 1095.
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    const int left = scaled(origin.x);
    const int top = scaled(origin.y);
    return Rect{left, top, left + scaled(size.width), top + scaled(size.height)};
}

bool Win32Window::CreateTopLevelWindow(const QString& title, Point origin, Size size)
{
    DestroyTopLevelWindow();

    if (!WindowClassRegistered()) {
        WindowClass windowClass;
        windowClass.name = HostWindowClassName();
        windowClass.procedure = &Win32Window::StaticWindowProc;
        windowClass.iconResource = kHostIconResource;
        windowClass.redrawOnResize = true;
        // Like the system we model, a failed registration shows up as a failed creation.
        m_platform.RegisterWindowClass(windowClass);
        WindowClassRegistered() = true;
    }

    // The DPI must be known before anything can be scaled, so the monitor is chosen by the
    // unscaled origin.
    const MonitorHandle monitor = m_platform.MonitorNearestPoint(origin);
    const unsigned dpi = m_embedding.DpiForMonitor(monitor);

    WindowCreation creation;
    creation.className = HostWindowClassName();
    creation.title = title;
    creation.bounds = ScaledWindowBounds(origin, size, dpi);
    creation.creationParameter = this;
    const WindowHandle window = m_platform.CreateNativeWindow(creation);
    if (window == kNoWindow) {
        return false;
    }

    ApplySystemThemeToTitleBar(m_platform, window);
    // m_window_handle was already set by StaticWindowProc during creation, so the hook can use the
    // client area. If the hook returns false, the native window still exists until it is
    // destroyed.
    return OnWindowCreated();
}

void Win32Window::DestroyTopLevelWindow()
{
    // Runs even when there is no window, and can run more than once for the same one, so overrides
    // must tolerate repeated calls.
    OnWindowDestroyed();
    if (m_window_handle != kNoWindow) {
        const WindowHandle window = m_window_handle;
        m_platform.DestroyNativeWindow(window);
        m_window_handle = kNoWindow;
    }
    if (g_live_window_count == 0 && WindowClassRegistered()) {
        m_platform.UnregisterWindowClass(HostWindowClassName());
        WindowClassRegistered() = false;
    }
}

void Win32Window::AttachContentWindow(WindowHandle content)
{
    m_child_content = content;
    m_platform.SetParentWindow(content, m_window_handle);
    m_platform.MoveWindow(content, ClientAreaRect(), true);
    m_platform.SetFocus(content);
}

void Win32Window::SetExitOnClose(bool exitOnClose)
{
    m_exit_on_close = exitOnClose;
}

bool Win32Window::ShowNormal()
{
    return m_platform.ShowWindowNormal(m_window_handle);
}

Rect Win32Window::ClientAreaRect()
{
    return m_platform.ClientRect(m_window_handle);
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed() {}

std::intptr_t Win32Window::StaticWindowProc(Platform& platform, WindowHandle window, const WindowMessage& msg)
{
    if (msg.id == message::kNcCreate) {
        auto* that = static_cast<Win32Window*>(msg.creationParameter);
        platform.SetWindowUserData(window, that);
        // Older systems lack non-client DPI scaling; the window then works without it.
        platform.EnableNonClientDpiScaling(window);
        if (that != nullptr) {
            that->m_window_handle = window;
        }
        return platform.DefaultWindowProcedure(window, msg);
    }
    // Messages that arrive before the creation message find no user data and get the default
    // handling.
    if (auto* that = static_cast<Win32Window*>(platform.WindowUserData(window))) {
        return that->HandleMessage(window, msg);
    }
    return platform.DefaultWindowProcedure(window, msg);
}

std::intptr_t Win32Window::HandleMessage(WindowHandle window, const WindowMessage& msg)
{
    switch (msg.id) {
    case message::kDestroy:
        // Cleared first so that DestroyTopLevelWindow does the remaining cleanup without
        // destroying the same window again.
        m_window_handle = kNoWindow;
        DestroyTopLevelWindow();
        if (m_exit_on_close) {
            m_platform.PostQuitMessage(0);
        }
        return 0;
    case message::kDpiChanged: m_platform.SetWindowBounds(window, msg.suggestedRect); return 0;
    case message::kSize:
        if (m_child_content != kNoWindow) {
            m_platform.MoveWindow(m_child_content, ClientAreaRect(), true);
        }
        return 0;
    case message::kActivate:
        if (m_child_content != kNoWindow) {
            m_platform.SetFocus(m_child_content);
        }
        return 0;
    case message::kColorizationChanged: ApplySystemThemeToTitleBar(m_platform, window); return 0;
    default: return m_platform.DefaultWindowProcedure(window, msg);
    }
}

void ApplySystemThemeToTitleBar(Platform& platform, WindowHandle window)
{
    const std::optional<std::uint32_t> lightTheme = platform.ReadRegistryDword(
        RegistryRoot::CurrentUser, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QStringLiteral("AppsUseLightTheme"));
    if (!lightTheme) {
        return;
    }
    // Only a stored 0 means dark; any other value switches the dark title bar off.
    platform.SetDarkTitleBar(window, *lightTheme == 0);
}

} // namespace movra::host
