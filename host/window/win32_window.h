#pragma once

#include "host/platform/engine_api.h"
#include "host/platform/platform.h"

#include <QString>

#include <cstdint>

namespace movra::host {

// The class name of the host's top-level window; the window-chrome plug-in finds the main window
// by it.
inline constexpr char16_t kHostWindowClassName[] = u"MOVRA_QUARRO_HOST_WINDOW";
inline constexpr int kHostIconResource = 101;

// One top-level window of the host: class registration, creation scaled to the monitor's DPI,
// the title bar that follows the system theme, the window's own messages and its destruction.
class Win32Window
{
public:
    Win32Window(Platform& platform, EmbeddingApi& embedding);
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden; origin and size are logical pixels (96 DPI).  Replaces an earlier
    // window.  False if the window or its content cannot be made.
    bool CreateTopLevelWindow(const QString& title, Point origin, Size size);
    void DestroyTopLevelWindow();
    void AttachContentWindow(WindowHandle content);
    void SetExitOnClose(bool exitOnClose);
    bool ShowNormal();
    Rect ClientAreaRect();

    WindowHandle window_handle() const { return m_window_handle; }
    WindowHandle child_content() const { return m_child_content; }

    virtual std::intptr_t HandleMessage(WindowHandle window, const WindowMessage& msg);

    // The window procedure of the class.
    static std::intptr_t StaticWindowProc(Platform& platform, WindowHandle window, const WindowMessage& msg);

    static int live_window_count();

protected:
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

    Platform& platform() { return m_platform; }
    EmbeddingApi& embedding() { return m_embedding; }

private:
    Platform& m_platform;
    EmbeddingApi& m_embedding;
    bool m_exit_on_close = false;
    WindowHandle m_window_handle = kNoWindow;
    WindowHandle m_child_content = kNoWindow;
};

// Gives the window a dark title bar when the user chose dark apps; leaves it alone when the setting
// cannot be read.
void ApplySystemThemeToTitleBar(Platform& platform, WindowHandle window);

// The window's bounds for a logical origin and size at the given DPI, truncated toward zero.
Rect ScaledWindowBounds(Point origin, Size size, unsigned dpi);

} // namespace movra::host
