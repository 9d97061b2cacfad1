#pragma once

#include "host/platform/engine_api.h"

#include <QString>

#include <vector>

namespace movra::host {

struct NativePlugin
{
    const char16_t* name;
    // Null for a plug-in whose registrar is requested but which registers nothing.
    void (*registerWith)(PluginRegistrar* registrar);
};

// The native plug-ins in the order they are registered.
const std::vector<NativePlugin>& NativePlugins();

// Asks the engine for each plug-in's registrar, in order, and lets the plug-in register with it.
void RegisterNativePlugins(Engine& engine);

// The host's top-level window (found by its window-class name), or null.
class QWidget* FindHostWindow();
// The property through which a Qt window carries its window-class name.
inline constexpr char kWindowClassProperty[] = "movraWindowClass";

// Plug-in names.
inline constexpr char16_t kWindowChromePlugin[] = u"WindowChromePlugin";
inline constexpr char16_t kFileDropPlugin[] = u"FileDropPlugin";
inline constexpr char16_t kWebViewWindowPlugin[] = u"WebViewWindowPlugin";
inline constexpr char16_t kPushMessagingPlugin[] = u"PushMessagingPlugin";
inline constexpr char16_t kSecureStoragePlugin[] = u"SecureStoragePlugin";
inline constexpr char16_t kVectorAnimationPlugin[] = u"VectorAnimationPlugin";
inline constexpr char16_t kScreenInfoPlugin[] = u"ScreenInfoPlugin";
inline constexpr char16_t kCrashReportingPlugin[] = u"CrashReportingPlugin";
inline constexpr char16_t kUrlLauncherPlugin[] = u"UrlLauncherPlugin";
inline constexpr char16_t kWindowManagerPlugin[] = u"WindowManagerPlugin";
inline constexpr char16_t kWindowToFrontPlugin[] = u"WindowToFrontPlugin";

// Channel names of the plug-ins that install channels.
inline constexpr char16_t kWindowChromeChannel[] = u"movra/window_chrome";
inline constexpr char16_t kFileDropChannel[] = u"movra/file_drop";
inline constexpr char16_t kScreenInfoChannel[] = u"movra/screen_info";
inline constexpr char16_t kUrlLauncherChannel[] = u"movra/url_launcher";
inline constexpr char16_t kWindowManagerChannel[] = u"movra/window_manager";
inline constexpr char16_t kWindowToFrontChannel[] = u"movra/window_to_front";

// Window chrome: configured once before the application starts.
inline constexpr unsigned kChromeCustomFrame = 1u;   // draw without the system frame
inline constexpr unsigned kChromeHideOnStartup = 2u; // the application shows the window itself
void ConfigureWindowChrome(unsigned flags);
unsigned WindowChromeFlags();

void RegisterWindowChromePlugin(PluginRegistrar* registrar);
void RegisterFileDropPlugin(PluginRegistrar* registrar);
void RegisterWebViewWindowPlugin(PluginRegistrar* registrar);
void RegisterPushMessagingPlugin(PluginRegistrar* registrar);
void RegisterSecureStoragePlugin(PluginRegistrar* registrar);
void RegisterVectorAnimationPlugin(PluginRegistrar* registrar);
void RegisterScreenInfoPlugin(PluginRegistrar* registrar);
void RegisterUrlLauncherPlugin(PluginRegistrar* registrar);
void RegisterWindowManagerPlugin(PluginRegistrar* registrar);
void RegisterWindowToFrontPlugin(PluginRegistrar* registrar);

// Whether the URL launcher opens this address (web pages and mail only, never local files or
// other programs' schemes).
bool IsLaunchableUrl(const QString& url);

} // namespace movra::host
