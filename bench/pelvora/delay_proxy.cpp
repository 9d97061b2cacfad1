// A TCP proxy on loopback that stands for a practice's network: every chunk of bytes it forwards,
// either way, arrives `delay` later (15 ms each way: a 30 ms round trip). Chunks in flight overlap
// as on a real line; nothing limits the bandwidth.
//   delay_proxy <target port> [delay ms]    prints "listening on 127.0.0.1:<port>" and runs until killed,
//                                           then a line "connection" for every connection it accepts
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk
{
    Clock::time_point due;
    std::string bytes;
};

// One direction of one connection: a reader queues what arrives, a writer sends each chunk when due.
class Direction
{
public:
    Direction(int from, int to, Clock::duration delay) : m_from(from), m_to(to), m_delay(delay) {}

    void run()
    {
        std::thread writer([this] { write(); });
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_from, buffer, sizeof buffer, 0);
            const std::lock_guard lock(m_mutex);
            if (n <= 0) {
                m_ended = true;
                m_changed.notify_all();
                break;
            }
            m_chunks.push_back({Clock::now() + m_delay, std::string(buffer, size_t(n))});
            m_changed.notify_all();
        }
        writer.join();
        ::shutdown(m_to, SHUT_WR);
    }

private:
    void write()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_ended || !m_chunks.empty(); });
            if (m_chunks.empty()) {
                return;
            }
            Chunk chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(chunk.due);
            size_t sent = 0;
            while (sent < chunk.bytes.size()) {
                const ssize_t n = ::send(m_to, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += size_t(n);
            }
            lock.lock();
        }
    }

    int m_from;
    int m_to;
    Clock::duration m_delay;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_chunks;
    bool m_ended = false;
};

void noDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void serve(int client, int targetPort, Clock::duration delay)
{
    const int target = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(targetPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(target);
        ::close(client);
        return;
    }
    noDelay(client);
    noDelay(target);
    // The TCP handshake is answered here at once, for the application and its baseline alike; the
    // TLS and HTTP/2 set-up are bytes and wait as every other byte does.
    Direction up(client, target, delay);
    Direction down(target, client, delay);
    std::thread downThread([&down] { down.run(); });
    up.run();
    downThread.join();
    ::close(target);
    ::close(client);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: delay_proxy <target port> [delay ms]\n");
        return 2;
    }
    const int targetPort = std::atoi(argv[1]);
    const auto delay = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) : 15);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("delay_proxy");
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", int(ntohs(address.sin_port)));
    std::fflush(stdout);
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        // Told for each one: the measure counts the connections a program opens.
        std::printf("connection\n");
        std::fflush(stdout);
        std::thread([client, targetPort, delay] { serve(client, targetPort, delay); }).detach();
    }
}
