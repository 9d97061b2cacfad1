// The browser sign-in through the real loopback redirect on port 55533
// against the fake identity provider.
#include "core/authentication/oauth/browser_sign_in.h"
#include "core/authentication/oauth/loopback_redirect_listener.h"
#include "testing/fake_identity_provider/fake_identity_provider.h"
#include "testing/fake_identity_provider/test_browser.h"
#include "tests/core/authentication/fake_clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>

#include <QCoroTask>

#include <gtest/gtest.h>

namespace movra::auth {
namespace {

using test::FakeClock;
using test::processUntil;
using testing::FakeIdentityProvider;
using testing::TestBrowser;

// Given to both the provider and the settings in SetUp(). It also comes back as the first scope of
// the credentials.
constexpr char kClientId[] = "client-under-test";

// Sends one raw request to the listener and returns the status code.
int rawRequest(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The two special results, -1 for no connection and 0 for an answer without a status, can
    // never equal the 404 the test expects, so a broken exchange fails the test.
    if (!socket.waitForConnected(3000)) {
        return -1;
    }
    socket.write(request);
    QByteArray answer;
    // The listener runs on this same thread, so waiting on the socket alone would block it.
    // Running the event loop lets both ends make progress.
    processUntil(
        [&] {
            // The condition also collects data: each check appends what has arrived, since the
            // answer may come in pieces. A blank line ends the headers, which is enough to read
            // the status.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState || answer.contains("\r\n\r\n");
        },
        3000);
    // "HTTP/1.1 404 Not Found" splits at the spaces, so element 1 is "404".
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() > 1 ? statusLine[1].toInt() : 0;
}

TEST(LoopbackRedirectListener, AnswersOnlyItsOwnRedirectAndKeepsWaiting)
{
    const QUrl redirect(QStringLiteral("http://localhost:55533/auth.html"));
    // The redirect address names port 55533, but listen(0) takes any free port. The test therefore
    // does not depend on that port being available.
    LoopbackRedirectListener listener(redirect, QStringLiteral("the-state"));
    ASSERT_TRUE(listener.listen(0));
    const quint16 port = listener.port();
    int finishedSignals = 0;
    QObject::connect(&listener, &LoopbackRedirectListener::finished, [&] { ++finishedSignals; });

    // Each entry breaks one condition: wrong state, no state, another path, a longer path, another
    // method, and text that is not HTTP. Path, method and state must all match for a redirect to
    // count.
    const struct
    {
        const char* request;
    } rejected[] = {
        {"GET /auth.html?code=c&state=other HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"GET /auth.html?code=c HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"GET /other.html?code=c&state=the-state HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"GET /auth.html/x?state=the-state HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"POST /auth.html?code=c&state=the-state HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"},
        {"GARBAGE\r\n\r\n"},
    };
    for (const auto& r : rejected) {
        // After each refusal the listener must still be waiting. Otherwise a stray request could
        // end a sign-in before the real redirect arrives.
        EXPECT_EQ(rawRequest(port, r.request), 404) << r.request;
        EXPECT_TRUE(listener.isListening()) << r.request;
        EXPECT_FALSE(listener.isFinished()) << r.request;
    }

    // The code contains an encoded plus sign, %2B, which must not turn into a space on the way.
    // arg() replaces only the lowest-numbered marker, %1, so the %2 in "%2B" stays untouched.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/auth.html?code=the%2Bcode&state=the-state").arg(port)))));
    ASSERT_TRUE(processUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QStringLiteral("text/html")));
    const QByteArray page = reply->readAll();
    EXPECT_TRUE(page.contains("<title>Access Granted</title>"));
    EXPECT_TRUE(page.contains("You may now close this page"));

    // The signal may come after the page has been received, so the test waits for it before
    // reading the result.
    ASSERT_TRUE(processUntil([&] { return finishedSignals == 1; }));
    ASSERT_TRUE(listener.result().has_value());
    // The result carries the configured redirect address, with port 55533, and not the port
    // actually used here.
    EXPECT_EQ(listener.result()->toString(QUrl::RemoveQuery), redirect.toString());
    // FullyDecoded turns %2B back into a plus sign, so the expected text is "the+code".
    EXPECT_EQ(QUrlQuery(*listener.result()).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
              QStringLiteral("the+code"));
    EXPECT_FALSE(listener.isListening());

