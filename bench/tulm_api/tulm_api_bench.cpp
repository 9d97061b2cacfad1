// One unary call against the fake backend on 127.0.0.1 over TLS: through our data source (token,
// metadata, Qt-thread resumption) and through the bare generated stub, in the same run.
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/grpc/channel_factory.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <iostream>

namespace {

using movra::fake::FakeReply;
using movra::fake::FakeTulmBackend;

FakeTulmBackend* backend = nullptr;

movra::GrpcConfig config()
{
    return movra::GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};
}

ReadBoxRequest request()
{
    ReadBoxRequest request;
    request.set_serial_number("SN-0001");
    return request;
}

class SignedIn : public movra::SessionProvider
{
public:
    std::optional<QString> tenantId() const override { return QStringLiteral("c0a80001-0000-4000-8000-000000000001"); }
    std::optional<QString> branchId() const override { return QStringLiteral("c0a80001-0000-4000-8000-000000000002"); }
    std::optional<Credentials> credentials() const override
    {
        return Credentials{QString(800, QLatin1Char('t')), QDateTime::currentDateTimeUtc().addSecs(3600)};
    }
    QCoro::Task<std::optional<Credentials>> refreshCredentials() override { co_return credentials(); }
};

// The calls run one after the other inside the application's event loop, as they do in the
// application (no nested loop per call).
QCoro::Task<> callInLoop(benchmark::State& state, const movra::BoxDataSourceTulmApi& boxes)
{
    for (auto _ : state) {
        auto result = co_await boxes.call(&BoxService::StubInterface::async_interface::ReadBox, request());
        if (!result.isSuccess()) {
            state.SkipWithError("call failed");
            break;
        }
    }
    QCoreApplication::quit();
}

void BM_DataSourceCall(benchmark::State& state)
{
    SignedIn session;
    auto tokens = std::make_shared<movra::SessionTokenSource>(session);
    movra::BoxDataSourceTulmApi boxes(config(), movra::sessionInterceptors(session, tokens));
    QTimer::singleShot(0, [&] { callInLoop(state, boxes); });
    QCoreApplication::exec();
}

void BM_BareStubCall(benchmark::State& state)
{
    auto stub = BoxService::NewStub(movra::createTulmChannel(config()));
    for (auto _ : state) {
        grpc::ClientContext context;
        ReadBoxResponse response;
        if (!stub->ReadBox(&context, request(), &response).ok()) {
            state.SkipWithError("call failed");
            break;
        }
    }
}

// The generated stub's callback API, waited for on a condition variable: the gRPC thread hop
// without the Qt event loop, to see where our layer's time goes.
void BM_BareCallbackCall(benchmark::State& state)
{
    auto stub = BoxService::NewStub(movra::createTulmChannel(config()));
    for (auto _ : state) {
        grpc::ClientContext context;
        ReadBoxRequest req = request();
        ReadBoxResponse response;
        std::mutex mutex;
        std::condition_variable done;
        std::optional<grpc::Status> status;
        stub->async()->ReadBox(&context, &req, &response, [&](grpc::Status s) {
            std::lock_guard lock(mutex);
            status = std::move(s);
            done.notify_one();
        });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return status.has_value(); });
        if (!status->ok()) {
            state.SkipWithError("call failed");
            break;
        }
    }
}

BENCHMARK(BM_BareStubCall)->UseRealTime()->Repetitions(12)->ReportAggregatesOnly(true)->MinTime(0.3);
BENCHMARK(BM_BareCallbackCall)->UseRealTime()->Repetitions(12)->ReportAggregatesOnly(true)->MinTime(0.3);
BENCHMARK(BM_DataSourceCall)->UseRealTime()->Repetitions(12)->ReportAggregatesOnly(true)->MinTime(0.3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FakeTulmBackend server;
    std::string error;
    if (!server.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) {
        std::cerr << "cannot start the fake backend: " << error << "\n";
        return 1;
    }
    ReadBoxResponse answer;
    answer.mutable_box()->set_box_serial_number("SN-0001");
    answer.mutable_box()->set_name("Praxis Box");
    server.script("/BoxService/ReadBox", FakeReply::of(answer));
    server.setRecording(false);
    backend = &server;

    // The three are compared with each other: interleave their repetitions so that a change of
    // machine load in the middle of the run does not favour one of them.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    backend = nullptr;
    return 0;
}
