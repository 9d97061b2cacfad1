#pragma once

#include "host/platform/platform.h"

#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace movra::host {

// What the engine is started with: paths relative to the program's folder.
struct EngineProject
{
    QString assetsPath;
    QString icuDataPath;
    QString aotLibraryPath;
    QString entrypoint;                           // empty: the application's default entry point
    std::vector<std::string> entrypointArguments; // UTF-8
    friend bool operator==(const EngineProject&, const EngineProject&) = default;
};

// The answer of a plug-in method.
struct MethodResult
{
    enum class Status { Success, Error, NotImplemented };
    Status status = Status::NotImplemented;
    QJsonValue value;
    QString error;

    static MethodResult Success(QJsonValue v = {}) { return {Status::Success, std::move(v), {}}; }
    static MethodResult Failure(QString message) { return {Status::Error, {}, std::move(message)}; }
    static MethodResult NotImplemented() { return {}; }
};

using MethodHandler = std::function<MethodResult(const QString& method, const QJsonValue& arguments)>;
// Returns a result when the delegate handled the top-level window's message.
using TopLevelMessageDelegate = std::function<std::optional<std::intptr_t>(WindowHandle, const WindowMessage&)>;

// Through a registrar a plug-in installs its channels.
class PluginRegistrar
{
public:
    virtual ~PluginRegistrar() = default;
    virtual QString PluginName() const = 0;
    // The engine's view (a child of the host window once it is attached); may be null.
    virtual QWidget* View() const = 0;
    virtual void SetMethodHandler(const QString& channel, MethodHandler handler) = 0;
    // Sends an event to the application's receiver of the channel, if it has one.
    virtual void SendEvent(const QString& channel, const QJsonValue& event) = 0;
    virtual void AddTopLevelMessageDelegate(TopLevelMessageDelegate delegate) = 0;
};

// A running engine.
class Engine
{
public:
    virtual ~Engine() = default;
    virtual std::optional<std::intptr_t> HandleTopLevelWindowMessage(WindowHandle window, const WindowMessage& msg) = 0;
    virtual void ReloadSystemFonts() = 0;
    // Runs once after the next frame; a later call replaces a pending callback.
    virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
    virtual PluginRegistrar* RegistrarForPlugin(const QString& pluginName) = 0;
};

class EngineView
{
public:
    virtual ~EngineView() = default;
    virtual WindowHandle NativeWindow() = 0;
};

// Owns the engine and its view.  Destroying it releases both: the view goes away and the engine
// (with the application) shuts down.
class ViewController
{
public:
    virtual ~ViewController() = default;
    virtual Engine* engine() = 0;   // null when the engine could not start
    virtual EngineView* view() = 0; // null when the view could not be made
    virtual void ForceRedraw() = 0;
};

// The engine's embedding interface.
class EmbeddingApi
{
public:
    virtual ~EmbeddingApi() = default;
    virtual std::unique_ptr<ViewController> CreateViewController(int width, int height,
                                                                 const EngineProject& project) = 0;
    // 96 means 100 %.
    virtual unsigned DpiForMonitor(MonitorHandle monitor) = 0;
    virtual void ResyncOutputStreams() = 0;
};

} // namespace movra::host
