/*
 * Runs the application's gRPC data sources against a fake backend in the same process and checks
 * both ends: what the server receives and what the caller gets back. Results arrive through the Qt
 * event loop of the test's thread, so tests wait by pumping events, never by blocking on a result.
 * The backend is shared by the whole suite, so tests take back the holds and behaviours they set,
 * while the session and its token source are new for each test. Later tests follow owners that
 * cancel calls, update streams, and the first byte a channel sends.
 */
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tulm_api/data_sources/reference_data_sources.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/failures/grpc_failure.h"
#include "tulm_api/grpc/channel_factory.h"
#include "tulm_api/grpc/call_owner.h"
#include "tulm_api/identifiers/client_id.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace movra {
namespace {

using fake::FakeCall;
using fake::FakeReply;
using fake::FakeTulmBackend;
using namespace std::chrono_literals;

// The condition is tested before any event is handled, so one that already holds returns at once.
// On timeout the result is false and the caller decides whether that ends the test.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Replies are delivered through this thread's event loop; without pumping it here, a
        // waiting coroutine would not resume. The short sleep keeps the loop from using a whole
        // core while other threads work.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

template<class T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T>* out)
{
    // The target is written when the task completes, which may be long after this function
    // returned to its caller, so it has to outlive the task. emplace is used because a result
    // cannot be default-constructed.
    out->emplace(co_await std::move(task));
}

// Runs the task to completion on this thread's event loop (results have no default value, which
// QCoro::waitFor needs).
template<class T>
T awaitResult(QCoro::Task<T> task)
{
    // A QCoro task starts running as soon as it is called and goes on when its handle is dropped,
    // so the handle storeInto returns need not be kept; the filled optional is the sign that it is
    // done.
    std::optional<T> out;
    storeInto(std::move(task), &out);
    EXPECT_TRUE(waitUntil([&] { return out.has_value(); }, 60000));
    return std::move(*out);
}

// A session the tests steer by setting its fields. The token source asks it for credentials and,
// when they have expired, for a refresh.
class FakeSession : public SessionProvider
{
public:
    std::optional<QString> tenant;
    std::optional<QString> branch;
    std::optional<Credentials> current;
    std::optional<Credentials> nextRefresh; // nothing: the refresh fails
    // Counts the refreshes asked for, which shows whether concurrent calls shared one.
    int refreshCount = 0;

    std::optional<QString> tenantId() const override { return tenant; }
    std::optional<QString> branchId() const override { return branch; }
    std::optional<Credentials> credentials() const override { return current; }
    QCoro::Task<std::optional<Credentials>> refreshCredentials() override
    {
        ++refreshCount;
        QTimer timer;
        timer.start(20ms);
        co_await timer; // the identity provider takes a while, so concurrent calls overlap
        // A failed refresh also clears the current credentials, so the session is signed out
        // afterwards and later calls carry no token.
        current = nextRefresh;
        co_return nextRefresh;
    }

    void signIn(const QString& token, bool expired)
    {
        // The expiry lies a minute in the past or an hour ahead, far enough from now that a slow
        // test run does not turn one into the other.
        current = Credentials{token, QDateTime::currentDateTimeUtc().addSecs(expired ? -60 : 3600)};
    }
};

// The backend is started once for the suite and only its list of recorded calls is cleared before
// each test. The members below it are new each time, so refreshCount starts at zero.
class TulmDataSourceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        backend = new FakeTulmBackend();
        std::string error;
        ASSERT_TRUE(backend->start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override { backend->clearCalls(); }

    // Built afresh from the running backend's current port. It names the test authority's file,
    // without which the backend's certificate would not be accepted.
    static GrpcConfig config()
    {
        return GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};
    }

    FakeCall lastCall(const std::string& path)
    {
        const auto calls = backend->calls(path);
        EXPECT_FALSE(calls.empty()) << path;
        // With no call recorded, a blank one is returned, so the test reports the missing call and
        // goes on instead of reading the end of an empty list.
        return calls.empty() ? FakeCall{} : calls.back();
    }

    static inline FakeTulmBackend* backend = nullptr;
    // Has to stay declared before the token source: members are initialised in this order and the
    // token source is built from the session.
    FakeSession session;
    std::shared_ptr<SessionTokenSource> tokens = std::make_shared<SessionTokenSource>(session);
};

using BoxApi = BoxService::StubInterface::async_interface;
using UserApi = UserService::StubInterface::async_interface;

const std::string kReadBox = "/BoxService/ReadBox";

