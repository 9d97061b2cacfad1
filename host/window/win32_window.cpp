#include "host/window/win32_window.h"

namespace movra::host {

namespace {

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

Win32Window::Win32Window(Platform& platform, EmbeddingApi& embedding)
    : platform_(platform)
    , embedding_(embedding)
{
    ++g_live_window_count;
}

Win32Window::~Win32Window()
{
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
        platform_.RegisterWindowClass(windowClass);
        WindowClassRegistered() = true;
    }

    const MonitorHandle monitor = platform_.MonitorNearestPoint(origin);
    const unsigned dpi = embedding_.DpiForMonitor(monitor);

    WindowCreation creation;
    creation.className = HostWindowClassName();
    creation.title = title;
    creation.bounds = ScaledWindowBounds(origin, size, dpi);
    creation.creationParameter = this;
    const WindowHandle window = platform_.CreateNativeWindow(creation);
    if (window == kNoWindow) {
        return false;
    }

    ApplySystemThemeToTitleBar(platform_, window);
    return OnWindowCreated();
}

void Win32Window::DestroyTopLevelWindow()
{
    OnWindowDestroyed();
    if (window_handle_ != kNoWindow) {
        const WindowHandle window = window_handle_;
        platform_.DestroyNativeWindow(window);
        window_handle_ = kNoWindow;
    }
    if (g_live_window_count == 0 && WindowClassRegistered()) {
        platform_.UnregisterWindowClass(HostWindowClassName());
        WindowClassRegistered() = false;
    }
}

void Win32Window::AttachContentWindow(WindowHandle content)
{
    child_content_ = content;
    platform_.SetParentWindow(content, window_handle_);
    platform_.MoveWindow(content, ClientAreaRect(), true);
    platform_.SetFocus(content);
}

void Win32Window::SetExitOnClose(bool exitOnClose)
{
    exit_on_close_ = exitOnClose;
}

bool Win32Window::ShowNormal()
{
    return platform_.ShowWindowNormal(window_handle_);
}

Rect Win32Window::ClientAreaRect()
{
    return platform_.ClientRect(window_handle_);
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
            that->window_handle_ = window;
        }
        return platform.DefaultWindowProcedure(window, msg);
    }
    if (auto* that = static_cast<Win32Window*>(platform.WindowUserData(window))) {
        return that->HandleMessage(window, msg);
    }
    return platform.DefaultWindowProcedure(window, msg);
}

std::intptr_t Win32Window::HandleMessage(WindowHandle window, const WindowMessage& msg)
{
    switch (msg.id) {
    case message::kDestroy:
        window_handle_ = kNoWindow;
        DestroyTopLevelWindow();
        if (exit_on_close_) {
            platform_.PostQuitMessage(0);
        }
        return 0;
    case message::kDpiChanged:
        platform_.SetWindowBounds(window, msg.suggestedRect);
        return 0;
    case message::kSize:
        if (child_content_ != kNoWindow) {
            platform_.MoveWindow(child_content_, ClientAreaRect(), true);
        }
        return 0;
    case message::kActivate:
        if (child_content_ != kNoWindow) {
            platform_.SetFocus(child_content_);
        }
        return 0;
    case message::kColorizationChanged:
        ApplySystemThemeToTitleBar(platform_, window);
        return 0;
    default:
        return platform_.DefaultWindowProcedure(window, msg);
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
    platform.SetDarkTitleBar(window, *lightTheme == 0);
}

} // namespace movra::host
