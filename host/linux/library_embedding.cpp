/*
 * Runs the application out of a shared library in the host's own process and joins it to the
 * plug-ins through a C table of functions. CreateViewController checks the project's paths, then
 * Start loads the library, calls its entry point with that table and an empty widget, and
 * registers the filled widget with the platform. Calls from the application pass through the
 * table's static functions to handlers stored by channel name; plug-in events go the opposite way
 * through a second map. Failures are printed, and the caller sees them as a controller whose
 * engine or view is null. On release the order matters: frames stop, the application shuts down,
 * the widget goes, and the engine, which holds the table, goes last.
 */
#include "host/linux/library_embedding.h"

#include "host/app_abi/movra_app_abi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <utility>

namespace movra::host {

namespace {

void ReportFailure(const QString& text)
{
    // The embedding reports on the error stream; the host itself only sees the missing view.
    std::fprintf(stderr, "movra engine: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A project path inside the program's folder: relative and without "..".
QString ResolveInside(const QString& folder, const QString& relative)
{
    // An empty result means the path is refused; CreateViewController tests for it before it
    // touches the disk. An unknown program folder therefore refuses every path.
    if (folder.isEmpty() || relative.isEmpty() || QDir::isAbsolutePath(relative)) {
        return {};
    }
    QString normalised = relative;
    // Backslashes are turned into slashes before the split, so that "data\..\x" falls into the
    // parts "data", ".." and "x" and is refused like its slash form.
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Parts are compared whole: a name such as "..data" passes, a bare ".." does not. With no ".."
    // left, cleanPath below cannot climb out of the folder.
    if (parts.contains(QLatin1String(".."))) {
        return {};
    }
    return QDir::cleanPath(folder + QLatin1Char('/') + normalised);
}

QByteArray ToJson(const QJsonValue& value)
{
    // A JSON document holds only arrays and objects; wrap the value and cut the brackets off.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 5 becomes "[5]", three bytes long, so mid(1, 1) leaves "5".
    return text.mid(1, text.size() - 2);
}

// Parses any JSON value, bare numbers and strings included. No text at all gives a JSON null,
// while malformed text gives nullopt, so InvokeMethod can tell "no arguments" from "bad
// arguments".
std::optional<QJsonValue> FromJson(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return QJsonValue();
    }
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + QByteArray(text) + QByteArray("]"), &error);
    // The size check catches text that is valid only because of the added brackets: "1,2" turns
    // into an array of two, and a lone space into an empty one. Both are refused.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        return std::nullopt;
    }
    return document.array().at(0);
}

// Declared ahead because the two classes need each other: the registrar refers to the engine, and
// the engine owns the registrars.
class LibraryEngine;

// Passes each request on to the engine and keeps nothing but the plug-in's name. Channels are
// therefore shared by all plug-ins: if two of them set a handler on the same channel, the later
// one replaces the earlier.
class LibraryRegistrar final : public PluginRegistrar
{
public:
    LibraryRegistrar(LibraryEngine& engine, QString name) : m_engine(engine), m_name(std::move(name)) {}
    QString PluginName() const override { return m_name; }
    QWidget* View() const override;
    void SetMethodHandler(const QString& channel, MethodHandler handler) override;
    void SendEvent(const QString& channel, const QJsonValue& event) override;
    void AddTopLevelMessageDelegate(TopLevelMessageDelegate delegate) override;

private:
    // The engine owns this registrar through m_registrars, so the reference stays valid for the
    // registrar's whole life.
    LibraryEngine& m_engine;
    QString m_name;
};

// The host's side of the C interface. The table m_host contains this object's address and pointers
// into its vectors, so the engine has to stay where it was built; the controller keeps it behind a
// unique_ptr.
class LibraryEngine final : public Engine
{
public:
    explicit LibraryEngine(std::vector<std::string> arguments) : m_arguments(std::move(arguments))
    {
        // The pointers are taken once the strings are in their final place. A short string may
        // keep its characters inside the string object, so adding to m_arguments later could leave
        // these pointers dangling.
        for (const std::string& argument : m_arguments) {
            m_argumentPointers.push_back(argument.c_str());
        }
        m_host.abi_version = MOVRA_APP_ABI_VERSION;
        m_host.struct_size = sizeof(MovraAppHost);
        m_host.argument_count = static_cast<int>(m_argumentPointers.size());
        m_host.arguments = m_argumentPointers.data();
        // The application hands this pointer back as the first parameter of both functions, which
        // is how the static members find their engine.
        m_host.host_data = this;
        m_host.invoke_method = &LibraryEngine::InvokeMethod;
        m_host.set_event_handler = &LibraryEngine::SetEventHandler;
    }

