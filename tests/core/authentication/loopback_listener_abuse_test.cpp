// The loopback redirect listener against what a hostile or broken local client can send: each
// bad request is answered or closed, the listener keeps waiting, and the real redirect that comes
// afterwards still completes the sign-in.
#include "core/authentication/oauth/loopback_redirect_listener.h"
#include "tests/core/authentication/fake_clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace movra::auth {
namespace {

using test::processUntil;

// Zero is no HTTP status, so it cannot be confused with an answer, nor with the -1 for a client
// that was left hanging.
constexpr int kClosedWithoutAnswer = 0;

// Sends `request` and returns the answer's status, or kClosedWithoutAnswer when the listener
// closed the connection without one; -1 when it neither answered nor closed.
int send(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // This may block without the listener's help, because the system completes the handshake for a
    // listening socket. Everything after it needs the event loop, which client and listener share
    // in this thread.
    if (!socket.waitForConnected(3000)) {
        return -1;
    }
    socket.write(request);
    QByteArray answer;
    const bool ended = processUntil(
        [&] {
            // Reads before looking at the state, so that bytes arriving together with the close
            // are still collected.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState || answer.contains("\r\n\r\n");
        },
        10000);
    if (!ended) {
        return -1;
    }
    // "HTTP/1.1 404 Not Found" splits at the spaces and its second part gives 404. An empty answer
    // yields a single empty part, hence the size check.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() > 1 ? statusLine[1].toInt() : kClosedWithoutAnswer;
}

// Gives each test a fresh listener and records its finished signal. A test first misbehaves and
// then calls expectTheRealRedirectCompletes(), which relies on no finished signal having been sent
// until then.
class ListenerUnderAbuse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asks for port 0 instead of the 55533 in the redirect address and reads back the port
        // actually in use, which the clients here connect to.
        ASSERT_TRUE(listener.listen(0));
        port = listener.port();
        QObject::connect(&listener, &LoopbackRedirectListener::finished, [this](bool received) {
            ++finishedSignals;
            lastReceived = received;
        });
    }

    // The browser's real redirect, after whatever the test did: it must still complete the wait.
    void expectTheRealRedirectCompletes()
    {
        ASSERT_TRUE(listener.isListening());
        ASSERT_FALSE(listener.isFinished());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/auth.html?code=real-code&state=the-state").arg(port)))));
        ASSERT_TRUE(processUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Waits for exactly one signal: with none, or with an earlier one already counted, the
        // wait runs into its time limit.
        ASSERT_TRUE(processUntil([&] { return finishedSignals == 1; }));
        EXPECT_TRUE(lastReceived);
        ASSERT_TRUE(listener.result().has_value());
        EXPECT_EQ(QUrlQuery(*listener.result()).queryItemValue(QStringLiteral("code")), QStringLiteral("real-code"));
    }

    LoopbackRedirectListener listener{QUrl(QStringLiteral("http://localhost:55533/auth.html")),
                                      QStringLiteral("the-state")};
    quint16 port = 0;
    int finishedSignals = 0;
    bool lastReceived = false;
};

