// The fake backend with the seeded store, as a program: the application's end-to-end test and
// the local "dev" services run it.
//   movra_seeded_backend [--port N] [--plaintext] [--customers N] [--long-case N] [--control]
// --customers adds N customers, each with one animal, to the first practice (a large practice).
// --long-case adds N treatments to the first seeded case (Bello's check-up), one an hour.
// --control reads commands from standard input, one a line, each starting with a tag that its
// answer line repeats ("<tag> <answer>"):
//   <tag> stop                   the backend goes away (open streams and calls end UNAVAILABLE)
//   <tag> start                  it comes back on the same port
//   <tag> delay <ms>             every unary call is answered only after <ms> (0: at once)
//   <tag> calls <path>           how many calls of "/Service/Method" arrived so far
//   <tag> count <table>          how many rows a table of the store holds
//   <tag> last-name <id> <text>  sets a customer's last name in the store, telling nobody (as a
//                                change made while this client was not listening)
//   <tag> row <table> <id>       the row as stored, its serialized message in hexadecimal
//                                ("none" when there is no such row)
//   <tag> user-by-email <address> the user with that e-mail address, as `row` answers
// Prints "listening on 127.0.0.1:<port>" once ready and serves until SIGINT or SIGTERM.
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <google/protobuf/empty.pb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

// A row's serialized message in hexadecimal.
std::string rowAnswer(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return "row " + hex;
}

std::string runCommand(movra::fake::FakeTulmBackend& backend, movra::fake::FakeStore& store,
                       movra::fake::FakeBackendOptions& options, const std::string& command, std::istream& arguments)
{
    if (command == "stop") {
        backend.stop();
        return "stopped";
    }
    if (command == "start") {
        std::string error;
        if (!backend.start(options, &error)) {
            return "error " + error;
        }
        return "started " + std::to_string(backend.port());
    }
    if (command == "delay") {
        long milliseconds = -1;
        if (!(arguments >> milliseconds) || milliseconds < 0) {
            return "error delay needs milliseconds";
        }
        backend.setDelay(std::chrono::milliseconds(milliseconds));
        return "delay " + std::to_string(milliseconds);
    }
    if (command == "calls") {
        std::string path;
        arguments >> path;
        return std::to_string(backend.calls(path).size());
    }
    if (command == "count") {
        std::string table;
        arguments >> table;
        return std::to_string(store.count(table));
    }
    if (command == "last-name") {
        std::string id;
        std::string name;
        arguments >> id;
        std::getline(arguments >> std::ws, name);
        auto owner = store.get<PatientOwner_PatientOwnerServiceDto>(movra::fake::seed::kPatientOwnerTable, id);
        if (!owner) {
            return "error no customer " + id;
        }
        owner->set_last_name(name);
        store.put(movra::fake::seed::kPatientOwnerTable, id, *owner);
        return "ok";
    }
    if (command == "row") {
        std::string table;
        std::string id;
        arguments >> table >> id;
        // Read as an empty message, the row keeps every field as unknown and writes it back unchanged.
        const auto row = store.get<google::protobuf::Empty>(table, id);
        return row ? rowAnswer(row->SerializeAsString()) : "none";
    }
    if (command == "user-by-email") {
        std::string address;
        arguments >> address;
        for (const auto& user : store.all<User_UserServiceDto>(movra::fake::seed::kUserTable)) {
            if (user.email() == address) {
                return rowAnswer(user.SerializeAsString());
            }
        }
        return "none";
    }
    return "error unknown command " + command;
}

// Answers the complete lines that have arrived on standard input; false once it has closed.
bool serveControl(movra::fake::FakeTulmBackend& backend, movra::fake::FakeStore& store,
                  movra::fake::FakeBackendOptions& options, std::string& pending)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 100) <= 0) {
        return true;
    }
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::istringstream line(pending.substr(0, end));
        pending.erase(0, end + 1);
        std::string tag;
        std::string command;
        if (!(line >> tag >> command)) {
            continue;
        }
        std::cout << tag << ' ' << runCommand(backend, store, options, command, line) << std::endl;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    movra::fake::FakeBackendOptions options;
    movra::fake::SeedOptions seedOptions;
    bool controlled = false;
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
        } else if (arg == "--long-case" && i + 1 < argc) {
            char* end = nullptr;
            const long count = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || count < 0 || count > 100000) {
                std::cerr << "invalid treatment count\n";
                return 2;
            }
            seedOptions.longCaseTreatments = static_cast<int>(count);
        } else if (arg == "--plaintext") {
            options.certificateFile.clear();
            options.keyFile.clear();
        } else if (arg == "--control") {
            controlled = true;
        } else {
            std::cerr
                << "usage: movra_seeded_backend [--port N] [--plaintext] [--customers N] [--long-case N] [--control]\n";
            return 2;
        }
    }
    movra::fake::FakeTulmBackend backend;
    const auto store = movra::fake::installSeed(backend, seedOptions);
    // Like the real backend, confirm every registration of the change stream before any change.
    UpdateStreamResponse confirmation;
    confirmation.set_is_connection_confirmation(true);
    backend.setStreamGreeting({confirmation.SerializeAsString()});
    std::string error;
    if (!backend.start(options, &error)) {
        std::cerr << "movra_seeded_backend: " << error << "\n";
        return 1;
    }
    std::cout << "listening on 127.0.0.1:" << backend.port() << std::endl;
    // A restart comes back where the clients look for it.
    options.port = backend.port();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::string pending;
    while (!stopRequested) {
        if (!controlled || !serveControl(backend, *store, options, pending)) {
            controlled = false;
            ::usleep(100 * 1000);
        }
    }
    backend.stop();
    return 0;
}