// Compares the headers the server received with the session and the metadata the caller passed,
// for three kinds of data source. Only the one built with session interceptors may send the
// tenant, branch and token of the session; the others must leave them out even while someone is
// signed in.
TEST_F(TulmDataSourceTest, MetadataAsTheServerSeesIt)
{
    BoxDataSourceTulmApi signedIn(config(), sessionInterceptors(session, tokens));
    UserDataSourceTulmApi signInPage(config()); // no session interceptors
    AnimalSpeciesDataSourceTulmApi referenceList(config());

    enum class Kind { ReferenceList, SignedIn, SignInRead };
    enum class Token { None, Valid, Expired };
    struct Row
    {
        const char* name;
        Kind kind;
        std::optional<QString> tenant;
        std::optional<QString> branch;
        Token token;
        CallMetadata passed;
        // Nothing here means the header must be absent, not merely empty.
        std::optional<std::string> tenantHeader, branchHeader, authorization, noCache;
    };
    // The key is written with a capital although HTTP/2 allows only lower-case header names; the
    // check below reads it as "authorization".
    const CallMetadata signInRead{{QStringLiteral("Authorization"), QStringLiteral("Bearer explicit")},
                                  {QStringLiteral("no-cache-first-req"), QStringLiteral("true")}};
    // Both keys collide with what the session sends, in different spellings, to show which side
    // wins.
    const CallMetadata callerTenant{{QStringLiteral("Tenant-Id"), QStringLiteral("caller-tenant")},
                                    {QStringLiteral("authorization"), QStringLiteral("Bearer caller")}};
    // In the rows with callerTenant the outcome depends on the session alone: with one, its values
    // replace the caller's; without one, the caller's pass through. The branch has no value in
    // either row and so no header.
    const Row rows[] = {
        {"reference list, signed in", Kind::ReferenceList, "t1", "b1", Token::Valid, {}, {}, {}, {}, {}},
        {"signed out", Kind::SignedIn, {}, {}, Token::None, {}, {}, {}, {}, {}},
        {"tenant and branch", Kind::SignedIn, "t1", "b1", Token::Valid, {}, "t1", "b1", "Bearer valid", {}},
        {"tenant without branch", Kind::SignedIn, "t1", {}, Token::Valid, {}, "t1", {}, "Bearer valid", {}},
        {"expired token is refreshed", Kind::SignedIn, "t1", "b1", Token::Expired, {}, "t1", "b1", "Bearer fresh", {}},
        {"session wins over the caller",
         Kind::SignedIn,
         "t1",
         {},
         Token::Valid,
         callerTenant,
         "t1",
         {},
         "Bearer valid",
         {}},
        {"caller's values without a session",
         Kind::SignedIn,
         {},
         {},
         Token::None,
         callerTenant,
         "caller-tenant",
         {},
         "Bearer caller",
         {}},
        {"sign-in read with explicit token",
         Kind::SignInRead,
         "t1",
         "b1",
         Token::Valid,
         signInRead,
         {},
         {},
         "Bearer explicit",
         "true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows run on one fixture, so the whole session is set again for each; what an earlier
        // row left behind, such as a refreshed token, must not carry over.
        session.tenant = row.tenant;
        session.branch = row.branch;
        session.current.reset();
        if (row.token != Token::None)
            session.signIn(row.token == Token::Valid ? QStringLiteral("valid") : QStringLiteral("stale"),
                           row.token == Token::Expired);
        // Offered in all rows though only the expired token should use it: "fresh" in any other
        // row would reveal a needless refresh.
        session.nextRefresh =
            SessionProvider::Credentials{QStringLiteral("fresh"), QDateTime::currentDateTimeUtc().addSecs(3600)};

        FakeCall seen;
        switch (row.kind) {
        case Kind::ReferenceList: {
            auto result = awaitResult(referenceList.readAll());
            ASSERT_TRUE(result.isSuccess());
            seen = lastCall("/ReferenceDataService/ReadAnimalSpecies");
            break;
        }
        case Kind::SignedIn: {
            auto result = awaitResult(signedIn.call(&BoxApi::ReadBox, ReadBoxRequest{}, CallOptions{row.passed}));
            ASSERT_TRUE(result.isSuccess());
            seen = lastCall(kReadBox);
            break;
        }
        case Kind::SignInRead: {
            auto result = awaitResult(
                signInPage.call(&UserApi::ReadCurrentUser, google::protobuf::Empty{}, CallOptions{row.passed}));
            ASSERT_TRUE(result.isSuccess());
            seen = lastCall("/UserService/ReadCurrentUser");
            break;
        }
        }
        // The client identifier is expected in all the rows, signed in or not.
        EXPECT_EQ(seen.header("client-id"), ClientId::instance().value().toStdString());
        EXPECT_EQ(seen.header("tenant-id"), row.tenantHeader);
        EXPECT_EQ(seen.header("branchid-id"), row.branchHeader);
        EXPECT_EQ(seen.header("authorization"), row.authorization);
        EXPECT_EQ(seen.header("no-cache-first-req"), row.noCache);
        // Looking up one value would not show a second one beside it. The count makes sure that
        // the session's token replaced the caller's and was not added to it.
        EXPECT_EQ(seen.metadata.count("authorization"), row.authorization ? 1u : 0u);
    }
}

// Values come from the session and from callers; one that HTTP/2 cannot carry must fail the call only.
TEST_F(TulmDataSourceTest, AnIllegalMetadataValueFailsTheCallNotTheProcess)
{
    BoxDataSourceTulmApi boxes(config(), sessionInterceptors(session, tokens));
    // A line break is not allowed in a header value. If it got through, the rest of the text could
    // be taken for a header of its own.
    session.tenant = QStringLiteral("t1\r\nx-injected: 1");
    const auto result = awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}));
    ASSERT_FALSE(result.isSuccess());
    // 14 is gRPC's UNAVAILABLE. The message must not repeat the value, and the backend must not
    // have seen a call at all.
    EXPECT_EQ(result.failure()->code(), 14);
    EXPECT_FALSE(result.failure()->message().contains(QStringLiteral("injected")));
    EXPECT_TRUE(backend->calls(kReadBox).empty());
}

// The calls overlap because the fake refresh takes 20 ms: the second and third start while the
// first is still waiting for it, and have to join that wait instead of starting another.
TEST_F(TulmDataSourceTest, ConcurrentCallsAfterExpiryShareOneRefresh)
{
    BoxDataSourceTulmApi boxes(config(), sessionInterceptors(session, tokens));
    session.signIn(QStringLiteral("stale"), true);
    session.nextRefresh =
        SessionProvider::Credentials{QStringLiteral("fresh"), QDateTime::currentDateTimeUtc().addSecs(3600)};

    int done = 0;
    // The captures live in the lambda object and not in the running coroutine, so the lambda has
    // to stay alive until the last call is done. Waiting for the counter further down ensures
    // that.
    auto one = [&]() -> QCoro::Task<> {
        auto result = co_await boxes.call(&BoxApi::ReadBox, ReadBoxRequest{});
        EXPECT_TRUE(result.isSuccess());
        ++done;
    };
    one();
    one();
    one();
    ASSERT_TRUE(waitUntil([&] { return done == 3; }));
    EXPECT_EQ(session.refreshCount, 1);
    // None of the calls may have gone out with the stale token.
    for (const FakeCall& call : backend->calls(kReadBox))
        EXPECT_EQ(call.header("authorization"), "Bearer fresh");
}