    // Returns the member itself, not a copy, because the application may go on using the table
    // until its shutdown function has run.
    const MovraAppHost& Host(QWidget* slot)
    {
        m_view = slot;
        m_host.view_slot = slot;
        return m_host;
    }
    QWidget* view() const { return m_view.data(); }

    std::optional<std::intptr_t> HandleTopLevelWindowMessage(WindowHandle window, const WindowMessage& msg) override
    {
        // Delegates are asked in the order they were added. The first one that returns a value
        // ends the search, and later ones do not see the message; nullopt tells the caller that
        // nobody handled it.
        for (const TopLevelMessageDelegate& delegate : m_delegates) {
            if (const std::optional<std::intptr_t> result = delegate(window, msg)) {
                return result;
            }
        }
        return std::nullopt;
    }

    void ReloadSystemFonts() override
    {
        // Qt has no public way to rescan the installed fonts; lay out and repaint with what it has.
        if (QWidget* view = m_view.data()) {
            view->updateGeometry();
            view->update();
        }
    }

    // There is room for one callback: setting another before the next frame replaces the one that
    // was waiting.
    void SetNextFrameCallback(std::function<void()> callback) override { m_nextFrame = std::move(callback); }

    PluginRegistrar* RegistrarForPlugin(const QString& pluginName) override
    {
        // The lookup adds an empty entry for a new name, which is filled at once. Asking again
        // with the same name returns the same registrar, and the pointer stays good as long as the
        // engine lives.
        std::unique_ptr<LibraryRegistrar>& registrar = m_registrars[pluginName];
        if (!registrar) {
            registrar = std::make_unique<LibraryRegistrar>(*this, pluginName);
        }
        return registrar.get();
    }

    // Renders the view once and then runs the pending frame callback.
    void ProduceFrame()
    {
        QWidget* view = m_view.data();
        // With the view gone, a waiting callback is kept and not run.
        if (view == nullptr) {
            return;
        }
        // With nobody waiting for the frame, an ordinary repaint request is enough and the
        // off-screen rendering is saved.
        if (!m_nextFrame) {
            view->update();
            return;
        }
        (void)view->grab(); // lays the view out and paints it off screen
        // The slot is emptied before the call, so the callback runs once and may itself set the
        // callback for the next frame without having it wiped afterwards.
        std::function<void()> callback = std::exchange(m_nextFrame, {});
        callback();
    }

    void SetMethodHandler(const QString& channel, MethodHandler handler)
    {
        // An empty handler removes the channel; calls to it then get MOVRA_APP_NOT_IMPLEMENTED.
        if (handler) {
            m_handlers[channel] = std::move(handler);
        } else {
            m_handlers.erase(channel);
        }
    }

    void SendEvent(const QString& channel, const QJsonValue& event)
    {
        const auto it = m_eventHandlers.find(channel);
        // An event on a channel without a receiver is dropped, not kept for a receiver that is set
        // later.
        if (it == m_eventHandlers.end()) {
            return;
        }
        const QByteArray json = ToJson(event);
        const QByteArray name = channel.toUtf8();
        // The pair holds the function and the user pointer it was registered with. Both texts are
        // locals here, so a receiver that needs them later must copy them.
        it->second.first(it->second.second, name.constData(), json.constData(), static_cast<size_t>(json.size()));
    }

    void AddDelegate(TopLevelMessageDelegate delegate) { m_delegates.push_back(std::move(delegate)); }

private:
    // Finds the channel's handler, parses the arguments, runs the handler and passes its result to
    // the reply, all before it returns. The channel is looked up first, so an unknown channel
    // gives MOVRA_APP_NOT_IMPLEMENTED even when the arguments are malformed too.
    static int InvokeMethod(void* hostData, const char* channel, const char* method, const char* argumentsJson,
                            MovraAppReplyFn reply, void* replyUser)
    {
        auto* self = static_cast<LibraryEngine*>(hostData);
        if (self == nullptr || channel == nullptr || method == nullptr) {
            return MOVRA_APP_BAD_ARGUMENTS;
        }
        const auto handler = self->m_handlers.find(QString::fromUtf8(channel));
        if (handler == self->m_handlers.end()) {
            return MOVRA_APP_NOT_IMPLEMENTED;
        }
        const std::optional<QJsonValue> arguments = FromJson(argumentsJson);
        // Malformed text such as "{" ends here: neither the handler nor the reply is called.
        if (!arguments) {
            return MOVRA_APP_BAD_ARGUMENTS;
        }
        MethodResult result;
        try {
            // Copy the handler: it may replace itself while it runs.
            const MethodHandler run = handler->second;
            result = run(QString::fromUtf8(method), *arguments);
        } catch (...) {
            result = MethodResult::Failure(QStringLiteral("The plug-in failed."));
        }
        int status = MOVRA_APP_OK;
        QJsonValue payload = result.value;
        switch (result.status) {
        // Leaves before the reply: the application learns of a missing method from the status
        // alone.
        case MethodResult::Status::NotImplemented: return MOVRA_APP_NOT_IMPLEMENTED;
        case MethodResult::Status::Error:
            status = MOVRA_APP_ERROR;
            // A failed call sends the error object in place of whatever value the result holds.
            payload = QJsonObject{{QStringLiteral("error"), result.error}};
            break;
        case MethodResult::Status::Success: break;
        }
        if (reply != nullptr) {
            const QByteArray json = ToJson(payload);
            reply(replyUser, status, json.constData(), static_cast<size_t>(json.size()));
        }
        return status;
    }

