#pragma once

#include "core/config/app_config.h"
#include "pelvora/app/pelvora.h"

#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QWidget;


namespace movra {

class AppHost;
class CrashReportingClient;
class EarlyTulmConnection;
class OtaTranslationClient;
class Pelvora;
class QuarroRouter;
class WindowControls;
namespace auth {
class DesktopSystemBrowser;
class QtTimerFactory;
} // namespace auth

// Sets up what a start may run without: crash reporting (no client in this build) and the
// over-the-air translation client (configured only with a well-formed token and distribution
// identifier). Each service that stays off is reported by one line at info level, not as an
// error; a token that is given but unusable is a warning. True when the translation client is
// configured and may be asked for updates.
bool setUpOptionalServices(const AppConfig& config, OtaTranslationClient& translations);

// Start-up, in order: the environment's configuration, its logger, crash reporting, the
// translation client, the router, the caches and the root element in the host's view slot.
// Everything lives until the host releases the application. A configuration that would send
// requests without TLS to another machine starts nothing but a message saying so.
class StartUp
{
public:
    StartUp(const AppHost* host, QWidget* viewSlot);
    ~StartUp();

    Pelvora* root() const { return m_root; }
    QuarroRouter& router() { return *m_router; }
    static void reportStartFailure(const char* what);

private:
    AppConfig m_config;
    std::unique_ptr<EarlyTulmConnection> m_backend;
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