// Calls on one data source share its connection and complete independently, each with its own reply.
TEST_F(TulmDataSourceTest, ManyCallsInFlightEachGetTheirOwnReply)
{
    // The fake returns the serial number it was asked for, which gives each reply a mark that ties
    // it to its own request; replies handed to the wrong caller would show as a mismatch.
    backend->setBehaviour(
        "BoxService",
        std::make_shared<fake::FakeMethodTable>(
            fake::FakeMethodTable().on<ReadBoxRequest, ReadBoxResponse>("ReadBox", [](const ReadBoxRequest& request) {
                ReadBoxResponse response;
                response.mutable_box()->set_box_serial_number(request.serial_number());
                return response;
            })));
    BoxDataSourceTulmApi boxes(config());
    constexpr int kCalls = 200;
    int matching = 0;
    int done = 0;
    auto one = [&](int index) -> QCoro::Task<> {
        ReadBoxRequest request;
        request.set_serial_number("SN-" + std::to_string(index));
        auto result = co_await boxes.call(&BoxApi::ReadBox, request);
        // Adds 1 only for a successful call whose reply carries its own number; done counts the
        // failures as well, so the wait below ends in either case.
        matching += result.isSuccess() && result.data().box().box_serial_number() == "SN-" + std::to_string(index);
        ++done;
    };
    for (int i = 0; i < kCalls; ++i)
        one(i);
    ASSERT_TRUE(waitUntil([&] { return done == kCalls; }, 60000));
    EXPECT_EQ(matching, kCalls);
    // The backend outlives this test, so its behaviour is taken off again.
    backend->setBehaviour("BoxService", nullptr);
}

// Covers the whole course of a failed refresh: the waiting calls fail without being sent, and the
// session is then signed out, so the next call goes through without a token.
TEST_F(TulmDataSourceTest, ACallAfterAFailedRefreshFailsWithoutBeingSent)
{
    BoxDataSourceTulmApi boxes(config(), sessionInterceptors(session, tokens));
    session.signIn(QStringLiteral("stale"), true);
    session.nextRefresh.reset();

    // Both calls are started before either is awaited, so they wait for the same refresh; that is
    // why the count below is one for two failures.
    auto first = boxes.call(&BoxApi::ReadBox, ReadBoxRequest{});
    auto second = boxes.call(&BoxApi::ReadBox, ReadBoxRequest{});
    const auto a = awaitResult(std::move(first));
    const auto b = awaitResult(std::move(second));
    ASSERT_FALSE(a.isSuccess());
    ASSERT_FALSE(b.isSuccess());
    // A refresh that fails is reported as UNAVAILABLE, 14, like a connection that could not be
    // made.
    EXPECT_EQ(a.failure()->code(), 14);
    EXPECT_TRUE(a.failure()->message().startsWith(QStringLiteral("Error making call: ")));
    EXPECT_EQ(session.refreshCount, 1);
    EXPECT_TRUE(backend->calls(kReadBox).empty());

    // The session has ended: the next call goes out signed out.
    EXPECT_TRUE(awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{})).isSuccess());
    EXPECT_EQ(lastCall(kReadBox).header("authorization"), std::nullopt);
}

TEST_F(TulmDataSourceTest, ResponsesAndFailuresArriveMapped)
{
    BoxDataSourceTulmApi boxes(config());
    ReadBoxResponse answer;
    answer.mutable_box()->set_box_serial_number("box-1");

    // Taking off the last byte leaves the length in front of the box larger than what follows, so
    // the bytes no longer parse.
    std::string truncated = answer.SerializeAsString();
    truncated.pop_back();

    enum class Expect { Success, GrpcFailure, NotFound };
    struct Row
    {
        const char* name;
        FakeReply reply;
        Expect expect;
        int code;
        std::optional<QString> errorCode;
    };
    // The numbers are gRPC status codes: 9 failed precondition, 5 not found, 7 permission denied,
    // 13 internal. A reply that cannot be parsed counts as internal though the server sent no
    // error. The third argument of failure is expected back as the stored error code; without it
    // there is none, rather than an empty text.
    const Row rows[] = {
        {"response", FakeReply::of(answer), Expect::Success, 0, {}},
        {"status with errorcode trailer",
         FakeReply::failure(grpc::StatusCode::FAILED_PRECONDITION, "nope", "error_BoxSerialNumberInvalid"),
         Expect::GrpcFailure, 9, QStringLiteral("error_BoxSerialNumberInvalid")},
        {"entity not found", FakeReply::failure(grpc::StatusCode::NOT_FOUND, "gone", "error_StandardNotFound"),
         Expect::NotFound, 5, QStringLiteral("error_StandardNotFound")},
        {"status without trailer", FakeReply::failure(grpc::StatusCode::PERMISSION_DENIED, "denied"),
         Expect::GrpcFailure, 7, std::nullopt},
        {"truncated response", FakeReply::raw(truncated), Expect::GrpcFailure, 13, std::nullopt},
        {"corrupted response", FakeReply::raw(std::string("\x0a\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 11)),
         Expect::GrpcFailure, 13, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        backend->script(kReadBox, row.reply);
        const Result<ReadBoxResponse> result = awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}));
        if (row.expect == Expect::Success) {
            ASSERT_TRUE(result.isSuccess());
            EXPECT_EQ(result.data().box().box_serial_number(), "box-1");
            // The checks after this read the failure, which a successful result does not have.
            continue;
        }
        ASSERT_FALSE(result.isSuccess());
        const FailurePtr failure = result.failure();
        EXPECT_EQ(failure->code(), row.code);
        EXPECT_EQ(failure->storedErrorCode(), row.errorCode);
        // The special type must appear for the not-found row and for no other, so callers can tell
        // a missing entity by the type of the failure.
        EXPECT_EQ(dynamic_cast<const GrpcEntityNotFoundFailure*>(failure.get()) != nullptr,
                  row.expect == Expect::NotFound);
        // Holds for the not-found failure too: code that handles GrpcFailure in general has to
        // catch it as well.
        EXPECT_NE(dynamic_cast<const GrpcFailure*>(failure.get()), nullptr);
    }
    // An empty list withdraws the script, so later tests get the backend's usual answer for this
    // path again.
    backend->script(kReadBox, std::vector<FakeReply>{});
}

