// Mapping customer messages to entities, and reading customers that are cached, through the
// repository as the screens do (10,000 of each per iteration).
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace movra;

constexpr int kItems = 10'000;

std::string uuid(int kind, int i)
{
    // The text takes 36 characters and the terminator. kind fills the first group in hexadecimal
    // and i the last one in decimal, so uuid(3, 7) is 00000003-0000-4000-8000-000000000007. Ids of
    // different kinds therefore never collide.
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d", kind, i);
    return text;
}

// A realistic customer: a person (every fourth a company) with two phones, two e-mail addresses
// and three patients.
std::vector<ReadPatientOwnerResponse> owners()
{
    std::vector<ReadPatientOwnerResponse> messages(kItems);
    for (int i = 0; i < kItems; ++i) {
        PatientOwner_PatientOwnerServiceDto* owner = messages[size_t(i)].mutable_patient_owner();
        owner->set_id(uuid(1, i));
        owner->set_patient_owner_type(i % 4 == 0 ? COMPANY : INDIVIDUAL);
        // Salutation and type cycle with 3 and 4, so their combinations repeat every 12 customers.
        owner->set_salutation(static_cast<::Salutation>(i % 3));
        owner->mutable_title()->set_value("Dr.");
        owner->set_first_name("Anna-Lena");
        owner->set_last_name("Schmidt-Hoffmann " + std::to_string(i));
        if (i % 4 == 0)
            owner->mutable_company_name()->set_value("Tierheim Köln-Dellbrück e. V.");
        owner->set_street("Iddelsfelder Straße 99");
        owner->set_zip_code("51069");
        owner->set_city("Köln");
        owner->set_country_id("23bafb81-2351-478e-ac32-a825cc0beca8");
        // Only 16 different state ids are shared among all customers.
        owner->set_state_id(uuid(2, i % 16));
        for (int k = 0; k < 2; ++k) {
            auto* phone = owner->add_phone_numbers();
            // i * 2 + k numbers the entries across all customers without a gap or a repeat:
            // customer 5 gets 10 and 11. The patients below do the same with i * 3 + k, here 15,
            // 16 and 17.
            phone->set_id(uuid(3, i * 2 + k));
            phone->set_prefix("+49");
            phone->set_phone_number("221680123" + std::to_string(k));
            phone->set_type_id("d10398cc-7462-4b3e-bc98-6898acb9be3f");
            auto* mail = owner->add_mail_addresses();
            mail->set_id(uuid(4, i * 2 + k));
            mail->set_mail_address("anna.schmidt" + std::to_string(k) + "@example.org");
            mail->set_type_id("23a79bd9-cd1b-4074-aeff-a189beddbb8d");
        }
        for (int k = 0; k < 3; ++k) {
            // Patients belong to the response, beside the owner message and not inside it.
            auto* patient = messages[size_t(i)].add_patients();
            patient->set_patient_id(uuid(5, i * 3 + k));
            patient->set_name("Bello");
            patient->set_type(k == 2 ? LIVE_STOCK : ANIMAL);
        }
    }
    return messages;
}

// per_item is in seconds: an iteration of 20 ms over 10,000 items gives 2e-6.
void perItem(benchmark::State& state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    state.counters["per_item"] =
        benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MapOwnerMessages(benchmark::State& state)
{
    const std::vector<ReadPatientOwnerResponse> messages = owners();
    for (auto _ : state) {
        for (const ReadPatientOwnerResponse& message : messages)
            benchmark::DoNotOptimize(PatientOwnerMapper::toEntity(message));
    }
    perItem(state);
}
BENCHMARK(BM_MapOwnerMessages)->Unit(benchmark::kMillisecond);

// The coroutine holds references, so the repository and the ids must outlive the task; the caller
// ensures this by blocking until it ends. The reads run one after another, each starting when the
// previous one has finished.
QCoro::Task<int> readEach(const PatientOwnerRepository& repository, const std::vector<PatientOwnerId>& ids)
{
    int found = 0;
    for (const PatientOwnerId& id : ids) {
        auto reading = repository.read(id);
        const Result<PatientOwnerPtr> owner = co_await std::move(reading);
        found += owner.isSuccess() ? 1 : 0;
    }
    co_return found;
}

// Every read is a cache hit: no call goes out (the data source points nowhere).
void BM_ReadCachedOwners(benchmark::State& state)
{
    const PatientOwnerDataSourceTulmApi dataSource(GrpcConfig{QStringLiteral("127.0.0.1"), 9, false, {}});
    auto cache = std::make_shared<CacheDataSourceInMemory<PatientOwner>>(std::make_shared<SystemMicrosecondClock>());
    std::vector<PatientOwnerId> ids;
    ids.reserve(kItems);
    for (const ReadPatientOwnerResponse& message : owners()) {
        PatientOwnerPtr owner = PatientOwnerMapper::toEntity(message);
        ids.push_back(owner->id());
        // The entity is stored under the text of its own id, and the same id goes into the list
        // that is read later. The cache is filled before the loop, so neither mapping nor storing
        // is timed.
        cache->setItem(owner, owner->id().value());
    }
    const PatientOwnerRepositoryTulmApi repository(dataSource, cache);
    for (auto _ : state) {
        // Blocks until all reads are done, so one iteration covers the whole list of 10,000.
        const int found = QCoro::waitFor(readEach(repository, ids));
        // A failed read is not counted, so a smaller sum marks the run as an error instead of
        // letting the time of failing calls pass for that of cache hits.
        if (found != kItems)
            state.SkipWithError("a read missed the cache");
    }
    perItem(state);
}
BENCHMARK(BM_ReadCachedOwners)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, because waiting for a coroutine relies on a Qt event
    // loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
