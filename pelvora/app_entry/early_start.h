#pragma once

#include "host/app_abi/movra_app_abi.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace movra {

class AppHost;
class MovraLoadingIndicator;
class WindowControls;

// The entry points of the application part, or why they could not be had.
struct ApplicationPart
{
    MovraAppMainFn main = nullptr;
    MovraAppShutdownFn shutdown = nullptr;
    QString error;
};

// Opens the application part at `path` (an absolute path) and finds its entry points.
ApplicationPart openApplicationPart(const QString& path);

// The first step of every start. Loading the application part binds some thirty thousand symbols
// of gRPC, abseil, protobuf and the charts, which used to keep the window empty for half of the
// start; so the window bar and the loading page as they first look are painted first, by code
// that needs only the design system, and the part is opened once they are on screen. It then
// builds the real root element in the same slot and this preview goes. A configuration the part
// will refuse gets no preview: the part's message is the only thing shown.
class EarlyStart
{
public:
    struct Hooks
    {
        // Called while the preview's first frame is painted.
        std::function<void()> firstFrame;
        // Called once the part has been asked to start, with whether it did.
        std::function<void(bool started)> handedOver;
    };
    using PartLoader = std::function<ApplicationPart()>;

    // The application part is opened no later than this after the preview is built: a window that
    // is not painted (minimised at start) still gets the application.
    static constexpr std::chrono::milliseconds kLatestHandOver{500};

    EarlyStart(const MovraAppHost* host, PartLoader loader, Hooks hooks = {},
               std::chrono::milliseconds latestHandOver = kLatestHandOver);
    ~EarlyStart();
    EarlyStart(const EarlyStart&) = delete;
    EarlyStart& operator=(const EarlyStart&) = delete;

    QWidget* preview() const { return m_preview.data(); }
    bool started() const { return m_started; }

private:
    class PaintWatch;

    void buildPreview(QWidget* slot);
    void handOver();
    void showFailure(const QString& text);

    const MovraAppHost* m_rawHost;
    std::unique_ptr<AppHost> m_host;
    std::unique_ptr<WindowControls> m_window;
    PartLoader m_loader;
    Hooks m_hooks;
    QPointer<QWidget> m_slot;
    QPointer<QWidget> m_preview;
    QPointer<MovraLoadingIndicator> m_progress;
    std::unique_ptr<PaintWatch> m_watch;
    std::unique_ptr<QTimer> m_latest;
    bool m_handOverAsked = false;
    bool m_started = false;
    MovraAppShutdownFn m_shutdown = nullptr;
};

} // namespace movra