// Later work plugs a behaviour per service into the fake; a script for a path still comes first.
TEST_F(TulmDataSourceTest, TheFakeAnswersFromAServiceBehaviourUnlessScripted)
{
    // The suffix added to the serial number proves that the answer came from this behaviour and
    // not from the backend's empty default.
    auto methods = std::make_shared<fake::FakeMethodTable>();
    methods->on<ReadBoxRequest, ReadBoxResponse>("ReadBox", [](const ReadBoxRequest& request) {
        ReadBoxResponse response;
        response.mutable_box()->set_box_serial_number(request.serial_number() + "-seen");
        return response;
    });
    backend->setBehaviour("BoxService", methods);
    BoxDataSourceTulmApi boxes(config());
    ReadBoxRequest request;
    request.set_serial_number("SN-7");
    const auto answered = awaitResult(boxes.call(&BoxApi::ReadBox, request));
    ASSERT_TRUE(answered.isSuccess());
    EXPECT_EQ(answered.data().box().box_serial_number(), "SN-7-seen");
    // Methods the behaviour does not know get the empty response.
    const auto other = awaitResult(boxes.call(&BoxApi::ReadBoxStatus, ReadBoxStatusRequest{}));
    ASSERT_TRUE(other.isSuccess());

    // The behaviour is still installed at this point, so a failure can only come from the script.
    backend->script(kReadBox, FakeReply::failure(grpc::StatusCode::INTERNAL, "scripted"));
    EXPECT_FALSE(awaitResult(boxes.call(&BoxApi::ReadBox, request)).isSuccess());
    backend->script(kReadBox, std::vector<FakeReply>{});
    backend->setBehaviour("BoxService", nullptr);
}

// An ordinary list is read with one call, in the order the server gave. The test guides are the
// exception: reading them fails in the client with 12, UNIMPLEMENTED, and nothing is sent.
TEST_F(TulmDataSourceTest, ReferenceListsReadWholeAndTestGuidesNever)
{
    ReadCountriesResponse countries;
    countries.add_countries()->set_id("de");
    countries.add_countries()->set_id("at");
    backend->script("/ReferenceDataService/ReadCountries", FakeReply::of(countries));
    CountryDataSourceTulmApi countryList(config());
    const auto read = awaitResult(countryList.readAll());
    ASSERT_TRUE(read.isSuccess());
    ASSERT_EQ(read.data().size(), 2u);
    EXPECT_EQ(read.data()[0].id(), "de");
    EXPECT_EQ(read.data()[1].id(), "at");
    // A message with no field set serialises to no bytes at all.
    EXPECT_EQ(lastCall("/ReferenceDataService/ReadCountries").request, ""); // an empty request

    // Cleared so that the check for no calls at the end sees only what the test guides might have
    // sent.
    backend->clearCalls();
    TestGuideDataSourceTulmApi guides(config());
    const auto none = awaitResult(guides.readAll());
    ASSERT_FALSE(none.isSuccess());
    EXPECT_EQ(none.failure()->code(), 12);
    EXPECT_TRUE(backend->calls().empty());
}

// The data sources of one backend share one connection (the start-up reads do not pay for a
// handshake each); a channel made on its own keeps its own.
TEST_F(TulmDataSourceTest, DataSourcesOfOneBackendShareOneConnection)
{
    // Two data sources of different classes, each given its own but equal configuration: sharing
    // has to follow from the values, not from a common object.
    ExternalLabPdfDataSourceTulmApi pdf(config());
    ExternalLabEmailServiceDataSourceTulmApi email(config());
    using PdfApi = PdfService::StubInterface::async_interface;
    ASSERT_TRUE(awaitResult(pdf.call(&PdfApi::CreateLabOrderPdf, CreateLabOrderPdfRequest{})).isSuccess());
    ASSERT_TRUE(awaitResult(email.call(&PdfApi::CreateLabOrderPdf, CreateLabOrderPdfRequest{})).isSuccess());
    // A channel made directly does not take part in the sharing. This call blocks without pumping
    // events, which works because the backend answers on threads of its own.
    auto own = PdfService::NewStub(createTulmChannel(config()));
    grpc::ClientContext context;
    CreateLabOrderPdfResponse response;
    ASSERT_TRUE(own->CreateLabOrderPdf(&context, CreateLabOrderPdfRequest{}, &response).ok());
    const auto calls = backend->calls("/PdfService/CreateLabOrderPdf");
    ASSERT_EQ(calls.size(), 3u);
    // The peer is the client's end of the connection as the server sees it, so equal peers mean
    // one connection and different ones mean two.
    EXPECT_EQ(calls[0].peer, calls[1].peer);
    EXPECT_NE(calls[0].peer, calls[2].peer);
    EXPECT_EQ(pdf.channel(), email.channel());
}

