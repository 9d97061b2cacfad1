// The seeded backend's lab-value history as the history dialog and Ombrix read it, on the long
// case: every added result is measured at a time of its own with values that move, and the
// historical critical values of a treatment are the parameters critical in its own result with
// every earlier value of them.
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/lab_data.pb.h"
#include "tulm_api/proto/medical_care.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace movra::fake {
namespace {

// Number of treatments added to the seeded case. The expectations below derive from it: 200 + 2 =
// 202 entries per parameter, and more than 100 different values.
constexpr int kLongCase = 200;

// Seeds a fresh backend for each test and builds the lab data behaviour on the same store. A test
// can therefore compare what the history call returns with the treatments read straight from that
// store.
class LabHistoryBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SeedOptions options;
        options.longCaseTreatments = kLongCase;
        store = installSeed(backend, options);
        labData = labDataBehaviour(store);
    }

    // Passes the request through handle() as serialised bytes and parses the reply the same way.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value;
    // without a reply the caller gets an empty history.
    ReadLabDeviceOrderResultHistoryForTreatmentResponse history(const std::string& treatment,
                                                                HistoryValuesFilter filter)
    {
        ReadLabDeviceOrderResultHistoryForTreatmentRequest request;
        request.set_treatment_id(treatment);
        request.set_filter(filter);
        FakeCall made;
        made.path = "/LabDataService/ReadLabDeviceOrderResultHistoryForTreatment";
        made.request = request.SerializeAsString();
        made.metadata.emplace("tenant-id", seed::kPracticeStadtpark);
        const auto reply = labData->handle(made);
        EXPECT_TRUE(reply.has_value());
        ReadLabDeviceOrderResultHistoryForTreatmentResponse response;
        if (reply) {
            EXPECT_EQ(reply->code, grpc::StatusCode::OK) << reply->message;
            response.ParseFromString(reply->response);
        }
        return response;
    }

    // The treatments of Bello's check-up that carry a result, oldest result first.
    std::vector<MedicalTreatment_MedicalCareServiceDto> resultTreatments()
    {
        std::vector<MedicalTreatment_MedicalCareServiceDto> treatments;
        for (auto& treatment : store->all<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable)) {
            // A treatment without a result is left out because the sort below orders by the time
            // of the result.
            if (treatment.patient_id() == seed::kAnimalBello && treatment.has_lab_device_order_result()) {
                treatments.push_back(treatment);
            }
        }
        std::sort(treatments.begin(), treatments.end(), [](const auto& a, const auto& b) {
            return a.lab_device_order_result().date_time_utc().seconds() <
                   b.lab_device_order_result().date_time_utc().seconds();
        });
        return treatments;
    }

    // The bounds themselves are not critical: with min 10 and max 20, a value of 20 passes and
    // 20.1 is critical. Presence is checked first because an unset protobuf field reads as 0, so a
    // missing max would make every positive value critical.
    static bool isCritical(const LabDeviceOrderResultHistory_LabDataServiceDto& entry)
    {
        return entry.has_value_numeric() && ((entry.has_min() && entry.value_numeric().value() < entry.min().value()) ||
                                             (entry.has_max() && entry.value_numeric().value() > entry.max().value()));
    }

    FakeTulmBackend backend;
    std::shared_ptr<FakeStore> store;
    std::shared_ptr<FakeServiceBehaviour> labData;
};

