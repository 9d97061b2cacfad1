/*
 * Drives the image download end to end against a small HTTP server living in the test's own
 * thread, and checks the link rules directly as well. Each test registers answers by path,
 * downloads from the server's url() and inspects the result, using the request counter where it
 * matters that nothing was sent. The download helper runs the event loop while it waits, and that
 * same loop lets the server accept and reply. Refusals, bad statuses, oversized bodies and
 * time-outs are all expected as failures with code 2000, not as exceptions.
 */
#include "core/components/image_download/image_use_case.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include <map>

namespace movra {
namespace {

using namespace std::chrono_literals;

// Tests compare the downloaded body with a second call of this function, so it must give the same
// bytes each time.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A plain HTTP/1.1 server on 127.0.0.1 answering fixed responses by path; a path without an
// answer is left hanging (for the time-out).
class LoopbackHttpServer
{
public:
    LoopbackHttpServer()
    {
        // Port 0 lets the system pick a free port, so servers of different tests do not collide;
        // url() reads the chosen port back.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    QString url(const QString& path) const
    {
        // The path is inserted last, so a percent sign in it is not taken for a placeholder.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    // Answers are looked up when a request arrives, so they can be added between downloads; a
    // second answer for a path replaces the first. Each line in extraHeaders must bring its own
    // "\r\n", because it is pasted into the header block as it is.
    void answer(const QString& path, int status, QByteArray body, QByteArray extraHeaders = {})
    {
        responses[path] = {status, std::move(body), std::move(extraHeaders)};
    }

    // Counts requests whose headers arrived completely, including those left without an answer.
    int requests = 0;

private:
    struct Response
    {
        int status;
        QByteArray body;
        QByteArray extraHeaders;
    };

    // Runs on every readyRead, possibly with only part of a request, so bytes are gathered per
    // socket until the blank line that ends the headers. From "GET /logo.png HTTP/1.1" the split
    // at spaces gives "/logo.png" as element 1, which selects the answer.
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        ++requests;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // This ends the life of the array that `buffer` refers to, so the request line has to be
        // taken out before it and `buffer` must not be used after it.
        pending.erase(socket);
        const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
        const auto found = responses.find(path);
        if (found == responses.end()) {
            return; // never answered
        }
        const Response& r = found->second;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        reply += r.extraHeaders;
        // Responses with status 204 or 304 carry no body in HTTP, so both the length and the body
        // are left out.
        if (r.status != 204 && r.status != 304) {
            reply += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        }
        reply += "Connection: close\r\n\r\n";
        if (r.status != 204 && r.status != 304) {
            reply += r.body;
        }
        socket->write(reply);
        // Closes only after the reply still waiting in the socket has been written.
        socket->disconnectFromHost();
    }

    QTcpServer server;
    std::map<QString, Response> responses;
    std::map<QTcpSocket*, QByteArray> pending;
};

// Opens plain HTTP for loopback, which the server here needs, and keeps the limits small: 64 *
// 1024 = 65536 bytes and two seconds.
ImageDownloadPolicy testPolicy()
{
    ImageDownloadPolicy policy;
    policy.allowLoopbackHttp = true;
    policy.timeout = 2s;
    policy.maxBytes = 64 * 1024;
    return policy;
}

// Blocks the test but keeps the event loop running until the task ends; without that loop the
// server in this thread could not reply.
Result<std::optional<QByteArray>> download(const QString& link, ImageDownloadPolicy policy = testPolicy())
{
    return QCoro::waitFor(ImageUseCase::downloadImageAsUint8List(link, policy));
}

TEST(ImageDownload, EmptyLinkIsSuccessWithoutBytesAndSendsNothing)
{
    LoopbackHttpServer server;
    const auto result = download(QString());
    ASSERT_TRUE(result.isSuccess());
    // No link gives nullopt, which is distinct from a downloaded body of zero bytes.
    EXPECT_EQ(result.data(), std::nullopt);
    EXPECT_EQ(server.requests, 0);
}

TEST(ImageDownload, Status200GivesTheBody)
{
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/logo.png"), 200, pngBytes());
    const auto result = download(server.url(QStringLiteral("/logo.png")));
    // The streamed text is evaluated only if the assertion fails, so failure() is not touched on
    // success.
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    EXPECT_EQ(result.data(), pngBytes());

    // A redirect to an allowed link is followed; one to a link not allowed is refused (above).
    server.answer(QStringLiteral("/again"), 302, {},
                  "Location: " + server.url(QStringLiteral("/logo.png")).toUtf8() + "\r\n");
    const auto redirected = download(server.url(QStringLiteral("/again")));
    ASSERT_TRUE(redirected.isSuccess()) << redirected.failure()->toString().toStdString();
    EXPECT_EQ(redirected.data(), pngBytes());
}

// The server's body (a page, a script, anything) never becomes the failure's text.
TEST(ImageDownload, AnyOtherStatusIsAnApiFailureNamingOnlyTheStatus)
{
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/missing"), 404, "<html><img src=\"file:///x\">not here</html>");
    server.answer(QStringLiteral("/empty"), 204, {});
    server.answer(QStringLiteral("/cached"), 304, {});
    // The target is plain HTTP on a host that is not loopback, which even testPolicy() does not
    // allow, so the redirect must end as a failure.
    server.answer(QStringLiteral("/moved"), 302, {}, "Location: http://example.com/logo.png\r\n");