// A call that the backend does not answer in time ends with a failure that says so, and the
// backend sees it cancelled; the next call on the same connection is answered.
TEST_F(TulmDataSourceTest, ACallPastItsDeadlineFailsClearly)
{
    BoxDataSourceTulmApi boxes(config());
    backend->hold(kReadBox);
    CallOptions options;
    // 200 ms is what the message below must state as 0.2 s.
    options.timeout = std::chrono::milliseconds(200);
    const auto result = awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}, options));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), int(grpc::StatusCode::DEADLINE_EXCEEDED));
    EXPECT_EQ(result.failure()->message(), QStringLiteral("The backend did not answer within 0.2 s."));
    // The next call goes through the same data source and must succeed: one missed deadline must
    // not cost the connection.
    backend->release(kReadBox);
    EXPECT_TRUE(awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{})).isSuccess());
}

TEST_F(TulmDataSourceTest, AStoppedServerGivesAFailureNotAHang)
{
    FakeTulmBackend stopped;
    // Started and stopped again just to obtain a port that was free a moment ago and on which this
    // server no longer answers.
    ASSERT_TRUE(stopped.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}));
    const int port = stopped.port();
    stopped.stop();
    BoxDataSourceTulmApi boxes(config().copyWith(std::nullopt, port));
    // A refused connection has to be reported as 14 and not retried for as long as the test would
    // wait.
    const auto result = awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}));
    ASSERT_FALSE(result.isSuccess());
    EXPECT_EQ(result.failure()->code(), 14);
}

// Forwards one connection to the backend, but only after holding it for the given time: a
// handshake as slow as a busy machine's.
class SlowFirstConnection
{
public:
    // When the constructor returns, the socket is already listening and the port is known, so a
    // client can connect before the thread accepts. The system completes the TCP connection by
    // itself; what hangs is the TLS handshake, since nothing reads or answers yet.
    SlowFirstConnection(int backendPort, std::chrono::milliseconds hold)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at 0, so the system picks a free one; getsockname reads it back for
        // port().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, as the thread uses the listener at once.
        m_thread = std::thread([this, backendPort, hold] { forward(backendPort, hold); });
    }
    ~SlowFirstConnection()
    {
        // The order matters: the thread must see the flag and end before the socket it polls is
        // closed. The hold is a plain sleep and is not cut short, so destruction can take that
        // long.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    void forward(int backendPort, std::chrono::milliseconds hold)
    {
        pollfd waiting{m_listener, POLLIN, 0};
        // Waits in steps of 50 ms so that the stop flag is noticed even if nobody ever connects.
        while (!m_stop && ::poll(&waiting, 1, 50) != 1) {
        }
        if (m_stop)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        // The upstream connection is only opened after the hold, so no byte of the handshake
        // reaches the backend before then.
        std::this_thread::sleep_for(hold);
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in backendAddress{};
        backendAddress.sin_family = AF_INET;
        backendAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        backendAddress.sin_port = htons(uint16_t(backendPort));
        if (::connect(upstream, reinterpret_cast<const sockaddr*>(&backendAddress), sizeof backendAddress) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            char buffer[16384];
            while (!m_stop) {
                // A timeout is no error here; it only leads back to the stop flag.
                if (::poll(ends, 2, 50) <= 0)
                    continue;
                bool closed = false;
                for (int side = 0; side < 2; ++side) {
                    // A hang-up is let through as well: recv then returns 0, which is how the end
                    // of a side is noticed.
                    if (!(ends[side].revents & (POLLIN | POLLHUP)))
                        continue;
                    const ssize_t read = ::recv(ends[side].fd, buffer, sizeof buffer, 0);
                    // 1 - side is the opposite end. MSG_NOSIGNAL turns writing to a closed peer
                    // into an error instead of a signal that would end the test process. A partial
                    // write is treated as a closed connection, since the rest would be lost from
                    // the stream.
                    if (read <= 0 || ::send(ends[1 - side].fd, buffer, size_t(read), MSG_NOSIGNAL) != read)
                        closed = true;
                }
                if (closed)
                    break;
            }
        }
        ::close(upstream);
        ::close(client);
    }

    int m_listener = -1;
    int m_port = 0;
    // Written by the destructor and read by the thread, hence atomic.
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// A connection whose handshake takes more than a second (a busy practice PC at start-up) is
// waited for, not cut off and reported as "failed to connect".
TEST_F(TulmDataSourceTest, ASlowHandshakeIsWaitedFor)
{
    SlowFirstConnection slow(backend->port(), 1500ms);
    // Only the port changes; host and authority stay as they are, and the forwarded bytes are
    // untouched, so the backend's certificate is still accepted through the detour.
    BoxDataSourceTulmApi boxes(config().copyWith(std::nullopt, slow.port()));
    const auto result = awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}));
    EXPECT_TRUE(result.isSuccess()) << (result.isFailure() ? result.failure()->message().toStdString() : "");
}

// Asked for early, the connection comes up before any call is made and carries calls after; let go
// while its handshake hangs, it leaves the channel as it is instead of waiting for the handshake.
TEST_F(TulmDataSourceTest, AnEarlyConnectionComesUpWithoutACallAndLetsGoOfAHangingHandshake)
{
    {
        EarlyTulmConnection early(config());
        // GetState(false) only looks and does not ask the channel to connect, so reaching READY
        // shows that the early connection did it alone.
        EXPECT_TRUE(waitUntil([&] { return early.channel()->GetState(false) == GRPC_CHANNEL_READY; }));
        BoxDataSourceTulmApi boxes(config());
        EXPECT_EQ(boxes.channel(), early.channel()) << "the data sources use the connection made early";
        EXPECT_TRUE(awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{})).isSuccess());
    }
    SlowFirstConnection slow(backend->port(), 2000ms);
    // Held by pointer so that it can be destroyed at a chosen moment while the channel lives on in
    // a copy of its shared pointer.
    auto held = std::make_unique<EarlyTulmConnection>(config().copyWith(std::nullopt, slow.port()));
    const std::shared_ptr<grpc::Channel> channel = held->channel();
    held.reset();
    // The handshake is held for two seconds. Had the destructor waited for it, the channel would
    // be ready by now.
    EXPECT_NE(channel->GetState(false), GRPC_CHANNEL_READY) << "the handshake is still held";
}