TEST_F(LabHistoryBehaviourTest, EveryResultOfTheLongCaseHasItsOwnTimeAndValuesThatMove)
{
    const auto all = history(seed::kTreatmentBelloChemistry, ALL_VALUES);
    // Sets drop duplicates while the counter does not. Two results of a parameter at the same
    // second would leave its set of times smaller than its count.
    std::map<std::string, std::set<std::int64_t>> times;
    std::map<std::string, std::set<double>> values;
    std::map<std::string, int> counts;
    for (const auto& entry : all.history()) {
        const std::string& parameter = entry.lab_parameter_short_name();
        ++counts[parameter];
        times[parameter].insert(entry.date_time_utc().seconds());
        values[parameter].insert(entry.value_numeric().value());
    }
    for (const char* parameter : {"NH3", "CREA"}) {
        SCOPED_TRACE(parameter);
        // The seeded chemistry result, the reference lab's and one per added treatment.
        EXPECT_EQ(counts[parameter], kLongCase + 2);
        EXPECT_EQ(int(times[parameter].size()), kLongCase + 2);
        // Values may repeat, unlike times, so at least 101 different ones among the 202 are enough
        // to show that they move.
        EXPECT_GT(int(values[parameter].size()), kLongCase / 2);
    }
    // Some of the ammonia values are critical, most are not.
    int critical = 0;
    for (const auto& entry : all.history()) {
        // The conditional binds more loosely than &&, so both tests together decide whether 1 or 0
        // is added.
        critical += entry.lab_parameter_short_name() == "NH3" && isCritical(entry) ? 1 : 0;
    }
    EXPECT_GT(critical, 10);
    EXPECT_LT(critical, kLongCase);
}

// Works out the critical parameters of each treatment from its stored result lines and expects the
// history call to name exactly those.
TEST_F(LabHistoryBehaviourTest, CriticalValuesAreTheCriticalParametersOfTheTreatmentWithTheirEarlierValues)
{
    const auto treatments = resultTreatments();
    // Keeps the loop below from passing on an empty or short list.
    ASSERT_GT(treatments.size(), size_t(kLongCase));
    int withCritical = 0;
    int withoutCritical = 0;
    for (const auto& treatment : treatments) {
        SCOPED_TRACE(treatment.id());
        const auto& result = treatment.lab_device_order_result();
        std::set<std::string> criticalHere;
        for (const auto& lab : result.lab_results()) {
            for (const auto& line : lab.lab_result_lines()) {
                // Reads as 0 when the line has no numeric value; the presence check in the
                // condition keeps that 0 from counting as below min.
                const double value = line.value_numeric().value();
                if (line.has_value_numeric() && ((line.has_min() && value < line.min().value()) ||
                                                 (line.has_max() && value > line.max().value()))) {
                    criticalHere.insert(line.lab_parameter_short_name());
                }
            }
        }
        const auto critical = history(treatment.id(), HISTORICAL_CRITICAL_VALUES);
        std::set<std::string> listed;
        bool ownValueListed = false;
        for (const auto& entry : critical.history()) {
            listed.insert(entry.lab_parameter_short_name());
            // Equality is allowed because the treatment's own value carries the time of its
            // result; anything later would be a value from the future of that treatment.
            EXPECT_LE(entry.date_time_utc().seconds(), result.date_time_utc().seconds());
            ownValueListed = ownValueListed || entry.date_time_utc().seconds() == result.date_time_utc().seconds();
        }
        // Compares names in both directions, so a missing parameter fails as much as an extra one.
        // When nothing is critical, the history has to be empty.
        EXPECT_EQ(listed, criticalHere);
        if (criticalHere.empty()) {
            ++withoutCritical;
        } else {
            ++withCritical;
            // Asked only here, since a treatment without critical parameters has no entries that
            // could include its own value.
            EXPECT_TRUE(ownValueListed);
        }
    }
    // Both kinds of treatment must occur, or one of the two branches above would go untested.
    EXPECT_GT(withCritical, 0);
    EXPECT_GT(withoutCritical, 0);

    // The newest critical ammonia of the run stands beside every earlier ammonia value.
    for (auto it = treatments.rbegin(); it != treatments.rend(); ++it) {
        // The list is sorted oldest first, so walking it backwards meets the newest treatment
        // first. The first one whose critical history holds ammonia is checked, and the loop stops
        // there.
        const auto critical = history(it->id(), HISTORICAL_CRITICAL_VALUES);
        const auto ammonia = std::count_if(critical.history().begin(), critical.history().end(),
                                           [](const auto& entry) { return entry.lab_parameter_short_name() == "NH3"; });
        if (ammonia > 0) {
            // More than half of 200 means at least 101 ammonia entries, which a history listing
            // only the treatment's own value could not reach.
            EXPECT_GT(ammonia, kLongCase / 2);
            break;
        }
    }
}

} // namespace
} // namespace movra::fake
