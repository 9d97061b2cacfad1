/*
 * Runs the network image cache against a loopback HTTP server and checks which downloads become
 * pictures, which come back as a null image, and what the cache keeps. A test gives a server one
 * canned body, permits loopback HTTP on a fresh cache, loads the server's URL and turns the event
 * loop until the result is in. Server, cache and test live on one thread, so no request or answer
 * moves unless the test waits in that loop. The last test also brings its own thread pool, to hold
 * decoding back while it looks.
 */
#include "core/design/avatars/network_image_cache.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace movra;

namespace {

// A loopback HTTP peer that answers every request with one canned response (or never).
class ImageServer : public QObject
{
public:
    // With answer false the request is read and the socket then stays silent, so only the client's
    // own timeout can end the download.
    explicit ImageServer(QByteArray body, bool answer = true) : m_body(std::move(body)), m_answer(answer)
    {
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so they are taken
            // until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Counts connections. Each response says "Connection: close", so every download
                // needs a connection of its own and the number equals the requests made.
                ++requests;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request is not parsed: path and query do not matter, and "/a.png?n=3"
                    // gets the same body as "/a.png".
                    socket->readAll();
                    if (!m_answer) {
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    // Closes only after the bytes still queued by write() have gone out.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/a.png").arg(m_server.serverPort()); }
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_body;
    bool m_answer;
};

QByteArray png(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Outcome
{
    bool done = false;
    QImage image;
};

// Turns the callback into a return value by waiting up to five seconds. If nothing comes, done
// stays false and the image null, so callers check done to tell a reported failure from silence.
Outcome load(NetworkImageCache& cache, const QString& url, QObject* receiver)
{
    // Shared with the callback, which may still run after the wait has given up and this function
    // has returned.
    auto outcome = std::make_shared<Outcome>();
    cache.load(url, receiver, [outcome](const QImage& image) {
        outcome->done = true;
        outcome->image = image;
    });
    static_cast<void>(QTest::qWaitFor([&] { return outcome->done; }, 5000));
    return *outcome;
}

TEST(NetworkImageCache, LoadsOncePerAddressAndServesFromTheCache)
{
    ImageServer server(png(8));
    NetworkImageCache cache;
    cache.setAllowLoopbackHttp(true);
    QObject receiver;
    const Outcome first = load(cache, server.url(), &receiver);
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.image.size(), QSize(8, 8));
    const Outcome second = load(cache, server.url(), &receiver);
    EXPECT_EQ(second.image.size(), QSize(8, 8));
    // Still one connection after two loads: the second picture came from the cache.
    EXPECT_EQ(server.requests, 1);
    EXPECT_FALSE(cache.cached(server.url()).isNull());
}

// A failed download must still call back, with a null image. That is why each block asserts done
// before it looks at the image.
TEST(NetworkImageCache, OversizedSlowAndBrokenDownloadsGiveNoPicture)
{
    QObject receiver;
    {
        ImageServer server(png(64));
        NetworkImageCache cache;
        cache.setAllowLoopbackHttp(true);
        cache.setMaxBytes(100);
        const Outcome o = load(cache, server.url(), &receiver);
        ASSERT_TRUE(o.done);
        EXPECT_TRUE(o.image.isNull());
        EXPECT_TRUE(cache.cached(server.url()).isNull());
    }
    {
        ImageServer server({}, false);
        NetworkImageCache cache;
        cache.setAllowLoopbackHttp(true);
        // Far below the five seconds load() waits, so done can only come from the cache's own
        // timeout.
        cache.setTimeoutMs(200);
        const Outcome o = load(cache, server.url(), &receiver);
        ASSERT_TRUE(o.done);
        EXPECT_TRUE(o.image.isNull());
    }
    {
        // Sent with status 200 and an image/png content type, so only the body itself shows that
        // it is no picture.
        ImageServer server("not a picture");
        NetworkImageCache cache;
        cache.setAllowLoopbackHttp(true);
        const Outcome o = load(cache, server.url(), &receiver);
        ASSERT_TRUE(o.done);
        EXPECT_TRUE(o.image.isNull());
    }
}

TEST(NetworkImageCache, APictureLargerThanAllowedIsNotDecodedAndTheKeptPicturesAreBounded)
{
    QObject receiver;
    {
        // Small on the wire, too large once decoded: refused from its header.
        ImageServer server(png(64));
        NetworkImageCache cache;
        cache.setAllowLoopbackHttp(true);
        cache.setMaxSide(32);
        const Outcome o = load(cache, server.url(), &receiver);
        ASSERT_TRUE(o.done);
        EXPECT_TRUE(o.image.isNull());
        EXPECT_TRUE(cache.cached(server.url()).isNull());
        cache.setMaxSide(64);
        // The query makes this a new address, so the refusal above cannot decide the result. A
        // side of exactly 64 passes a limit of 64.
        EXPECT_EQ(load(cache, server.url() + QStringLiteral("?again"), &receiver).image.size(), QSize(64, 64));
    }
    {
        // 64 x 64 ARGB is 16 KiB: room for three of them.
        ImageServer server(png(64));
        NetworkImageCache cache;
        cache.setAllowLoopbackHttp(true);
        // 64 * 64 * 4 = 16384 bytes each, so three pictures fill the 49152 bytes exactly and the
        // fourth pushes one out.
        cache.setMaxCacheBytes(3 * 16 * 1024);
        QStringList addresses;
        for (int i = 0; i < 6; ++i) {
            // Different queries make six cache addresses out of one server.
            addresses.append(server.url() + QStringLiteral("?n=%1").arg(i));
            ASSERT_EQ(load(cache, addresses.last(), &receiver).image.size(), QSize(64, 64));
        }
        int kept = 0;
        for (const QString& address : addresses) {
            kept += cache.cached(address).isNull() ? 0 : 1;
        }
        EXPECT_EQ(kept, 3);
        EXPECT_TRUE(cache.cached(addresses.first()).isNull()) << "the oldest went first";
        EXPECT_FALSE(cache.cached(addresses.last()).isNull());

        // The session's end forgets them all: the next request downloads again.
        cache.clear();
        EXPECT_TRUE(cache.cached(addresses.last()).isNull());
        const int before = server.requests;
        EXPECT_EQ(load(cache, addresses.last(), &receiver).image.size(), QSize(64, 64));
        EXPECT_EQ(server.requests, before + 1);
    }
}

// Only PNG and JPEG are decoded: another format that Qt could read (an SVG declaring a large
// canvas, a BMP) gives no picture.
TEST(NetworkImageCache, OnlyPngAndJpegAreDecoded)
{
    QObject receiver;
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Without this check a failed save would send an empty body, and the null image below would
    // prove nothing about BMP.
    ASSERT_TRUE(small.save(&buffer, "BMP"));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                           "<rect width=\"16\" height=\"16\" fill=\"red\"/></svg>";
    for (const QByteArray& body : {bmp, svg}) {
        ImageServer server(body);
        NetworkImageCache cache;
        cache.setAllowLoopbackHttp(true);
        const Outcome o = load(cache, server.url(), &receiver);
        ASSERT_TRUE(o.done);
        EXPECT_TRUE(o.image.isNull()) << body.left(8).toStdString();
    }
}

// The receiver goes before the event loop has turned once. The download must still finish and fill
// the cache, which is also the only sign the test can wait for, since no callback may come.
TEST(NetworkImageCache, AGoneReceiverIsNotCalled)
{
    ImageServer server(png(8));
    NetworkImageCache cache;
    cache.setAllowLoopbackHttp(true);
    bool called = false;
    auto* receiver = new QObject;
    cache.load(server.url(), receiver, [&](const QImage&) { called = true; });
    delete receiver;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.cached(server.url()).isNull(); }, 20000));
    EXPECT_FALSE(called);
}