// Without an authority of its own a channel trusts the system's roots only: gRPC's environment
// variable for another roots file, which any user can set, widens nothing.
TEST_F(TulmDataSourceTest, AnUntrustedCertificateFailsTheCall)
{
    // Names the very authority that signed the backend's certificate: if the channel heeded the
    // variable, the call below would succeed. It is set before the channel is made, so it cannot
    // be missed for coming too late.
    qputenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", QByteArray(MOVRA_TEST_CA_FILE));
    // The empty last field means no authority of its own. It also makes this configuration differ
    // from config(), so the connection already trusted by other tests is not shared.
    BoxDataSourceTulmApi boxes(GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, {}});
    const auto result = awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}));
    ASSERT_FALSE(result.isSuccess());
    EXPECT_EQ(result.failure()->code(), 14);
    EXPECT_TRUE(backend->calls(kReadBox).empty());
    qunsetenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH");
    // The bundle lies at this path only on some systems; elsewhere the check is left out.
    if (QFile::exists(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"))) {
        EXPECT_NE(systemTrustRoots().find("-----BEGIN CERTIFICATE-----"), std::string::npos)
            << "this machine's trusted authorities are read";
    }
}

// The owner of a call (a state holder, in the application) that closes while the call is in flight
// ends it: the backend sees the cancellation and the caller gets CANCELLED, not the answer. A call
// that waits for its token when its owner closes is never sent. The data source itself goes on.
TEST_F(TulmDataSourceTest, AClosingOwnerCancelsItsCalls)
{
    BoxDataSourceTulmApi boxes(config(), sessionInterceptors(session, tokens));
    session.signIn(QStringLiteral("old"), true); // every call first waits for a refresh
    session.nextRefresh =
        SessionProvider::Credentials{QStringLiteral("fresh"), QDateTime::currentDateTimeUtc().addSecs(3600)};
    // The first pass closes the owner once the backend holds the call; the second closes it right
    // after the start, when the call is still waiting for its refresh.
    for (bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "in flight" : "waiting for its token");
        backend->clearCalls();
        backend->hold(kReadBox);
        const CallOwnerPtr owner = CallOwner::create();
        std::optional<Result<ReadBoxResponse>> result;
        {
            // The scope matters only while the call is started. It has ended by the time the owner
            // closes, so the call must have taken note of its owner at the start.
            const CallOwner::Scope scope(owner);
            storeInto(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{}), &result);
        }
        // In the other pass no event is handled between start and close, so the 20 ms refresh
        // cannot have finished.
        if (sent) {
            ASSERT_TRUE(waitUntil([] { return backend->heldCount() == 1; }));
        }
        owner->close();
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        ASSERT_TRUE(result->isFailure());
        EXPECT_EQ(result->failure()->code(), int(grpc::StatusCode::CANCELLED));
        if (sent) {
            // The caller learns of the cancellation first and the backend later, so its counters
            // are waited for and not read once.
            EXPECT_TRUE(waitUntil([] { return backend->cancelledCount(kReadBox) == 1 && backend->heldCount() == 0; }));
        } else {
            EXPECT_TRUE(backend->calls(kReadBox).empty());
        }
        backend->release(kReadBox);
        // The refresh of this pass may have left a valid token behind; an expired one makes the
        // next pass wait again.
        session.signIn(QStringLiteral("old"), true);
    }
    // Runs without an owner and shows that closing one left the data source and its connection
    // usable.
    EXPECT_TRUE(awaitResult(boxes.call(&BoxApi::ReadBox, ReadBoxRequest{})).isSuccess());
}

// A write whose owner closes still reaches the backend and completes: only reads end with their
// owner, so a dialog closed right after "save" loses nothing.
TEST_F(TulmDataSourceTest, AWriteRunsToItsEndWhenItsOwnerCloses)
{
    BoxDataSourceTulmApi boxes(config());
    const std::string kUpdateBox = "/BoxService/UpdateBox";
    backend->hold(kUpdateBox);
    const CallOwnerPtr owner = CallOwner::create();
    std::optional<Result<UpdateBoxResponse>> result;
    {
        const CallOwner::Scope scope(owner);
        storeInto(boxes.call(&BoxApi::UpdateBox, UpdateBoxRequest{}), &result);
    }
    // Waits until the backend has the write, so that the close falls in the middle of the call.
    ASSERT_TRUE(waitUntil([] { return backend->heldCount() == 1; }));
    owner->close();
    // Released only after the close: had closing cancelled the write, the result would be
    // CANCELLED and not the success expected below.
    backend->release(kUpdateBox);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->isSuccess());
    EXPECT_EQ(backend->cancelledCount(kUpdateBox), 0);
}

