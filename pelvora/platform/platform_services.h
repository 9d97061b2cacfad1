#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace movra {

enum class RegistryRoot { localMachine, currentUser };

// A read of the system's settings registry: only whether a key opens.
class RegistryReader
{
public:
    virtual ~RegistryReader() = default;
    virtual bool keyOpens(RegistryRoot root, const QString& key) const = 0;
};

// The registry of this platform: a text file in the registry's export format
// ("[HKEY_LOCAL_MACHINE\SOFTWARE\…]" key lines), read anew at each question. A missing or
// unreadable file holds no key.
class RegFileRegistryReader final : public RegistryReader
{
public:
    explicit RegFileRegistryReader(QString path = defaultPath());
    // $XDG_CONFIG_HOME/movra-quarro/registry.reg
    static QString defaultPath();
    bool keyOpens(RegistryRoot root, const QString& key) const override;
    // The key names in a file's text, as "HKEY_…\path" in lower case.
    static QStringList keysOf(const QString& text);

private:
    QString m_path;
};

// Whether this PC is itself a box: such a PC runs full screen and its sign-in offers the
// recovery mode. Asked anew every time; nothing is cached.
class CheckPlatformDependencies
{
public:
    static constexpr const char* kBoxKey = "SOFTWARE\\WOW6432Node\\Kivo GmbH\\MovraTavrin";
    explicit CheckPlatformDependencies(std::shared_ptr<const RegistryReader> registry);
    bool isDeviceATavrinBox() const;

private:
    std::shared_ptr<const RegistryReader> m_registry;
};

// The host window as the window-manager and window-chrome plug-ins offer it.
class WindowControls
{
public:
    virtual ~WindowControls() = default;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void maximize() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual void minimize() = 0;
    virtual void maximizeOrRestore() = 0;
    virtual void close() = 0;
    virtual void startDragging() = 0;
};

// Shows the window when the loading page is left: shown, focused, then full screen on a box
// PC and maximised everywhere else.
class WindowSizeManager
{
public:
    static void resizeWindow(WindowControls& window, const CheckPlatformDependencies& platform);
};

} // namespace movra
