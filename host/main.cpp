// pelvora: the program the user starts.  It owns the Qt application, the main window and the
// engine that runs the application library from data/app.so beside this program.
#include "host/app_abi/app_identity.h"
#include "host/app_abi/process_memory.h"
#include "host/host_main.h"
#include "host/linux/library_embedding.h"
#include "host/linux/qt_platform.h"
#include "host/linux/registry_store.h"
#include "host/plugins/native_plugins.h"

#include <QApplication>
#include <QByteArray>

#include <vector>

namespace {

// Runs while the program loads, before main: the application draws its own title bar, so the
// window-chrome plug-in switches to the custom frame before anything is created.
struct ConfigureWindowChromeAtLoad
{
    ConfigureWindowChromeAtLoad() { movra::host::ConfigureWindowChrome(movra::host::kChromeCustomFrame); }
};
const ConfigureWindowChromeAtLoad configureWindowChromeAtLoad;

} // namespace

int main(int argc, char** argv)
{
    movra::giveLargeBlocksBackWhenFreed();
    // The arguments as the system handed them over, before Qt takes its own options out.
    std::vector<QByteArray> rawArguments;
    rawArguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        rawArguments.emplace_back(argv[i]);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(MOVRA_HOST_VERSION));
    movra::applyApplicationIdentity();
    movra::host::QtPlatform platform(std::move(rawArguments), movra::host::RegistryStore::DefaultPath());
    movra::host::LibraryEmbedding embedding(platform, movra::host::LibraryEmbedding::ProgramFolder());
    return movra::host::RunHost(platform, embedding);
}