    static int SetEventHandler(void* hostData, const char* channel, MovraAppEventFn handler, void* user)
    {
        auto* self = static_cast<LibraryEngine*>(hostData);
        if (self == nullptr || channel == nullptr) {
            return MOVRA_APP_BAD_ARGUMENTS;
        }
        // A null function clears the channel, and clearing one that has no receiver still returns
        // MOVRA_APP_OK. Setting a receiver again replaces both the function and its user pointer.
        if (handler == nullptr) {
            self->m_eventHandlers.erase(QString::fromUtf8(channel));
        } else {
            self->m_eventHandlers[QString::fromUtf8(channel)] = {handler, user};
        }
        return MOVRA_APP_OK;
    }

    // Owns the text that m_argumentPointers, and through it m_host.arguments, points at; it must
    // not change after construction.
    std::vector<std::string> m_arguments;
    std::vector<const char*> m_argumentPointers;
    MovraAppHost m_host{};
    // Turns null by itself when the widget is deleted, so the methods here can test it; the raw
    // view_slot in the table does not.
    QPointer<QWidget> m_view;
    std::function<void()> m_nextFrame;
    std::map<QString, std::unique_ptr<LibraryRegistrar>> m_registrars;
    std::map<QString, MethodHandler> m_handlers;
    std::map<QString, std::pair<MovraAppEventFn, void*>> m_eventHandlers;
    std::vector<TopLevelMessageDelegate> m_delegates;
};

// The forwarding members are defined down here because they need the complete LibraryEngine.
QWidget* LibraryRegistrar::View() const
{
    return m_engine.view();
}

void LibraryRegistrar::SetMethodHandler(const QString& channel, MethodHandler handler)
{
    m_engine.SetMethodHandler(channel, std::move(handler));
}

void LibraryRegistrar::SendEvent(const QString& channel, const QJsonValue& event)
{
    m_engine.SendEvent(channel, event);
}

void LibraryRegistrar::AddTopLevelMessageDelegate(TopLevelMessageDelegate delegate)
{
    m_engine.AddDelegate(std::move(delegate));
}

// Carries just the handle the platform gave out; the widget behind it is released by the
// controller.
class SlotView final : public EngineView
{
public:
    explicit SlotView(WindowHandle handle) : m_handle(handle) {}
    WindowHandle NativeWindow() override { return m_handle; }

private:
    WindowHandle m_handle;
};

// Owns the engine, the slot widget and the view handle. A start that fails midway leaves some of
// these empty, and the destructor copes with each being absent.
class LibraryViewController final : public ViewController
{
public:
    explicit LibraryViewController(QtPlatform& platform) : m_platform(platform) {}

    ~LibraryViewController() override
    {
        m_frameContext.reset(); // no frame after release
        // Runs while the slot and the engine still exist, since the application may use its view
        // and the table until this call returns.
        if (m_shutdown != nullptr) {
            m_shutdown();
        }
        m_view.reset();
        if (m_viewHandle != kNoWindow) {
            m_platform.ForgetWindow(m_viewHandle);
        }
        // The slot may have been given a parent window that has already deleted it; the pointer is
        // null then and the delete does nothing.
        delete m_slot.data();
        m_engine.reset();
        // The library stays loaded: Qt keeps type and plug-in registrations that point into it
        // until the process ends.
    }

    Engine* engine() override { return m_engine.get(); }
    EngineView* view() override { return m_view.get(); }

    void ForceRedraw() override
    {
        if (!m_engine || !m_frameContext) {
            return;
        }
        LibraryEngine* engine = m_engine.get();
        // The timer is bound to m_frameContext. Deleting that object discards frames still queued,
        // which is why the lambda can hold a plain engine pointer.
        QTimer::singleShot(0, m_frameContext.get(), [engine] { engine->ProduceFrame(); });
    }