    listener.cancel(); // after the result: no second signal
    QCoreApplication::processEvents();
    EXPECT_EQ(finishedSignals, 1);
}

// Connects one sign-in with a fake provider, a test browser and a clock that moves only when told
// to. A test that changes the settings has to build the sign-in again, because they are passed in
// its constructor.
class BrowserSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(provider.start());
        provider.options().clientId = QString::fromLatin1(kClientId);
        settings.scheme = QStringLiteral("http");
        settings.loginPageHost = provider.host();
        settings.tenantDirectory = QStringLiteral("movratest.directory.test");
        settings.policy = QStringLiteral("B2C_1_Movra_SignUpSignIn");
        settings.clientId = QString::fromLatin1(kClientId);
        signIn =
            std::make_unique<BrowserSignIn>(settings, BrowserSignIn::Dependencies{&browser, &network, &clock, &clock});
    }

    // The sign-in goes first, while the browser, network and clock it points to still exist. The
    // event loop then runs once more for work still queued.
    void TearDown() override
    {
        signIn.reset();
        QCoreApplication::processEvents();
    }

    // Starts a sign-in and lets the event loop run until it ends.
    SignInOutcome run(const QString& hint = {})
    {
        // Declared before the task, because the task writes its result into it and must not
        // outlive it.
        std::optional<SignInOutcome> outcome;
        auto task = test::captureInto(signIn->signIn(hint), outcome);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. If the
        // sign-in never ends, value_or() hands back a default outcome instead of reading an empty
        // optional.
        EXPECT_TRUE(processUntil([&] { return outcome.has_value(); })) << "sign-in did not end";
        return outcome.value_or(SignInOutcome{});
    }

    FakeIdentityProvider provider;
    TestBrowser browser;
    QNetworkAccessManager network;
    FakeClock clock;
    SignInSettings settings;
    // Declared last, so that it is also destroyed before the members it points to.
    std::unique_ptr<BrowserSignIn> signIn;
};

TEST_F(BrowserSignInTest, SignsInThroughTheLoopbackRedirect)
{
    // The fake clock stands still during the flow, so the expiration can be compared exactly.
    const QDateTime start = clock.now();
    const SignInOutcome outcome = run(QStringLiteral("vet@example.test"));
    ASSERT_EQ(outcome.kind, SignInOutcome::Kind::SignedIn) << outcome.error.toStdString();
    EXPECT_EQ(outcome.credentials.accessToken, provider.lastAccessToken());
    EXPECT_EQ(outcome.credentials.refreshToken, provider.lastRefreshToken());
    // The token lives for 3600 seconds, but the credentials expire 10 seconds sooner, at start
    // plus 3590.
    EXPECT_EQ(outcome.credentials.expiration, start.addSecs(3600 - 10));
    EXPECT_EQ(outcome.credentials.tokenEndpoint, settings.tokenEndpoint().toString());
    EXPECT_EQ(outcome.credentials.scopes, (QStringList{QString::fromLatin1(kClientId), "offline_access"}));
    EXPECT_EQ(provider.codeExchanges(), 1);
    // The sign-in may end before the browser has the page that says so.
    ASSERT_TRUE(processUntil([&] { return browser.finishedLoads() > 0; }));
    EXPECT_EQ(browser.lastStatus(), 200);
    EXPECT_TRUE(browser.lastBody().contains("Access Granted"));
    EXPECT_EQ(browser.raised(), 1);
    EXPECT_EQ(clock.activeTimers(), 0) << "the time-out must be cancelled when the flow ends";

    // The size is asserted first because first() on an empty list is not allowed.
    ASSERT_EQ(provider.authorizeRequests().size(), 1);
    const QUrlQuery query(provider.authorizeRequests().first());
    EXPECT_EQ(query.queryItemValue("login_hint", QUrl::FullyDecoded), QStringLiteral("vet@example.test"));
    EXPECT_EQ(query.queryItemValue("prompt"), QStringLiteral("login"));
    // The state cannot be guessed: a random (version 4) UUID, not a time-based one.
    const QUuid state(query.queryItemValue("state"));
    EXPECT_FALSE(state.isNull());
    EXPECT_EQ(state.version(), QUuid::Random);
    EXPECT_EQ(state.variant(), QUuid::DCE);
    ASSERT_EQ(provider.tokenRequests().size(), 1);
    const auto& tokenRequest = provider.tokenRequests().first();
    EXPECT_EQ(tokenRequest.value("grant_type"), QStringLiteral("authorization_code"));
    EXPECT_EQ(tokenRequest.value("redirect_uri"), QStringLiteral("http://localhost:55533/auth.html"));
    // 128 characters is the longest code verifier that PKCE permits.
    EXPECT_EQ(tokenRequest.value("code_verifier").size(), 128);
    EXPECT_EQ(signIn->pendingGrants(), 0u) << "the verifier is forgotten once the sign-in ended";
}