// The picture is decoded on a worker, not on the interface thread: while every worker is busy the
// downloaded picture waits, and the interface keeps turning; it arrives on the interface thread
// once a worker is free, and only for receivers still there.
TEST(NetworkImageCache, DecodesOffTheInterfaceThreadAndDeliversOnIt)
{
    ImageServer server(png(16));
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore release;
    // Declared after the pool and therefore destroyed before it. When an ASSERT returns early, the
    // worker is still blocked, and the pool's destructor would wait for it for ever without this
    // release.
    struct Free
    {
        QSemaphore& semaphore;
        ~Free() { semaphore.release(); } // the pool's end waits for its worker, on every path
    } free{release};
    pool.start([&release] { release.acquire(); }); // the only worker, busy until released
    NetworkImageCache cache;
    cache.setAllowLoopbackHttp(true);
    cache.setDecodePool(&pool);
    // No callback can run while the worker is blocked, so the end of the download is read from the
    // cache's network manager, found as its child object.
    auto* network = cache.findChild<QNetworkAccessManager*>();
    ASSERT_NE(network, nullptr);
    bool downloaded = false;
    QObject::connect(network, &QNetworkAccessManager::finished, [&downloaded] { downloaded = true; });

    Outcome kept;
    QThread* deliveredOn = nullptr;
    bool goneCalled = false;
    QObject receiver;
    auto* goneReceiver = new QObject;
    cache.load(server.url(), goneReceiver, [&](const QImage&) { goneCalled = true; });
    cache.load(server.url(), &receiver, [&](const QImage& image) {
        kept.done = true;
        kept.image = image;
        deliveredOn = QThread::currentThread();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloaded; }, 20000)) << "the download";
    EXPECT_FALSE(kept.done) << "decoded on the interface thread while every worker was busy";
    // Deleted between download and decoding: this must come before the release below, or the
    // picture could already be on its way.
    delete goneReceiver;

    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.done; }, 20000)) << "the decoded picture";
    EXPECT_EQ(kept.image.size(), QSize(16, 16));
    // The wait runs on the thread that called load(), so this is where the callback must have run
    // too.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_FALSE(goneCalled) << "a receiver gone while decoding was called";
    EXPECT_EQ(cache.cached(server.url()).size(), QSize(16, 16));
}

} // namespace
