// The entry point the host opens (data/app.so): paints the loading page at once and opens the
// application part beside it (data/app_main.so) once the page is on screen.
#include "host/app_abi/app_host.h"
#include "host/app_abi/app_identity.h"
#include "host/app_abi/movra_app_abi.h"
#include "pelvora/app_entry/early_start.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

std::unique_ptr<movra::EarlyStart> g_start;

// The application part lies beside this library, whatever the working directory is.
QString applicationPartPath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&applicationPartPath), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const QFileInfo self(QFile::decodeName(info.dli_fname));
    return self.absolutePath() + QStringLiteral("/app_main.so");
}

// A start measured to the loading page's first frame (the run ends once the part started)...
bool measuringFirstFrame()
{
#ifndef MOVRA_PRODUCTION
    return qEnvironmentVariableIsSet("MOVRA_TEST_QUIT_AFTER_FIRST_FRAME");
#else
    return false;
#endif
}

// ...or to the settled sign-in page, which the application part reports and ends the run at.
bool measuringToSignIn()
{
#ifndef MOVRA_PRODUCTION
    return qEnvironmentVariableIsSet("MOVRA_TEST_QUIT_AFTER_SIGN_IN_PAGE");
#else
    return false;
#endif
}

bool measuringStartUp()
{
    return measuringFirstFrame() || measuringToSignIn();
}

movra::EarlyStart::Hooks hooks()
{
    movra::EarlyStart::Hooks hooks;
#ifndef MOVRA_PRODUCTION
    // Start-up measurements: report the loading page's first frame, start the application part,
    // report whether it started and end the run.
    if (measuringStartUp()) {
        hooks.firstFrame = [] {
            std::fprintf(stdout, "movra: first frame\n");
            std::fflush(stdout);
            // The part would otherwise report its own loading page and end the run there.
            qunsetenv("MOVRA_TEST_QUIT_AFTER_FIRST_FRAME");
        };
        hooks.handedOver = [](bool started) {
            // The host ends with 0 whatever the loop returns: the run says whether the part started.
            if (started) {
                std::fprintf(stdout, "movra: application started\n");
                std::fflush(stdout);
            }
            // Measured to the sign-in page, the part ends the run once that page has settled.
            if (!started || !measuringToSignIn()) {
                QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            }
        };
    }
#endif
    return hooks;
}

} // namespace

extern "C" MOVRA_APP_EXPORT int movra_app_main(const MovraAppHost* host)
{
    if (!movra::AppHost::IsCompatible(host) || g_start) {
        return MOVRA_APP_ERROR;
    }
    movra::applyApplicationIdentity();
    try {
        // A measured start always paints its window, however busy the machine: the part is
        // opened after that frame and never before it.
        const auto latest = measuringStartUp() ? std::chrono::milliseconds(std::chrono::minutes(10))
                                               : movra::EarlyStart::kLatestHandOver;
        g_start = std::make_unique<movra::EarlyStart>(
            host, [] { return movra::openApplicationPart(applicationPartPath()); }, hooks(), latest);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "movra: the application could not start: %s\n", exception.what());
        g_start.reset();
        return MOVRA_APP_ERROR;
    } catch (...) {
        std::fprintf(stderr, "movra: the application could not start: unknown error\n");
        g_start.reset();
        return MOVRA_APP_ERROR;
    }
    return MOVRA_APP_OK;
}

extern "C" MOVRA_APP_EXPORT void movra_app_shutdown()
{
    g_start.reset();
}
