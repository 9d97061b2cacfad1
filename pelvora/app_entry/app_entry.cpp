// The application's entry point: the host calls it once with the widget to fill.
#include "host/app_abi/app_host.h"
#include "host/app_abi/app_identity.h"
#include "host/app_abi/movra_app_abi.h"
#include "pelvora/app_entry/start_up.h"

#include <exception>
#include <memory>

namespace {

// Holds the one running application between the host's two calls: the entry call builds the host
// wrapper and then the start-up object on top of it, and shutdown frees both.
std::unique_ptr<movra::AppHost> g_host;
std::unique_ptr<movra::StartUp> g_app;

} // namespace

extern "C" MOVRA_APP_EXPORT int movra_app_main(const MovraAppHost* host)
{
    // A call while an application is running fails and leaves that one untouched; after a failed
    // start or a shutdown g_app is empty, so the host may call again.
    if (!movra::AppHost::IsCompatible(host) || g_app) {
        return MOVRA_APP_ERROR;
    }
    movra::applyApplicationIdentity();
    try {
        g_host = std::make_unique<movra::AppHost>(host);
        g_app = std::make_unique<movra::StartUp>(g_host.get(), g_host->ViewSlot());
    } catch (const std::exception& exception) {
        movra::StartUp::reportStartFailure(exception.what());
        g_app.reset();
        // When StartUp's constructor throws, g_app was never set but g_host already was.
        g_host.reset();
        return MOVRA_APP_ERROR;
    } catch (...) {
        movra::StartUp::reportStartFailure("unknown error");
        g_app.reset();
        g_host.reset();
        return MOVRA_APP_ERROR;
    }
    return MOVRA_APP_OK;
}

extern "C" MOVRA_APP_EXPORT void movra_app_shutdown()
{
    // StartUp was given a raw pointer to the host wrapper, so it must go first.
    g_app.reset();
    g_host.reset();
}