// The same sign-in object runs through all cases, so each failure must also leave it ready for the
// next attempt.
TEST_F(BrowserSignInTest, OutcomesOfTheProvidersAnswers)
{
    const struct
    {
        const char* name;
        std::function<void(FakeIdentityProvider::Options&)> configure;
        SignInOutcome::Kind kind;
        // Compared only for the Failed kind; a denied access is recognised by its kind alone.
        const char* failure;
    } cases[] = {
        {"no refresh token", [](auto& o) { o.issueRefreshToken = false; }, SignInOutcome::Kind::Failed,
         "Authentication failure: No refresh token"},
        {"no expiry", [](auto& o) { o.expiresIn.reset(); }, SignInOutcome::Kind::Failed,
         "Authentication failure: Token response without expiry"},
        {"access denied", [](auto& o) { o.authorize = FakeIdentityProvider::AuthorizeAnswer::AccessDenied; },
         SignInOutcome::Kind::AccessDenied, ""},
        {"no code", [](auto& o) { o.authorize = FakeIdentityProvider::AuthorizeAnswer::NoCode; },
         SignInOutcome::Kind::Failed, "Authentication failure: Missing authorization code"},
        {"token refused", [](auto& o) { o.refuseCodeExchange = true; }, SignInOutcome::Kind::Failed,
         "Authentication failure: Token endpoint refused: invalid_grant"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the defaults again, so a setting from one case, such as the missing refresh
        // token, does not leak into the next.
        provider.options() = FakeIdentityProvider::Options{};
        c.configure(provider.options());
        const SignInOutcome outcome = run();
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == SignInOutcome::Kind::Failed) {
            EXPECT_EQ(outcome.failureMessage(), QString::fromLatin1(c.failure));
        }
        // A failed flow must cancel its time-out as well. A leftover timer could otherwise fire
        // during a later attempt.
        EXPECT_EQ(clock.activeTimers(), 0);
    }
}

TEST_F(BrowserSignInTest, ForeignStateIsRefusedAndTheFlowTimesOutAfter300Seconds)
{
    provider.options().authorize = FakeIdentityProvider::AuthorizeAnswer::WrongState;
    std::optional<SignInOutcome> outcome;
    auto task = test::captureInto(signIn->signIn({}), outcome);
    // The browser has followed the redirect with the wrong state. The 404 checked next is the
    // listener's answer to it.
    ASSERT_TRUE(processUntil([&] { return browser.finishedLoads() == 1; }));
    EXPECT_EQ(browser.lastStatus(), 404);
    EXPECT_FALSE(outcome.has_value()) << "a foreign state must not end the sign-in";
    EXPECT_EQ(provider.codeExchanges(), 0);

    // The limit is tested from both sides: after 299 seconds the flow still waits, and one more
    // second makes 300 and ends it. Running the event loop in between gives a time-out that came
    // too soon the chance to show.
    clock.advance(std::chrono::seconds(299));
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value());
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, SignInOutcome::Kind::TimedOut) << "a time-out is told apart from a cancel";

    // The port is free again for the next attempt.
    QTcpServer probe;
    // Listening succeeds only if the sign-in has released the port.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, kLoopbackRedirectPort));
}