TEST_F(ListenerUnderAbuse, EveryBadRequestIsRefusedAndTheRealRedirectStillCompletes)
{
    // The filler alone is 20 * 1024 = 20480 bytes, enough for the listener to give up on the head
    // whether or not a blank line ever ends it.
    const QByteArray bigHeader = "X-Filler: " + QByteArray(20 * 1024, 'a') + "\r\n";
    // The two binary requests state their length, since they contain zero bytes at which a plain C
    // string would end. The first is 7 bytes plus 4 for the line ends, so 11.
    const struct
    {
        const char* what;
        QByteArray request;
        std::vector<int> outcomes; // any of these
    } cases[] = {
        {"garbage request line", "GARBAGE\r\n\r\n", {404}},
        {"empty request", "\r\n\r\n", {404}},
        {"binary bytes", QByteArray("\x00\xff\x16\x03\x01\x02\x00\r\n\r\n", 11), {404}},
        {"TLS hello", QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15), {404}},
        {"missing version", "GET /auth.html?code=c&state=the-state\r\n\r\n", {404}},
        {"extra spaces", "GET  /auth.html?code=c&state=the-state  HTTP/1.1\r\n\r\n", {404}},
        {"wrong method", "DELETE /auth.html?code=c&state=the-state HTTP/1.1\r\n\r\n", {404}},
        {"wrong path", "GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n", {404}},
        {"path traversal", "GET /../auth.html?code=c&state=the-state HTTP/1.1\r\n\r\n", {404}},
        {"missing state", "GET /auth.html?code=c HTTP/1.1\r\n\r\n", {404}},
        {"empty state", "GET /auth.html?code=c&state= HTTP/1.1\r\n\r\n", {404}},
        {"wrong state", "GET /auth.html?code=c&state=the-statf HTTP/1.1\r\n\r\n", {404}},
        {"wrong state first", "GET /auth.html?code=c&state=x&state=the-state HTTP/1.1\r\n\r\n", {404}},
        {"broken escapes", "GET /auth.html?code=%ZZ&state=%E0%A4 HTTP/1.1\r\n\r\n", {404}},
        // Closing early may reset the connection before the answer is read: a close counts too.
        {"headers beyond the limit",
         "GET /auth.html?code=c&state=the-state HTTP/1.1\r\n" + bigHeader + "\r\n",
         {400, kClosedWithoutAnswer}},
        {"endless head", "GET /auth.html?code=c&state=the-state HTTP/1.1\r\n" + bigHeader, {400, kClosedWithoutAnswer}},
        {"endless request line", "GET /" + QByteArray(20 * 1024, 'x'), {400, kClosedWithoutAnswer}},
    };
    // The cases run one after another against the same listener, so each one also shows that those
    // before it left it usable.
    for (const auto& c : cases) {
        const int outcome = send(port, c.request);
        EXPECT_NE(std::find(c.outcomes.begin(), c.outcomes.end(), outcome), c.outcomes.end())
            << c.what << ": " << outcome;
        EXPECT_TRUE(listener.isListening()) << c.what;
        EXPECT_FALSE(listener.isFinished()) << c.what;
    }
    // No bad request may count as the redirect, not even those that carry the right state but a
    // wrong method, path or form.
    EXPECT_EQ(finishedSignals, 0);
    expectTheRealRedirectCompletes();
}

TEST_F(ListenerUnderAbuse, ASlowClientIsClosedAtItsDeadlineWhileOthersAreServed)
{
    // Set before the slow client connects, so that its connection gets the short deadline. The 300
    // ms are real time; no fake clock is involved.
    listener.setConnectionTimeout(std::chrono::milliseconds(300));
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(slow.waitForConnected(3000));
    slow.write("GET /auth.html?code=c&sta"); // and nothing more
    // Served meanwhile: the slow one blocks nobody.
    EXPECT_EQ(send(port, "GET /elsewhere HTTP/1.1\r\n\r\n"), 404);
    ASSERT_TRUE(processUntil([&] { return slow.state() == QAbstractSocket::UnconnectedState; }, 10000));
    // The slow client gets no answer, just the close.
    EXPECT_TRUE(slow.readAll().isEmpty());
    // Both the slow client and the one answered with 404 must be gone from the count.
    EXPECT_EQ(listener.openConnections(), 0);
    expectTheRealRedirectCompletes();
}

TEST_F(ListenerUnderAbuse, ManyIdleConnectionsAtOnceMakeRoomForTheBrowser)
{
    // Three times the limit: with a limit of n, 3n clients connect, 2n must be closed and n stay
    // open.
    constexpr int kIdle = 3 * LoopbackRedirectListener::kMaxOpenConnections;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        // Only begins connecting; the handshakes finish while processUntil() below runs the event
        // loop.
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    const auto count = [&](QAbstractSocket::SocketState state) {
        return int(
            std::count_if(idle.begin(), idle.end(), [&](const auto& socket) { return socket->state() == state; }));
    };
    // The oldest were closed to make room; as many as the listener holds are still open.
    ASSERT_TRUE(processUntil([&] {
        // The two counts add up to all the sockets, so the wait ends only when none is still in
        // the middle of connecting.
        return count(QAbstractSocket::UnconnectedState) == kIdle - LoopbackRedirectListener::kMaxOpenConnections &&
               count(QAbstractSocket::ConnectedState) == LoopbackRedirectListener::kMaxOpenConnections;
    })) << count(QAbstractSocket::UnconnectedState)
        << " closed";
    EXPECT_EQ(listener.openConnections(), LoopbackRedirectListener::kMaxOpenConnections);
    // The listener is full at this point, so the browser's connection gets in only if an idle one
    // gives way.
    expectTheRealRedirectCompletes();
}

} // namespace
} // namespace movra::auth