// Read or write is the RPC's own kind in the schema, not a guess from its name: the PDF renderings
// change nothing and are reads; an RPC the messages do not name alone counts as a write.
TEST(TulmDataSourceReads, AReadIsWhatTheSchemaMarksAsChangingNothing)
{
    // The kind is found from the pair of request and response types. The double parentheses keep
    // the comma between the template arguments from splitting the macro's argument. The names
    // prove nothing: CreateLabOrderPdf counts as a read, SendLabResultEmail as a write.
    EXPECT_TRUE((DataSourceTulmApi<BoxService>::changesNothing<ReadBoxRequest, ReadBoxResponse>()));
    EXPECT_TRUE(
        (DataSourceTulmApi<BoxService>::changesNothing<IsSerialNumberValidRequest, IsSerialNumberValidResponse>()));
    EXPECT_TRUE(
        (DataSourceTulmApi<PdfService>::changesNothing<CreateLabResultPdfRequest, CreateLabResultPdfResponse>()));
    EXPECT_TRUE((DataSourceTulmApi<PdfService>::changesNothing<CreateLabOrderPdfRequest, CreateLabOrderPdfResponse>()));
    EXPECT_FALSE((DataSourceTulmApi<BoxService>::changesNothing<UpdateBoxRequest, UpdateBoxResponse>()));
    EXPECT_FALSE((DataSourceTulmApi<BoxService>::changesNothing<CreateBoxRequest, CreateBoxResponse>()));
    EXPECT_FALSE(
        (DataSourceTulmApi<PdfService>::changesNothing<SendLabResultEmailRequest, SendLabResultEmailResponse>()));
    // Two writes share these messages (the avatar's and the logo's removal).
    EXPECT_FALSE(
        (DataSourceTulmApi<TenantService>::changesNothing<google::protobuf::Empty, google::protobuf::Empty>()));
    // Messages of another service's RPC.
    EXPECT_FALSE((DataSourceTulmApi<PdfService>::changesNothing<ReadBoxRequest, ReadBoxResponse>()));
}

// A PDF is rendered for the page that asked: when that page's owner closes, the rendering ends.
TEST_F(TulmDataSourceTest, APdfRenderingEndsWithItsOwner)
{
    // Although the call's name begins with "Create", it has to behave as a read and be cancelled,
    // unlike the write in the test above.
    ExternalLabPdfDataSourceTulmApi pdf(config());
    using PdfApi = PdfService::StubInterface::async_interface;
    const std::string kCreatePdf = "/PdfService/CreateLabResultPdf";
    backend->hold(kCreatePdf);
    const CallOwnerPtr owner = CallOwner::create();
    std::optional<Result<CreateLabResultPdfResponse>> result;
    {
        const CallOwner::Scope scope(owner);
        storeInto(pdf.call(&PdfApi::CreateLabResultPdf, CreateLabResultPdfRequest{}), &result);
    }
    ASSERT_TRUE(waitUntil([] { return backend->heldCount() == 1; }));
    owner->close();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->isFailure());
    EXPECT_EQ(result->failure()->code(), int(grpc::StatusCode::CANCELLED));
    // The caller already has its result here; the backend hears of the cancellation on its own
    // threads, so this is waited for.
    EXPECT_TRUE(waitUntil([&] { return backend->cancelledCount(kCreatePdf) == 1; }));
    backend->release(kCreatePdf);
}

// The second call of a chain starts while the first one's answer is delivered: it belongs to the
// same owner, so closing the owner then cancels it too. A call nobody takes runs to its end.
TEST_F(TulmDataSourceTest, TheNextCallOfAChainFollowsTheFirstCallsOwner)
{
    BoxDataSourceTulmApi boxes(config());
    const std::string kReadStatus = "/BoxService/ReadBoxStatus";
    // The second call starts when the first has been answered, from the event loop and long after
    // the scope around chain() has ended. Its owner can therefore only come from the first call.
    // The lambda must outlive the chains, as they use its captured reference.
    auto chain = [&boxes]() -> QCoro::Task<Result<ReadBoxStatusResponse>> {
        co_await boxes.call(&BoxApi::ReadBox, ReadBoxRequest{});
        co_return co_await boxes.call(&BoxApi::ReadBoxStatus, ReadBoxStatusRequest{});
    };
    // Only the second method is held, so a held call means that the chain has got past its first
    // one.
    backend->hold(kReadStatus);
    const CallOwnerPtr owner = CallOwner::create();
    std::optional<Result<ReadBoxStatusResponse>> owned;
    {
        const CallOwner::Scope scope(owner);
        storeInto(chain(), &owned);
    }
    ASSERT_TRUE(waitUntil([] { return backend->heldCount() == 1; }));
    std::optional<Result<ReadBoxStatusResponse>> unowned;
    // Started outside any scope, as the counterpart: it stands at the same held call but must not
    // be touched when the owner closes.
    storeInto(chain(), &unowned);
    ASSERT_TRUE(waitUntil([] { return backend->heldCount() == 2; }));
    owner->close();
    ASSERT_TRUE(waitUntil([&] { return owned.has_value(); }));
    EXPECT_EQ(owned->failure()->code(), int(grpc::StatusCode::CANCELLED));
    // The caller hears of the cancellation at once; the backend a moment later.
    EXPECT_TRUE(waitUntil([&] { return backend->heldCount() == 1 && backend->cancelledCount(kReadStatus) == 1; }));
    backend->release(kReadStatus);
    ASSERT_TRUE(waitUntil([&] { return unowned.has_value(); }));
    EXPECT_TRUE(unowned->isSuccess());
    // Still one after the release, so only the owned chain was cancelled.
    EXPECT_EQ(backend->cancelledCount(kReadStatus), 1);
}