TEST_F(BrowserSignInTest, ListensOnThePortItsRedirectAddressNames)
{
    quint16 port = 0;
    {
        // The system picks a free port. The inner scope closes this server again, because the
        // sign-in has to listen on that same port.
        QTcpServer free;
        ASSERT_TRUE(free.listen(QHostAddress::LocalHost, 0));
        port = free.serverPort();
    }
    // The sign-in from SetUp() was built with the default redirect address, so it is replaced
    // after this change.
    settings.redirectUri = QUrl(QStringLiteral("http://localhost:%1/auth.html").arg(port));
    signIn = std::make_unique<BrowserSignIn>(settings, BrowserSignIn::Dependencies{&browser, &network, &clock, &clock});

    const SignInOutcome outcome = run();
    ASSERT_EQ(outcome.kind, SignInOutcome::Kind::SignedIn) << outcome.error.toStdString();
    ASSERT_EQ(provider.tokenRequests().size(), 1);
    // The provider must receive the same redirect address at the token endpoint, including the
    // chosen port.
    EXPECT_EQ(provider.tokenRequests().first().value("redirect_uri"), settings.redirectUri.toString());
    // The production port was never taken.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, kLoopbackRedirectPort));
}

TEST_F(BrowserSignInTest, ANewSignInEndsTheWaitingOne)
{
    browser.setFollowRedirects(false); // the user left the first browser tab open
    std::optional<SignInOutcome> first;
    auto firstTask = test::captureInto(signIn->signIn(QStringLiteral("a@example.test")), first);
    // Lets the first attempt get as far as waiting, so that the second one really interrupts it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(first.has_value());

    browser.setFollowRedirects(true);
    // Both attempts use the same port, so the first must give it up before the second can listen.
    const SignInOutcome second = run(QStringLiteral("b@example.test"));
    ASSERT_TRUE(processUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->kind, SignInOutcome::Kind::Cancelled);
    EXPECT_EQ(second.kind, SignInOutcome::Kind::SignedIn);
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_EQ(signIn->pendingGrants(), 0u) << "no verifier of either attempt stays in memory";

    // The first tab's consent arriving late finds nobody listening.
    browser.load(browser.opened().first());
    // One load came from the second sign-in, and the late tab adds the other.
    ASSERT_TRUE(processUntil([&] { return browser.finishedLoads() == 2; }));
    EXPECT_NE(browser.lastStatus(), 200);
    // Only the second attempt exchanged a code; the late consent must not start another exchange.
    EXPECT_EQ(provider.codeExchanges(), 1);
}

TEST_F(BrowserSignInTest, CancelEndsTheWaitAndFreesThePort)
{
    browser.setFollowRedirects(false);
    std::optional<SignInOutcome> outcome;
    auto task = test::captureInto(signIn->signIn({}), outcome);
    QCoreApplication::processEvents();
    // One verifier is held while the flow waits. Without this check, the zero after the cancel
    // would prove little.
    EXPECT_EQ(signIn->pendingGrants(), 1u);
    signIn->cancel();
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, SignInOutcome::Kind::Cancelled);
    EXPECT_EQ(signIn->pendingGrants(), 0u);
    EXPECT_EQ(clock.activeTimers(), 0);
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, kLoopbackRedirectPort));
}

TEST_F(BrowserSignInTest, BrowserThatCannotOpenIsAPlatformFailure)
{
    // The listener needs the port before the redirect can come back, so the failure to open the
    // browser must also release it, as the probe below checks.
    browser.setFailToOpen(true);
    const SignInOutcome outcome = run();
    EXPECT_EQ(outcome.kind, SignInOutcome::Kind::Failed);
    EXPECT_EQ(outcome.failureMessage(), QStringLiteral("Authentication failure: PlatformException"));
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, kLoopbackRedirectPort));
}

TEST_F(BrowserSignInTest, PortTakenIsAPlatformFailure)
{
    // Holds the port until the end of the test, so the sign-in cannot listen there.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, kLoopbackRedirectPort));
    const SignInOutcome outcome = run();
    // This is the bare error; failureMessage() puts "Authentication failure: " in front of it.
    EXPECT_EQ(outcome.error, QStringLiteral("PlatformException"));
    // The port is claimed before the browser opens. The user is not sent to a login page whose
    // redirect nobody could receive.
    EXPECT_TRUE(browser.opened().isEmpty());
}

} // namespace
} // namespace movra::auth
