// Cold start of the whole program as a user starts it, against a plain Qt Widgets program that
// shows one window with one label, both whole processes under the offscreen platform with a
// fresh home. Runs alternate (ours to the first frame, the plain window, ours to the sign-in
// page, the plain window, …) so that both see the machine in the same state; the medians are
// printed, in the whole-process form of the summary:
//   cold_start              ms to the first painted frame (our loading page; the plain window)
//   cold_start_sign_in      ms to the first painted sign-in page that has settled: the
//                           application part opened, the reference lists read from the seeded
//                           fake backend on loopback, the sign-in page painted and a whole turn
//                           of the event loop passed without paint, layout or queued call;
//                           against the plain window's first frame
//   cold_start_memory       MB of peak resident memory of that start to the sign-in page
//                           (the operating system's account of the ended process), against the
//                           plain window's
//   start_up_reads          ms of the six reference reads of a cold start through a delaying proxy
//                           on loopback (15 ms each way: a practice's 30 ms round trip), from the
//                           start of the backend's connection to the last answer, as the
//                           application reports it; against a plain gRPC program making the same
//                           six calls over one connection, its clock from the channel's creation
// Each program prints a line when it gets there ("movra: first frame", "movra: sign-in page");
// the clock stops when this program reads it. Every run's figures go to the standard error.
//
// The sign-in page opens a loopback port of its own: run it apart from the end-to-end tests.
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 11;
constexpr int kTimeoutMs = 60000;

struct Run
{
    double ms = -1;     // to the marker
    double peakMb = -1; // the ended process's peak resident memory
    bool ok = false;
    std::string output;
};

