#pragma once

#include "core/components/config/app_config.h"
#include "pelvora/app/pelvora.h"

#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QWidget;

namespace movra {

class AppHost;
class CrashReportingClient;
class OtaTranslationClient;
class Pelvora;
class QuarroRouter;
class WindowControls;
namespace auth {
class DesktopSystemBrowser;
class QtTimerFactory;
} // namespace auth

// Start-up, in order: the environment's configuration, its logger, crash reporting, the
// translation client, the router, the caches and the root element in the host's view slot.
// Everything lives until the host releases the application.
class StartUp {
public:
    StartUp(const AppHost* host, QWidget* viewSlot);
    ~StartUp();

    Pelvora* root() const { return m_root; }
    QuarroRouter& router() { return *m_router; }
    static void reportStartFailure(const char* what);

private:
    AppConfig m_config;
    std::shared_ptr<CrashReportingClient> m_crashReporting;
    std::unique_ptr<OtaTranslationClient> m_translations;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<auth::DesktopSystemBrowser> m_browser;
    std::unique_ptr<auth::QtTimerFactory> m_timers;
    std::unique_ptr<WindowControls> m_window;
    std::unique_ptr<QuarroRouter> m_router;
    QPointer<Pelvora> m_root;
};

} // namespace movra