    const auto missing = download(server.url(QStringLiteral("/missing")));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.failure()->code(), 2000);
    // Comparing the whole message proves that nothing of the HTML body got into it.
    EXPECT_EQ(missing.failure()->message(),
              QStringLiteral("Api failure: The image could not be downloaded (HTTP status 404)"));

    for (const char* path : {"/empty", "/cached", "/moved"}) {
        const auto result = download(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(result.isFailure()) << path;
        EXPECT_EQ(result.failure()->code(), 2000) << path;
    }
}

TEST(ImageDownload, OnlyHttpsLeavesTheMachine)
{
    struct Case
    {
        QString link;
        bool allowLoopbackHttp;
        bool allowed;
    };
    const Case cases[] = {
        {QStringLiteral("https://images.example.com/logo.png"), false, true},
        {QStringLiteral("http://images.example.com/logo.png"), false, false},
        {QStringLiteral("http://images.example.com/logo.png"), true, false},
        {QStringLiteral("http://127.0.0.1:8080/logo.png"), false, false},
        {QStringLiteral("http://127.0.0.1:8080/logo.png"), true, true},
        {QStringLiteral("http://localhost/logo.png"), true, true},
        {QStringLiteral("http://[::1]/logo.png"), true, true},
        {QStringLiteral("file:///etc/passwd"), true, false},
        {QStringLiteral("ftp://example.com/logo.png"), true, false},
        {QStringLiteral("logo.png"), true, false},
    };
    for (const Case& c : cases) {
        ImageDownloadPolicy policy;
        policy.allowLoopbackHttp = c.allowLoopbackHttp;
        EXPECT_EQ(ImageUseCase::isAllowedUrl(QUrl(c.link), policy), c.allowed) << c.link.toStdString();
    }

    // Without the test switch, even the loopback server is not asked.
    LoopbackHttpServer server;
    server.answer(QStringLiteral("/logo.png"), 200, pngBytes());
    // The server would answer this path with 200, so the failure together with a count of zero
    // shows that the link was refused before anything was sent.
    const auto refused = download(server.url(QStringLiteral("/logo.png")), ImageDownloadPolicy{});
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure()->code(), 2000);
    EXPECT_EQ(server.requests, 0);
}

TEST(ImageDownload, MalformedLinkIsAFailureNotAnException)
{
    // The space is not valid in a host name, and %zz is not a valid percent escape.
    const auto result = download(QStringLiteral("https://exa mple.com/%zz"));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), 2000);
    EXPECT_TRUE(result.failure()->message().startsWith(QStringLiteral("Api failure: ")));
}

TEST(ImageDownload, BodyOverTheCapIsRefused)
{
    LoopbackHttpServer server;
    // One byte over the cap: 65536 + 1 = 65537.
    server.answer(QStringLiteral("/huge.png"), 200, QByteArray(testPolicy().maxBytes + 1, 'x'));
    const auto result = download(server.url(QStringLiteral("/huge.png")));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), 2000);
}

TEST(ImageDownload, AServerThatNeverAnswersTimesOut)
{
    LoopbackHttpServer server; // "/slow" has no answer
    ImageDownloadPolicy policy = testPolicy();
    // The server reads the request and keeps the connection open, so the time-out has to end the
    // wait; 300 ms keeps the test short.
    policy.timeout = 300ms;
    const auto result = download(server.url(QStringLiteral("/slow")), policy);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), 2000);
}

} // namespace
} // namespace movra
