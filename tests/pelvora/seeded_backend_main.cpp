// The fake backend with the seeded store, as a program: the application's end-to-end test and
// the local "dev" services run it.
//   movra_seeded_backend [--port N] [--plaintext] [--customers N]
// --customers adds N customers, each with one animal, to the first practice (a large practice).
// Prints "listening on 127.0.0.1:<port>" once ready and serves until SIGINT or SIGTERM.
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv)
{
    movra::fake::FakeBackendOptions options;
    movra::fake::SeedOptions seedOptions;
    options.certificateFile = MOVRA_TEST_SERVER_CERT_FILE;
    options.keyFile = MOVRA_TEST_SERVER_KEY_FILE;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::cerr << "invalid port\n";
                return 2;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--customers" && i + 1 < argc) {
            char* end = nullptr;
            const long count = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || count < 0 || count > 1000000) {
                std::cerr << "invalid customer count\n";
                return 2;
            }
            seedOptions.extraCustomers = static_cast<int>(count);
        } else if (arg == "--plaintext") {
            options.certificateFile.clear();
            options.keyFile.clear();
        } else {
            std::cerr << "usage: movra_seeded_backend [--port N] [--plaintext] [--customers N]\n";
            return 2;
        }
    }
    movra::fake::FakeTulmBackend backend;
    const auto store = movra::fake::installSeed(backend, seedOptions);
    std::string error;
    if (!backend.start(options, &error)) {
        std::cerr << "movra_seeded_backend: " << error << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << backend.port() << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) {
        ::usleep(100 * 1000);
    }
    backend.stop();
    return 0;
}
