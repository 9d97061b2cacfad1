#pragma once

#include "host/platform/platform.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QScreen;

namespace movra::host {

class QtPlatform;

// A top-level window of the platform layer: turns the widget's events into window messages.
class PlatformTopLevelWidget final : public QWidget
{
public:
    PlatformTopLevelWidget(QtPlatform* platform, WindowHandle handle);
    void Detach() { m_platform = nullptr; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Send(const WindowMessage& msg);
    void WatchScreen();

    QtPlatform* m_platform;
    WindowHandle m_handle;
    QMetaObject::Connection m_screenConnection;
    unsigned m_dpi = 0;
};

// The platform layer on Qt: top-level widgets as windows, screens as monitors, a registry file.
class QtPlatform final : public Platform
{
public:
    // rawArguments: the program's arguments as the system handed them over, program name first.
    QtPlatform(std::vector<QByteArray> rawArguments, QString registryFile);
    ~QtPlatform() override;

    // Makes a widget of the engine known to the platform (as a child window).
    WindowHandle AdoptWidget(QWidget* widget);
    // Forgets a widget that its owner is about to delete.
    void ForgetWindow(WindowHandle window);
    QWidget* WidgetFor(WindowHandle window) const;

    static QScreen* ScreenFor(MonitorHandle monitor);
    static unsigned DpiOf(const QScreen* screen);

    bool AttachToParentConsole() override;
    bool IsDebuggerPresent() override;
    bool AllocateConsole() override;
    bool ReopenStandardStreamsOnConsole() override;
    void InitializeCom() override;
    void UninitializeCom() override;
    std::optional<QStringList> SplitCommandLine() override;
    std::optional<std::uint32_t> ReadRegistryDword(RegistryRoot root, const QString& key,
                                                   const QString& valueName) override;
    bool RegisterWindowClass(const WindowClass& windowClass) override;
    void UnregisterWindowClass(const QString& name) override;
    WindowHandle CreateNativeWindow(const WindowCreation& creation) override;
    void DestroyNativeWindow(WindowHandle window) override;
    std::intptr_t DefaultWindowProcedure(WindowHandle window, const WindowMessage& msg) override;
    void SetWindowUserData(WindowHandle window, void* data) override;
    void* WindowUserData(WindowHandle window) override;
    bool EnableNonClientDpiScaling(WindowHandle window) override;
    bool ShowWindowNormal(WindowHandle window) override;
    Rect ClientRect(WindowHandle window) override;
    void SetParentWindow(WindowHandle child, WindowHandle parent) override;
    void MoveWindow(WindowHandle window, const Rect& bounds, bool repaint) override;
    void SetWindowBounds(WindowHandle window, const Rect& bounds) override;
    void SetFocus(WindowHandle window) override;
    void SetDarkTitleBar(WindowHandle window, bool dark) override;
    MonitorHandle MonitorNearestPoint(Point point) override;
    int RunMessageLoop() override;
    void PostQuitMessage(int exitCode) override;

private:
    friend class PlatformTopLevelWidget;
    struct Window
    {
        QPointer<QWidget> widget;
        WindowProcedure procedure = nullptr; // null for adopted child widgets
        void* userData = nullptr;
    };

    std::intptr_t Dispatch(WindowHandle window, const WindowMessage& msg);

    std::vector<QByteArray> m_rawArguments;
    QString m_registryFile;
    QHash<QString, WindowClass> m_classes;
    std::map<WindowHandle, Window> m_windows;
    WindowHandle m_nextHandle = 1;
    int m_dispatchDepth = 0;
    std::optional<int> m_quitCode;
};

} // namespace movra::host