    // Loads the library and runs its entry point; leaves engine and/or view empty on failure.
    void Start(const QString& libraryPath, const QString& entrypoint, std::vector<std::string> arguments, int width,
               int height)
    {
        // Functions are bound on their first call: binding all of them for the library and the
        // libraries it brings (gRPC, protobuf) up front would hold up the first frame. The
        // application is linked with no undefined symbol, so nothing can be missing later.
        void* library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            ReportFailure(QStringLiteral("cannot load the application: %1")
                              .arg(QString::fromLocal8Bit(error != nullptr ? error : "unknown error")));
            return;
        }
        const QByteArray entryName = entrypoint.isEmpty() ? QByteArray(MOVRA_APP_ENTRY_SYMBOL) : entrypoint.toUtf8();
        auto entry = reinterpret_cast<MovraAppMainFn>(dlsym(library, entryName.constData()));
        if (entry == nullptr) {
            ReportFailure(QStringLiteral("the application has no entry point %1").arg(QString::fromUtf8(entryName)));
            return;
        }
        // May be null, as the function is optional. It is held apart until the entry point has
        // been called, so that the destructor does not shut down an application that was never
        // started.
        m_shutdownCandidate = reinterpret_cast<MovraAppShutdownFn>(dlsym(library, MOVRA_APP_SHUTDOWN_SYMBOL));

        m_engine = std::make_unique<LibraryEngine>(std::move(arguments));
        m_frameContext = std::make_unique<QObject>();

        auto* slot = new QWidget();
        slot->setObjectName(QStringLiteral("movraEngineView"));
        m_slot = slot;
        // Width and height arrive in physical pixels and Qt wants logical ones: at a ratio of 2,
        // 1280x720 becomes 640x360.
        const double ratio = slot->screen() != nullptr ? slot->screen()->devicePixelRatio() : 1.0;
        slot->resize(qRound(width / ratio), qRound(height / ratio));

        int status = MOVRA_APP_ERROR;
        try {
            status = entry(&m_engine->Host(slot));
        } catch (...) {
            status = MOVRA_APP_ERROR; // an exception must not cross into the host
        }
        m_shutdown = m_shutdownCandidate; // the application started: it is shut down on release
        // Success needs all of this: a good status, a slot the application has not deleted, and a
        // layout or child widget in it. The slot is tested before it is used, so the order of the
        // conditions matters. On failure it stays unregistered, and the destructor still deletes
        // it.
        if (status != MOVRA_APP_OK || !m_slot ||
            (slot->layout() == nullptr && slot->findChildren<QWidget*>().isEmpty())) {
            ReportFailure(QStringLiteral("the application did not create its view (status %1)").arg(status));
            return;
        }
        m_viewHandle = m_platform.AdoptWidget(slot);
        m_view = std::make_unique<SlotView>(m_viewHandle);
    }

private:
    QtPlatform& m_platform;
    std::unique_ptr<LibraryEngine> m_engine;
    std::unique_ptr<SlotView> m_view;
    std::unique_ptr<QObject> m_frameContext;
    QPointer<QWidget> m_slot;
    WindowHandle m_viewHandle = kNoWindow;
    MovraAppShutdownFn m_shutdownCandidate = nullptr;
    MovraAppShutdownFn m_shutdown = nullptr;
};

} // namespace

LibraryEmbedding::LibraryEmbedding(QtPlatform& platform, QString programFolder)
    : m_platform(platform)
    , m_programFolder(std::move(programFolder))
{
}

QString LibraryEmbedding::ProgramFolder()
{
    // The system keeps this link pointed at the running binary, whatever directory the program was
    // started from.
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    const QString target = executable.symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

// Returns a controller on every path, never null; callers detect a failure by a missing engine()
// or view(). The data file and the asset folder are only checked for presence here, and Start
// receives just the library path.
std::unique_ptr<ViewController> LibraryEmbedding::CreateViewController(int width, int height,
                                                                       const EngineProject& project)
{
    auto controller = std::make_unique<LibraryViewController>(m_platform);
    const QString assets = ResolveInside(m_programFolder, project.assetsPath);
    const QString icuData = ResolveInside(m_programFolder, project.icuDataPath);
    const QString library = ResolveInside(m_programFolder, project.aotLibraryPath);
    if (assets.isEmpty() || icuData.isEmpty() || library.isEmpty()) {
        ReportFailure(QStringLiteral("the engine's files must lie inside the program folder"));
        return controller;
    }
    if (!QFileInfo(icuData).isFile()) {
        ReportFailure(QStringLiteral("missing %1").arg(icuData));
        return controller;
    }
    if (!QFileInfo(assets).isDir()) {
        ReportFailure(QStringLiteral("missing asset folder %1").arg(assets));
        return controller;
    }
    if (!QFileInfo(library).isFile()) {
        ReportFailure(QStringLiteral("missing %1").arg(library));
        return controller;
    }
    controller->Start(library, project.entrypoint, project.entrypointArguments, width, height);
    return controller;
}

unsigned LibraryEmbedding::DpiForMonitor(MonitorHandle monitor)
{
    return QtPlatform::DpiOf(QtPlatform::ScreenFor(monitor));
}

void LibraryEmbedding::ResyncOutputStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace movra::host
