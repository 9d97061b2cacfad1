/*
 * Declares recording fakes for the platform and the embedding interface of the host, so that its
 * startup, window handling and shutdown can be tested without a real system. A test creates one
 * Recorder and passes it to both fakes, which hold it by reference, so it must outlive them. The
 * test sets the knobs, runs the host code, then reads the events and the public state. Knobs are
 * read when the call happens, so changing one midway affects later calls.
 */
#pragma once

#include "host/platform/engine_api.h"
#include "host/platform/platform.h"

#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace movra::host::testing {

// One log shared by the fake platform and the fake engine, so tests can check their order.
struct Recorder
{
    // Kept in call order, so comparing two IndexOf results compares time: with "init_com" at 0 and
    // "run_loop" at 4, COM was initialised first.
    std::vector<std::string> events;
    void Add(std::string event) { events.push_back(std::move(event)); }
    // Index of the first event equal to the text, or -1.
    int IndexOf(const std::string& event) const;
    int Count(const std::string& event) const;
    // Events that start with the prefix, in order.
    std::vector<std::string> WithPrefix(const std::string& prefix) const;
};

// Windows exist here only as map entries. A class must be registered before CreateNativeWindow,
// which otherwise returns kNoWindow.
class RecordingPlatform final : public Platform
{
public:
    explicit RecordingPlatform(Recorder& recorder) : m_recorder(recorder) {}

    // Knobs.
    bool attachConsole = true;
    bool debugger = false;
    bool allocConsole = true;
    std::optional<QStringList> commandLine = QStringList{QStringLiteral("pelvora")};
    // Left empty, the registry read finds no value.
    std::optional<std::uint32_t> appsUseLightTheme;
    // Makes window creation return kNoWindow even for a registered class.
    bool failCreate = false;
    std::function<void()> loopScript; // runs inside RunMessageLoop

    // State.
    struct Window
    {
        QString className;
        // While this is null, Send uses the default procedure.
        WindowProcedure procedure = nullptr;
        // Not owned: destroying the window drops the pointer without deleting what it points to.
        void* userData = nullptr;
        bool visible = false;
        Rect bounds;
    };
    std::map<WindowHandle, Window> windows;
    // Overwritten by each creation attempt, including those that fail.
    std::optional<WindowCreation> lastCreation;
    std::map<QString, WindowProcedure> registeredClasses;
    // The same answer for every window, unaffected by moves or new bounds.
    Rect clientRect{0, 0, 1280, 720};

    // Delivers a message to the window's procedure, as the system would.
    std::intptr_t Send(WindowHandle window, const WindowMessage& msg);
    WindowHandle TopLevel() const;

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
    Recorder& m_recorder;
    // Goes up by one per created window and is not reused, so events of the first window carry
    // 100, as in "show_normal 100".
    WindowHandle m_nextHandle = 100;
};

class RecordingEngine;

class RecordingRegistrar final : public PluginRegistrar
{
public:
    RecordingRegistrar(Recorder& recorder, QString name) : m_recorder(recorder), m_name(std::move(name)) {}
    QString PluginName() const override { return m_name; }
    QWidget* View() const override { return view; }
    void SetMethodHandler(const QString& channel, MethodHandler handler) override;
    void SendEvent(const QString& channel, const QJsonValue& event) override;
    void AddTopLevelMessageDelegate(TopLevelMessageDelegate delegate) override;

    // Kept by channel, so a test can call a handler directly, as the engine side would.
    std::map<QString, MethodHandler> handlers;
    // Holds only the values; the channel of each is found in the recorded "event" text.
    std::vector<QJsonValue> sentEvents;
    // Not owned, and null unless a test sets it.
    QWidget* view = nullptr;

private:
    Recorder& m_recorder;
    QString m_name;
};

// The embedding interface, its engine and controller, recording every call.
class RecordingEngine final : public EmbeddingApi
{
public:
    explicit RecordingEngine(Recorder& recorder) : m_recorder(recorder) {}

    // Knobs.
    unsigned dpi = 96;
    // The controller is still created, but its engine() returns null; failView does the same for
    // view().
    bool failEngine = false;
    bool failView = false;
    std::set<std::uint32_t> claimedMessages; // the engine's hook handles these, result 42
    // Differs from the platform's handles, which start at 100, so "set_parent 7 100" clearly shows
    // the view as the child.
    WindowHandle viewHandle = 7;

    // State.
    std::optional<EngineProject> project;
    // Holds one pending callback; setting another replaces it.
    std::function<void()> nextFrame;
    bool controllerAlive = false;
    // Owned here and not by the controller, so handlers and sent events can still be checked after
    // its release.
    std::map<QString, std::unique_ptr<RecordingRegistrar>> registrars;

    // Runs the pending next-frame callback, as the engine does after drawing.
    void DrawFrame();

    std::unique_ptr<ViewController> CreateViewController(int width, int height, const EngineProject& project) override;
    unsigned DpiForMonitor(MonitorHandle monitor) override;
    void ResyncOutputStreams() override;

private:
    // Lets the controller, which is defined in the source file, write to the private recorder.
    friend class RecordingController;
    Recorder& m_recorder;
};

} // namespace movra::host::testing