TEST_F(TulmDataSourceTest, StreamMessagesArriveOnTheQtThreadInOrder)
{
    StreamServiceDataSourceTulmApi streams(config(), sessionInterceptors(session, tokens));
    session.tenant = QStringLiteral("t1");
    session.signIn(QStringLiteral("valid"), false);
    using StreamApi = StreamService::StubInterface::async_interface;

    RegisterUpdateStreamsRequest request;
    request.add_register_for_stream_types(BOX_STREAM);
    request.add_register_for_stream_types(PATIENT_STREAM);
    UpdateStreamResponse confirmation;
    confirmation.set_is_connection_confirmation(true);
    // The greeting goes out as soon as a stream opens, which puts the confirmation ahead of the
    // messages pushed later.
    backend->setStreamGreeting({confirmation.SerializeAsString()});
    std::vector<std::string> received;
    // Optional around a pointer: it tells a stream that has not ended from one that ended without
    // a failure, and the two are checked separately below.
    std::optional<FailurePtr> ended;
    bool allOnQtThread = true;
    // The returned handle has to be kept for as long as messages are wanted; giving it up cancels
    // the stream, as the next test shows.
    auto stream = streams.serverStream(
        &StreamApi::RegisterUpdateStreams, request,
        [&](const UpdateStreamResponse& update) {
            allOnQtThread &= QThread::currentThread() == qApp->thread();
            received.push_back(update.is_connection_confirmation() ? "confirmed" : update.stream_update().id());
        },
        [&](FailurePtr failure) {
            allOnQtThread &= QThread::currentThread() == qApp->thread();
            ended = failure;
        });
    // Messages are pushed only once the stream is open at the backend, since they go to the
    // streams open at that moment.
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));
    // Reset so that streams of later tests do not begin with this confirmation.
    backend->setStreamGreeting({});
    const FakeCall opened = lastCall("/StreamService/RegisterUpdateStreams");
    EXPECT_EQ(opened.requestAs<RegisterUpdateStreamsRequest>().register_for_stream_types_size(), 2);
    EXPECT_EQ(opened.header("tenant-id"), "t1");
    EXPECT_EQ(opened.header("authorization"), "Bearer valid");

    for (const char* id : {"a", "b", "c"}) {
        UpdateStreamResponse update;
        update.mutable_stream_update()->set_id(id);
        backend->pushStreamMessage(update);
    }
    // Ended directly after the three messages. The callback for the end must come after they have
    // been delivered, so the list is complete once ended is set.
    backend->endStreams(grpc::StatusCode::UNAVAILABLE, "restart", "error_StreamClosed");
    ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(received, (std::vector<std::string>{"confirmed", "a", "b", "c"}));
    ASSERT_NE(*ended, nullptr);
    EXPECT_EQ((*ended)->code(), 14);
    EXPECT_EQ((*ended)->storedErrorCode(), QStringLiteral("error_StreamClosed"));
    EXPECT_TRUE(allOnQtThread);
}

TEST_F(TulmDataSourceTest, ACancelledStreamDeliversNothingMore)
{
    StreamServiceDataSourceTulmApi streams(config());
    using StreamApi = StreamService::StubInterface::async_interface;
    // Counts messages and the end alike, so an end reported after the cancellation would be
    // noticed too.
    int deliveries = 0;
    auto stream = streams.serverStream(
        &StreamApi::RegisterUpdateStreams, RegisterUpdateStreamsRequest{},
        [&](const UpdateStreamResponse&) { ++deliveries; }, [&](FailurePtr) { ++deliveries; });
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 1; }));
    backend->pushStreamMessage(UpdateStreamResponse{});
    // One message gets through first, which proves that the stream was delivering before it was
    // cancelled.
    ASSERT_TRUE(waitUntil([&] { return deliveries == 1; }));
    stream.reset();
    ASSERT_TRUE(waitUntil([] { return backend->openStreamCount() == 0; }));
    // Gives anything still queued for this thread a last chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 1);
}

// The first byte a channel sends to a listener on the given address: 0x16 opens a TLS
// handshake, 'P' the clear-text HTTP/2 preface. -1 when nothing arrives.
int firstByteSentTo(const sockaddr_in& address, bool transportSecure)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in bound = address;
    // The address may carry a port from its source; 0 lets the system choose a free one, which
    // getsockname then fills in for the configuration.
    bound.sin_port = 0;
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 ||
        ::listen(listener, 1) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    socklen_t length = sizeof bound;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length);
    char host[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &bound.sin_addr, host, sizeof host);
    const GrpcConfig config{QString::fromLatin1(host), ntohs(bound.sin_port), transportSecure, {}};
    const auto channel = createTulmChannel(config);
    // WaitForConnected makes the channel connect but blocks, while this thread has to accept, so
    // it runs on a thread of its own. Its result does not matter: nothing here answers the
    // handshake, and the deadline of 5 s bounds the wait.
    std::thread connecting([channel] { channel->WaitForConnected(std::chrono::system_clock::now() + 5s); });
    int first = -1;
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 10'000) == 1) {
        const int connection = ::accept(listener, nullptr, nullptr);
        pollfd reading{connection, POLLIN, 0};
        unsigned char byte = 0;
        // One byte is enough to tell the two protocols apart. It is read only when it has arrived,
        // so a silent connection gives -1 after 10 s instead of a hang.
        if (connection >= 0 && ::poll(&reading, 1, 10'000) == 1 && ::recv(connection, &byte, 1, 0) == 1)
            first = byte;
        if (connection >= 0)
            ::close(connection);
    }
    ::close(listener);
    // The sockets are closed before the join, so the channel does not go on waiting for an answer
    // from them; at the latest its deadline ends the thread.
    connecting.join();
    return first;
}

TEST(TulmChannelTest, NoClearTextLeavesThisMachine)
{
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(firstByteSentTo(loopback, false), 'P') << "the local fake backend speaks plain text";
    EXPECT_EQ(firstByteSentTo(loopback, true), 0x16);

    // Takes the first IPv4 address that is not loopback. The address is copied, because the list
    // it comes from is freed before it is used.
    std::optional<sockaddr_in> outward;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs* entry = interfaces; entry && !outward; entry = entry->ifa_next) {
            // An interface can be listed without an address, so the pointer is tested before the
            // family is read.
            if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET) {
                const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                if ((ntohl(address->sin_addr.s_addr) >> 24) != 127)
                    outward = *address;
            }
        }
        ::freeifaddrs(interfaces);
    }
    if (!outward)
        GTEST_SKIP() << "this machine has no address besides loopback";
    // The configuration asks for plain text here. The channel must still open with a TLS
    // handshake, so the rule holds in the channel itself and not only in isTransportAcceptable.
    EXPECT_EQ(firstByteSentTo(*outward, false), 0x16) << "plain text to another address goes through TLS instead";
}

} // namespace
} // namespace movra