// Starts `program` with `environment` added to this one's, reads its standard output until
// `marker` and then until it ends.
Run runOnce(const std::string& program, const std::vector<std::string>& environment, const std::string& marker,
            const std::vector<std::string>& arguments = {})
{
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return run;
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    for (const std::string& added : environment) {
        const std::string key = added.substr(0, added.find('=') + 1);
        env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; }),
                  env.end());
        env.push_back(added);
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string programCopy = program;
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv{programCopy.data()};
    for (std::string& argument : argumentCopies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    std::string output;
    bool found = false;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const int left = kTimeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
        if (left <= 0) {
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, left) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, size_t(n));
        if (!found && output.find(marker) != std::string::npos) {
            found = true;
            run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    if (!found) {
        ::kill(pid, SIGKILL);
    }
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.ok = found && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.output = std::move(output);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// The figure a program reports itself on "movra: start-up reads <ms> ms", or -1.
double reportedReads(const Run& run)
{
    static const QRegularExpression reported(QStringLiteral("movra: start-up reads ([0-9.]+) ms"));
    const auto match = reported.match(QString::fromStdString(run.output));
    // The figure stands once reported; how the run then ends is not part of the reads.
    return run.ms >= 0 && match.hasMatch() ? match.captured(1).toDouble() : -1;
}

// Starts `program` with `arguments` and waits for its "listening on 127.0.0.1:<port>".
QString startListening(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    const QRegularExpression listening(QStringLiteral("listening on 127.0.0.1:(\\d+)"));
    QByteArray output;
    while (process.waitForReadyRead(20000)) {
        output += process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    return {};
}

// The connections the delaying proxy has accepted since it was last asked.
int acceptedConnections(QProcess& proxy)
{
    while (proxy.waitForReadyRead(50)) {
    }
    return int(proxy.readAllStandardOutput().count("connection\n"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The seeded fake backend the start reads its reference lists from; started once, not timed.
    QProcess backend;
    const QString port =
        startListening(backend, QStringLiteral(MOVRA_SEEDED_BACKEND), {QStringLiteral("--port"), QStringLiteral("0")});
    if (port.isEmpty()) {
        std::fprintf(stderr, "cold_start: the seeded backend did not start\n");
        return 1;
    }

    std::vector<double> oursFrame, oursSignIn, oursPeak, plainFrame, plainPeak;
    int failures = 0;
    for (int i = 0; i < kRuns + 1; ++i) {
        // Every run in a home of its own: nothing cached from the run before.
        QTemporaryDir home;
        const std::string homePath = home.path().toStdString();
        const std::vector<std::string> common{"QT_QPA_PLATFORM=offscreen", "HOME=" + homePath,
                                              "XDG_CONFIG_HOME=" + homePath, "XDG_CACHE_HOME=" + homePath + "/cache",
                                              "XDG_DATA_HOME=" + homePath + "/data"};
        std::vector<std::string> firstFrame = common;
        firstFrame.push_back("MOVRA_TEST_QUIT_AFTER_FIRST_FRAME=1");
        // The first frame does not wait for the backend: nothing listens here.
        firstFrame.push_back("MOVRA_TEST_BACKEND_TARGET=127.0.0.1:9");
        std::vector<std::string> signIn = common;
        signIn.push_back("MOVRA_TEST_QUIT_AFTER_SIGN_IN_PAGE=1");
        signIn.push_back("MOVRA_TEST_BACKEND_TARGET=127.0.0.1:" + port.toStdString());
        signIn.push_back("MOVRA_TEST_BACKEND_TLS=true");
        signIn.push_back(std::string("MOVRA_TEST_CA_FILE=") + MOVRA_TEST_CA_FILE);

        const Run a = runOnce(MOVRA_PELVORA_PROGRAM, firstFrame, "movra: first frame");
        const Run b = runOnce(MOVRA_PLAIN_WINDOW_PROGRAM, common, "movra: first frame");
        const Run c = runOnce(MOVRA_PELVORA_PROGRAM, signIn, "movra: sign-in page");
        const Run d = runOnce(MOVRA_PLAIN_WINDOW_PROGRAM, common, "movra: first frame");
        std::fprintf(stderr,
                     "cold_start run %d: first frame %.1f ms, sign-in page %.1f ms (peak %.1f MB); plain window "
                     "%.1f / %.1f ms (peak %.1f MB)%s\n",
                     i, a.ms, c.ms, c.peakMb, b.ms, d.ms, d.peakMb, i == 0 ? " (warm-up, not counted)" : "");
        if (!a.ok || !b.ok || !c.ok || !d.ok) {
            ++failures;
            continue;
        }
        if (i == 0) {
            continue;
        }
        oursFrame.push_back(a.ms);
        oursSignIn.push_back(c.ms);
        oursPeak.push_back(c.peakMb);
        plainFrame.push_back(b.ms);
        plainFrame.push_back(d.ms);
        plainPeak.push_back(b.peakMb);
        plainPeak.push_back(d.peakMb);
    }
    // The reads behind the delaying proxy, ours and the plain gRPC program alternated.
    QProcess proxy;
    const QString proxyPort = startListening(proxy, QStringLiteral(MOVRA_DELAY_PROXY_PROGRAM), {port});
    acceptedConnections(proxy);
    std::vector<double> oursReads, plainReads;
    for (int i = 0; i < kRuns + 1 && !proxyPort.isEmpty(); ++i) {
        QTemporaryDir home;
        const std::string homePath = home.path().toStdString();
        const std::string target = "127.0.0.1:" + proxyPort.toStdString();
        const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen",
                                                   "HOME=" + homePath,
                                                   "XDG_CONFIG_HOME=" + homePath,
                                                   "XDG_CACHE_HOME=" + homePath + "/cache",
                                                   "XDG_DATA_HOME=" + homePath + "/data",
                                                   "MOVRA_TEST_QUIT_AFTER_START_UP_READS=1",
                                                   "MOVRA_TEST_BACKEND_TARGET=" + target,
                                                   "MOVRA_TEST_BACKEND_TLS=true",
                                                   std::string("MOVRA_TEST_CA_FILE=") + MOVRA_TEST_CA_FILE};
        const Run oursRun = runOnce(MOVRA_PELVORA_PROGRAM, environment, "movra: start-up reads");
        const double ours = reportedReads(oursRun);
        const int oursConnections = acceptedConnections(proxy);
        const double plain = reportedReads(
            runOnce(MOVRA_START_UP_READS_BASELINE, environment, "movra: start-up reads", {target, MOVRA_TEST_CA_FILE}));
        const int plainConnections = acceptedConnections(proxy);
        std::fprintf(stderr,
                     "start_up_reads run %d: ours %.1f ms over %d connection(s)%s, plain gRPC %.1f ms over %d "
                     "connection(s)%s\n",
                     i, ours, oursConnections, oursRun.ok ? "" : " (the program did not end cleanly)", plain,
                     plainConnections, i == 0 ? " (warm-up, not counted)" : "");
        if (i > 0 && ours >= 0 && plain >= 0) {
            oursReads.push_back(ours);
            plainReads.push_back(plain);
        }
    }
    proxy.kill();
    proxy.waitForFinished(5000);
    backend.terminate();
    backend.waitForFinished(5000);
    if (oursFrame.size() < size_t(kRuns / 2)) {
        std::fprintf(stderr, "cold_start: %d of %d runs failed\n", failures, kRuns + 1);
        return 1;
    }
    std::printf("cold_start\t%.1f\t%.1f\n", median(oursFrame), median(plainFrame));
    std::printf("cold_start_sign_in\t%.1f\t%.1f\n", median(oursSignIn), median(plainFrame));
    std::printf("cold_start_memory\t%.1f\t%.1f\n", median(oursPeak), median(plainPeak));
    if (oursReads.size() >= size_t(kRuns / 2)) {
        std::printf("start_up_reads\t%.1f\t%.1f\n", median(oursReads), median(plainReads));
    } else {
        std::fprintf(stderr, "start_up_reads: too few runs succeeded\n");
    }
    return 0;
}
