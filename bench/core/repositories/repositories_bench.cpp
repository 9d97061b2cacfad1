/*
 * Measures a lookup in the in-memory cache, the mapping of stream responses to change events, and
 * the whole way from a push by the fake backend to the listener. Both stream benchmarks take their
 * input from burst(), so the end-to-end time can be set against the mapping step. main() starts
 * the server and publishes it through a global pointer before the benchmarks run, as the last one
 * needs its port and pushes through it. Events arrive on the Qt thread, so that benchmark has to
 * process the event loop itself while it waits.
 */
#include "core/repositories/cache/cache_data_source_in_memory.h"
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "core/repositories/change_stream/data/change_stream_transformer.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/identifiers/client_id.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <vector>

namespace {

using namespace movra;

constexpr int kEntries = 10'000;
constexpr int kBurst = 10'000;

struct Entity
{
    QString id;
    QString name;
    QString street;
};

// Not owned: it points to the server on the stack of main() and is valid only while the benchmarks
// run.
fake::FakeTulmBackend* backend = nullptr;

// A valid entry looked up among 10,000, with the system clock (one reading per lookup).
void BM_CacheHit(benchmark::State& state)
{
    CacheDataSourceInMemory<Entity> cache(std::make_shared<SystemMicrosecondClock>());
    std::vector<QString> keys;
    keys.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        // Four digits are just enough for 0 to 9,999, so the keys are distinct and equally long;
        // 42 becomes "0042".
        const QString key = QStringLiteral("6f1c2a8e-%1-4c7b-9a57-0d6a3c2b9e01").arg(i, 4, 10, QLatin1Char('0'));
        keys.push_back(key);
        cache.setItem(Entity{key, QStringLiteral("Name %1").arg(i), QStringLiteral("Street %1").arg(i)}, key);
    }
    size_t next = 0;
    for (auto _ : state) {
        auto item = cache.getItem(keys[next]);
        benchmark::DoNotOptimize(item);
        // 7919 shares no factor with 10,000, so each key is visited once before one repeats, in a
        // scattered order: 0, 7919, 5838 and so on.
        next = (next + 7919) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

std::vector<UpdateStreamResponse> burst()
{
    const ::StreamType kinds[] = {PATIENT_OWNER_STREAM, PATIENT_ANIMAL_STREAM, MEDICAL_CASE_STREAM, BOX_STREAM,
                                  TENANT_USER_STREAM};
    std::vector<UpdateStreamResponse> updates(kBurst);
    for (int i = 0; i < kBurst; ++i) {
        auto* update = updates[size_t(i)].mutable_stream_update();
        update->set_id(
            QStringLiteral("6f1c2a8e-%1-4c7b-9a57-0d6a3c2b9e01").arg(i, 4, 10, QLatin1Char('0')).toStdString());
        update->set_update_type(static_cast<UpdateType>(i % 3));
        update->set_stream_type(kinds[i % 5]);
        // Even entries carry this client's own id and odd ones a foreign id, so both cases are
        // mapped equally often.
        update->set_client_id(i % 2 ? "someone-else" : ClientId::instance().value().toStdString());
        update->set_tenant_id("tenant");
    }
    return updates;
}

// The mapping step alone: 10,000 responses to events.
void BM_MapUpdateBurst(benchmark::State& state)
{
    const ChangeStreamTransformer transformer(std::make_shared<SystemMicrosecondClock>(), ClientId::instance().value());
    const std::vector<UpdateStreamResponse> updates = burst();
    for (auto _ : state) {
        for (const UpdateStreamResponse& update : updates) {
            ChangeEvent event = transformer.toEvent(update);
            benchmark::DoNotOptimize(event);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

// End to end: the fake backend pushes 10,000 updates; timed until the listener holds the last
// event (gRPC, TLS, the hop to the Qt thread, mapping and delivery).
void BM_StreamBurstEndToEnd(benchmark::State& state)
{
    StreamServiceDataSourceTulmApi dataSource(
        GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)});
    ChangeStreamRepositoryTulmApi repository(
        dataSource,
        std::make_shared<ChangeStreamTransformer>(std::make_shared<SystemMicrosecondClock>(),
                                                  ClientId::instance().value()),
        ChangeStreamEntityCaches{});
    const std::vector<UpdateStreamResponse> updates = burst();
    for (auto _ : state) {
        state.PauseTiming();
        ChangeStreamAndCache registration = repository.registerChangeStreams({movra::StreamType::patientOwner});
        int received = 0;
        // The listener writes to a local of this iteration by reference, so it has to be cancelled
        // before the iteration ends. Only successful items count.
        ChangeStreamSubscription subscription =
            registration.stream->listen([&](const Result<ChangeEvent>& item) { received += item.isSuccess(); });
        // The clock resumes only after the backend reports the stream as open, which keeps
        // connecting and the TLS handshake out of the time.
        while (backend->openStreamCount() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
        for (const UpdateStreamResponse& update : updates) {
            backend->pushStreamMessage(update);
        }
        QElapsedTimer guard;
        guard.start();
        // The limit of 60 seconds, counted from the last push, turns a lost event into a reported
        // error instead of an endless wait.
        while (received < kBurst && guard.elapsed() < 60'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.PauseTiming();
        if (received < kBurst) {
            state.SkipWithError("not every event arrived");
        }
        subscription.cancel();
        registration.stream.reset();
        // The old stream must be gone before the next iteration. Were it still counted, the wait
        // for an open stream would end at once, before the new one is there.
        while (backend->openStreamCount() != 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}

BENCHMARK(BM_CacheHit);
BENCHMARK(BM_MapUpdateBurst)->Unit(benchmark::kMillisecond);
// Real time is needed because part of the work happens on other threads, which the CPU time of
// this thread would miss.
BENCHMARK(BM_StreamBurstEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fake::FakeTulmBackend server;
    std::string error;
    if (!server.start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) {
        std::cerr << "cannot start the fake backend: " << error << "\n";
        return 1;
    }
    server.setRecording(false);
    backend = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared while the server still exists, as it is destroyed when main() returns.
    backend = nullptr;
    return 0;
}
