// The fake Tulm backend as a program, for the local "dev" environment and manual runs:
//   tulm_fake_backend [--port N] [--cert server.pem --key server.key] [--plaintext] [--empty]
//                     [--customers N]
// Serves the seeded in-memory store unless --empty is given; --customers adds N customers, each
// with one animal, to the first practice (a large practice). Prints "listening on 127.0.0.1:<port>" once ready and serves until SIGINT or SIGTERM.
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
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
    bool seeded = true;
    movra::fake::SeedOptions seedOptions;
#ifdef MOVRA_TEST_SERVER_CERT_FILE
    options.certificateFile = MOVRA_TEST_SERVER_CERT_FILE;
    options.keyFile = MOVRA_TEST_SERVER_KEY_FILE;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::cerr << "invalid port\n";
                return 2;
            }
            options.port = int(port);
        } else if (arg == "--cert" && hasValue) {
            options.certificateFile = argv[++i];
        } else if (arg == "--key" && hasValue) {
            options.keyFile = argv[++i];
        } else if (arg == "--customers" && hasValue) {
            char* end = nullptr;
            const long count = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || count < 0 || count > 1000000) {
                std::cerr << "invalid customer count\n";
                return 2;
            }
            seedOptions.extraCustomers = int(count);
        } else if (arg == "--empty") {
            seeded = false;
        } else if (arg == "--plaintext") {
            options.certificateFile.clear();
            options.keyFile.clear();
        } else {
            std::cerr
                << "usage: tulm_fake_backend [--port N] [--cert FILE --key FILE] [--plaintext] [--empty] [--customers N]\n";
            return 2;
        }
    }

    movra::fake::FakeTulmBackend backend;
    std::string error;
    if (!backend.start(options, &error)) {
        std::cerr << "tulm_fake_backend: " << error << "\n";
        return 1;
    }
    // Like the real backend, confirm every registration of the change stream before any change.
    UpdateStreamResponse confirmation;
    confirmation.set_is_connection_confirmation(true);
    backend.setStreamGreeting({confirmation.SerializeAsString()});
    std::shared_ptr<movra::fake::FakeStore> store;
    if (seeded)
        store = movra::fake::installSeed(backend, seedOptions);
    std::cout << "listening on 127.0.0.1:" << backend.port() << std::endl;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested)
        ::usleep(100 * 1000);
    backend.stop();
    return 0;
}
