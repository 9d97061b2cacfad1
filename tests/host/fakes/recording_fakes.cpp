/*
 * Implements the fakes by writing most calls as text into one shared Recorder and keeping just
 * enough state for host code to run without real windows or a real engine. Window messages pass
 * through Send to the registered procedure, or to the default procedure if there is none; creating
 * and destroying a window send their own messages on the way. The engine builds the controller,
 * which reports back into the engine by reference, so the engine must outlive it. Tests compare
 * the recorded texts, so their wording and spacing must stay stable.
 */
#include "tests/host/fakes/recording_fakes.h"

#include <algorithm>

namespace movra::host::testing {

namespace {

std::string Text(const QString& text)
{
    return text.toStdString();
}

// Writes the edges, not a size: left, top, right, bottom, such as "0 0 1280 720".
std::string RectText(const Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

} // namespace

int Recorder::IndexOf(const std::string& event) const
{
    const auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

// Compares whole texts, so arguments belong to the match: "show_normal 100" is counted,
// "show_normal" alone is not. WithPrefix serves the looser search.
int Recorder::Count(const std::string& event) const
{
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

std::vector<std::string> Recorder::WithPrefix(const std::string& prefix) const
{
    std::vector<std::string> result;
    for (const std::string& event : events) {
        // rfind with position 0 can match only at the start, which makes this a starts-with test
        // that does not scan the rest.
        if (event.rfind(prefix, 0) == 0) {
            result.push_back(event);
        }
    }
    return result;
}

// ---- platform -----------------------------------------------------------------------------

std::intptr_t RecordingPlatform::Send(WindowHandle window, const WindowMessage& msg)
{
    const auto it = windows.find(window);
    if (it == windows.end() || it->second.procedure == nullptr) {
        return DefaultWindowProcedure(window, msg);
    }
    // The procedure may destroy its own window, which erases the map entry, so the iterator must
    // not be used after this call.
    return it->second.procedure(*this, window, msg);
}

WindowHandle RecordingPlatform::TopLevel() const
{
    // The map is sorted by handle and handles count upwards, so among created windows this is the
    // oldest one still open.
    return windows.empty() ? kNoWindow : windows.begin()->first;
}

bool RecordingPlatform::AttachToParentConsole()
{
    m_recorder.Add("attach_console");
    return attachConsole;
}

bool RecordingPlatform::IsDebuggerPresent()
{
    return debugger;
}

bool RecordingPlatform::AllocateConsole()
{
    m_recorder.Add("alloc_console");
    return allocConsole;
}

bool RecordingPlatform::ReopenStandardStreamsOnConsole()
{
    m_recorder.Add("reopen_streams");
    return true;
}

void RecordingPlatform::InitializeCom()
{
    m_recorder.Add("init_com");
}

void RecordingPlatform::UninitializeCom()
{
    m_recorder.Add("uninit_com");
}

std::optional<QStringList> RecordingPlatform::SplitCommandLine()
{
    return commandLine;
}

std::optional<std::uint32_t> RecordingPlatform::ReadRegistryDword(RegistryRoot root, const QString& key,
                                                                  const QString& valueName)
{
    m_recorder.Add("read_registry " + Text(key) + " " + Text(valueName));
    // One value is known, the light theme setting under the current user. With appsUseLightTheme
    // unset it reads as absent, like any other key.
    if (root == RegistryRoot::CurrentUser &&
        key == QLatin1String("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize") &&
        valueName == QLatin1String("AppsUseLightTheme")) {
        return appsUseLightTheme;
    }
    return std::nullopt;
}

bool RecordingPlatform::RegisterWindowClass(const WindowClass& windowClass)
{
    m_recorder.Add("register_class " + Text(windowClass.name));
    // emplace does not overwrite: registering a name a second time returns false and keeps the
    // first procedure.
    return registeredClasses.emplace(windowClass.name, windowClass.procedure).second;
}

void RecordingPlatform::UnregisterWindowClass(const QString& name)
{
    m_recorder.Add("unregister_class " + Text(name));
    registeredClasses.erase(name);
}

WindowHandle RecordingPlatform::CreateNativeWindow(const WindowCreation& creation)
{
    // Stored and recorded before the checks, so a failed attempt can be inspected as well.
    lastCreation = creation;
    m_recorder.Add("create_window " + RectText(creation.bounds));
    if (failCreate || registeredClasses.count(creation.className) == 0) {
        return kNoWindow;
    }
    const WindowHandle handle = m_nextHandle++;
    Window window;
    window.className = creation.className;
    // Copied into the window, so unregistering the class later does not cut off windows that are
    // already open.
    window.procedure = registeredClasses.at(creation.className);
    window.bounds = creation.bounds;
    // Must happen before Send, which looks the handle up in this map. Otherwise the create message
    // would go to the default procedure instead of the window's own.
    windows[handle] = window;
    WindowMessage create;
    create.id = message::kNcCreate;
    create.creationParameter = creation.creationParameter;
    Send(handle, create);
    return handle;
}

void RecordingPlatform::DestroyNativeWindow(WindowHandle window)
{
    // Recorded before the lookup, so destroying a window twice shows two events but sends only one
    // destroy message.
    m_recorder.Add("destroy_window " + std::to_string(window));
    if (windows.count(window) == 0) {
        return;
    }
    // The entry has to exist while the message is handled, so that the procedure is found and can
    // still fetch its user data. Erasing by key afterwards is harmless if the procedure has
    // already removed the window.
    Send(window, MessageOf(message::kDestroy));
    windows.erase(window);
}

std::intptr_t RecordingPlatform::DefaultWindowProcedure(WindowHandle window, const WindowMessage& msg)
{
    m_recorder.Add("default_proc " + std::to_string(msg.id));
    // A close message that the procedure passes on ends here and destroys the window, which sends
    // the destroy message back to that same procedure. Other messages are only recorded.
    if (msg.id == message::kClose) {
        DestroyNativeWindow(window);
    }
    return 0;
}

void RecordingPlatform::SetWindowUserData(WindowHandle window, void* data)
{
    windows[window].userData = data;
}

void* RecordingPlatform::WindowUserData(WindowHandle window)
{
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.userData;
}

bool RecordingPlatform::EnableNonClientDpiScaling(WindowHandle)
{
    m_recorder.Add("non_client_dpi_scaling");
    return true;
}

bool RecordingPlatform::ShowWindowNormal(WindowHandle window)
{
    m_recorder.Add("show_normal " + std::to_string(window));
    bool& visible = windows[window].visible;
    // Returns the earlier visibility: false for the first show, true for the next.
    return std::exchange(visible, true);
}

Rect RecordingPlatform::ClientRect(WindowHandle)
{
    return clientRect;
}

void RecordingPlatform::SetParentWindow(WindowHandle child, WindowHandle parent)
{
    m_recorder.Add("set_parent " + std::to_string(child) + " " + std::to_string(parent));
}

void RecordingPlatform::MoveWindow(WindowHandle window, const Rect& bounds, bool repaint)
{
    // Like SetWindowBounds, this only records the call; the bounds stored for the window stay as
    // they were at creation.
    m_recorder.Add("move_window " + std::to_string(window) + " " + RectText(bounds) + (repaint ? " repaint" : ""));
}

void RecordingPlatform::SetWindowBounds(WindowHandle window, const Rect& bounds)
{
    m_recorder.Add("set_bounds " + std::to_string(window) + " " + RectText(bounds));
}

void RecordingPlatform::SetFocus(WindowHandle window)
{
    m_recorder.Add("set_focus " + std::to_string(window));
}

void RecordingPlatform::SetDarkTitleBar(WindowHandle window, bool dark)
{
    m_recorder.Add("dark_title_bar " + std::to_string(window) + (dark ? " 1" : " 0"));
}

MonitorHandle RecordingPlatform::MonitorNearestPoint(Point point)
{
    m_recorder.Add("monitor_from_point " + std::to_string(point.x) + " " + std::to_string(point.y));
    return 1;
}

int RecordingPlatform::RunMessageLoop()
{
    m_recorder.Add("run_loop");
    // The script takes the place of incoming messages, so whatever it triggers lands between
    // "run_loop" and "loop_ended". The loop ends when the script returns, not through
    // PostQuitMessage.
    if (loopScript) {
        loopScript();
    }
    m_recorder.Add("loop_ended");
    return 0;
}

void RecordingPlatform::PostQuitMessage(int exitCode)
{
    m_recorder.Add("post_quit " + std::to_string(exitCode));
}

// ---- engine -------------------------------------------------------------------------------

void RecordingRegistrar::SetMethodHandler(const QString& channel, MethodHandler handler)
{
    m_recorder.Add("channel " + Text(m_name) + " " + Text(channel));
    // A later handler for the same channel replaces the earlier one.
    handlers[channel] = std::move(handler);
}

void RecordingRegistrar::SendEvent(const QString& channel, const QJsonValue& event)
{
    m_recorder.Add("event " + Text(channel));
    sentEvents.push_back(event);
}

void RecordingRegistrar::AddTopLevelMessageDelegate(TopLevelMessageDelegate)
{
    m_recorder.Add("delegate " + Text(m_name));
}

// One object plays controller, engine and view, so engine() and view() hand out the object itself.
// What tests want to see is kept in the RecordingEngine, because the controller belongs to the
// host code and may be gone by then.
class RecordingController final : public ViewController, public Engine, public EngineView
{
public:
    explicit RecordingController(RecordingEngine& owner) : m_owner(owner) { m_owner.controllerAlive = true; }
    ~RecordingController() override
    {
        m_owner.m_recorder.Add("release_controller");
        m_owner.controllerAlive = false;
        // Drops a pending callback, which may refer to objects that go away with the controller. A
        // later DrawFrame then runs nothing.
        m_owner.nextFrame = nullptr;
    }

    Engine* engine() override { return m_owner.failEngine ? nullptr : this; }
    EngineView* view() override { return m_owner.failView ? nullptr : this; }
    void ForceRedraw() override { m_owner.m_recorder.Add("force_redraw"); }

    std::optional<std::intptr_t> HandleTopLevelWindowMessage(WindowHandle, const WindowMessage& msg) override
    {
        // A claimed message returns 42, a value that tests can recognise; an empty result means
        // the engine did not handle the message.
        if (m_owner.claimedMessages.count(msg.id) != 0) {
            m_owner.m_recorder.Add("engine_handled " + std::to_string(msg.id));
            return 42;
        }
        return std::nullopt;
    }
    void ReloadSystemFonts() override { m_owner.m_recorder.Add("reload_fonts"); }
    void SetNextFrameCallback(std::function<void()> callback) override
    {
        m_owner.m_recorder.Add("set_next_frame");
        m_owner.nextFrame = std::move(callback);
    }
    PluginRegistrar* RegistrarForPlugin(const QString& pluginName) override
    {
        m_owner.m_recorder.Add("registrar " + Text(pluginName));
        // The first request creates an empty slot that is filled below, and later requests for the
        // name get the same registrar. The engine owns it, so the returned pointer stays valid
        // after the controller is released.
        auto& registrar = m_owner.registrars[pluginName];
        if (!registrar) {
            registrar = std::make_unique<RecordingRegistrar>(m_owner.m_recorder, pluginName);
        }
        return registrar.get();
    }

    WindowHandle NativeWindow() override { return m_owner.viewHandle; }

private:
    RecordingEngine& m_owner;
};

void RecordingEngine::DrawFrame()
{
    m_recorder.Add("frame");
    if (nextFrame) {
        // Emptied before the call, so each callback runs once, and one that asks for another frame
        // while running keeps its new request.
        std::function<void()> callback = std::exchange(nextFrame, nullptr);
        callback();
    }
}

std::unique_ptr<ViewController> RecordingEngine::CreateViewController(int width, int height, const EngineProject& p)
{
    m_recorder.Add("create_controller " + std::to_string(width) + " " + std::to_string(height));
    project = p;
    return std::make_unique<RecordingController>(*this);
}

unsigned RecordingEngine::DpiForMonitor(MonitorHandle)
{
    return dpi;
}

void RecordingEngine::ResyncOutputStreams()
{
    m_recorder.Add("resync_streams");
}

} // namespace movra::host::testing
