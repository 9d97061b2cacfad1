#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace movra::host {

// Opaque handles of the platform layer; 0 means "none".
using WindowHandle = std::uintptr_t;
using MonitorHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

struct Point
{
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size
{
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The window messages the host reacts to.  The numbers are those of the desktop system the
// host was first written for, so logs read the same on every platform.
namespace message {
inline constexpr std::uint32_t kDestroy = 0x0002;
inline constexpr std::uint32_t kSize = 0x0005;
inline constexpr std::uint32_t kActivate = 0x0006;
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kFontChange = 0x001D;
inline constexpr std::uint32_t kNcCreate = 0x0081;
inline constexpr std::uint32_t kDpiChanged = 0x02E0;
inline constexpr std::uint32_t kColorizationChanged = 0x0320;
} // namespace message

struct WindowMessage
{
    std::uint32_t id = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    Rect suggestedRect;                // kDpiChanged: where the system wants the window
    void* creationParameter = nullptr; // kNcCreate: the object that creates the window
};

inline WindowMessage MessageOf(std::uint32_t id)
{
    WindowMessage msg;
    msg.id = id;
    return msg;
}

class Platform;
using WindowProcedure = std::intptr_t (*)(Platform&, WindowHandle, const WindowMessage&);

struct WindowClass
{
    QString name;
    WindowProcedure procedure = nullptr;
    int iconResource = 0;
    bool redrawOnResize = true; // redraw the whole window when its width or height changes
};

struct WindowCreation
{
    QString className;
    QString title;
    Rect bounds; // physical pixels; the window is created hidden
    void* creationParameter = nullptr;
};

enum class RegistryRoot { CurrentUser, LocalMachine };

// Windows, messages, monitors, the console, the settings registry and COM: everything the host
// needs of the operating system.  One implementation uses Qt; tests use a recording fake.
class Platform
{
public:
    virtual ~Platform() = default;

    // Console.
    virtual bool AttachToParentConsole() = 0;
    virtual bool IsDebuggerPresent() = 0;
    virtual bool AllocateConsole() = 0;
    // Points standard output and error at the new console; false if that failed.
    virtual bool ReopenStandardStreamsOnConsole() = 0;

    // Component model of the UI thread.
    virtual void InitializeCom() = 0;
    virtual void UninitializeCom() = 0;

    // The program's arguments split the platform's way, program name first; nullopt if the
    // command line could not be split.  An argument that was not valid text contains lone
    // surrogates.
    virtual std::optional<QStringList> SplitCommandLine() = 0;

    // A 32-bit number from the settings registry; nullopt if it is missing or of another type.
    virtual std::optional<std::uint32_t> ReadRegistryDword(RegistryRoot root, const QString& key,
                                                           const QString& valueName) = 0;

    virtual bool RegisterWindowClass(const WindowClass& windowClass) = 0;
    virtual void UnregisterWindowClass(const QString& name) = 0;
    // Sends kNcCreate to the class's procedure before it returns; kNoWindow on failure.
    virtual WindowHandle CreateNativeWindow(const WindowCreation& creation) = 0;
    // Sends kDestroy to the window's procedure, then the window is gone.
    virtual void DestroyNativeWindow(WindowHandle window) = 0;
    virtual std::intptr_t DefaultWindowProcedure(WindowHandle window, const WindowMessage& msg) = 0;
    virtual void SetWindowUserData(WindowHandle window, void* data) = 0;
    virtual void* WindowUserData(WindowHandle window) = 0;
    // False when the system has no such facility.
    virtual bool EnableNonClientDpiScaling(WindowHandle window) = 0;
    // Shows the window in its normal state; returns whether it was visible before.
    virtual bool ShowWindowNormal(WindowHandle window) = 0;
    virtual Rect ClientRect(WindowHandle window) = 0;
    virtual void SetParentWindow(WindowHandle child, WindowHandle parent) = 0;
    virtual void MoveWindow(WindowHandle window, const Rect& bounds, bool repaint) = 0;
    // Moves and sizes without changing the stacking order or activating the window.
    virtual void SetWindowBounds(WindowHandle window, const Rect& bounds) = 0;
    virtual void SetFocus(WindowHandle window) = 0;
    virtual void SetDarkTitleBar(WindowHandle window, bool dark) = 0;
    virtual MonitorHandle MonitorNearestPoint(Point point) = 0;

    // Runs until PostQuitMessage; returns the code the quit message carries.
    virtual int RunMessageLoop() = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
};

} // namespace movra::host
