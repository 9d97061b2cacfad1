#include "host/plugins/native_plugins.h"

#include "host/window/win32_window.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace movra::host {

const std::vector<NativePlugin>& NativePlugins()
{
    static const std::vector<NativePlugin> plugins{
        {kWindowChromePlugin, &RegisterWindowChromePlugin},
        {kFileDropPlugin, &RegisterFileDropPlugin},
        {kWebViewWindowPlugin, &RegisterWebViewWindowPlugin},
        {kPushMessagingPlugin, &RegisterPushMessagingPlugin},
        {kSecureStoragePlugin, &RegisterSecureStoragePlugin},
        {kVectorAnimationPlugin, &RegisterVectorAnimationPlugin},
        {kScreenInfoPlugin, &RegisterScreenInfoPlugin},
        // Crash reports are sent by the application's own client; nothing native to register.
        {kCrashReportingPlugin, nullptr},
        {kUrlLauncherPlugin, &RegisterUrlLauncherPlugin},
        {kWindowManagerPlugin, &RegisterWindowManagerPlugin},
        {kWindowToFrontPlugin, &RegisterWindowToFrontPlugin},
    };
    return plugins;
}

void RegisterNativePlugins(Engine& engine)
{
    for (const NativePlugin& plugin : NativePlugins()) {
        PluginRegistrar* registrar = engine.RegistrarForPlugin(QString::fromUtf16(plugin.name));
        if (plugin.registerWith != nullptr && registrar != nullptr) {
            plugin.registerWith(registrar);
        }
    }
}

QWidget* FindHostWindow()
{
    const QString className = QString::fromUtf16(kHostWindowClassName);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property(kWindowClassProperty).toString() == className) {
            return widget;
        }
    }
    return nullptr;
}

// Registrations that do nothing on this platform.

void RegisterWebViewWindowPlugin(PluginRegistrar*)
{
    // No web engine ships with this build, so there are no secondary web-view windows.
}

void RegisterPushMessagingPlugin(PluginRegistrar*)
{
    // Push messages are only started on mobile platforms; on the desktop the plug-in stays idle.
}

void RegisterSecureStoragePlugin(PluginRegistrar*)
{
    // The application keeps its secrets in the desktop's secret service through its own store.
}

void RegisterVectorAnimationPlugin(PluginRegistrar*)
{
    // The application renders its animations itself; nothing native is needed.
}

} // namespace movra::host
