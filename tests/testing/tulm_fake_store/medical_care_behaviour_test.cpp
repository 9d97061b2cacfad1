// The seeded backend's medical cases as a practice sees them: an unassigned case (results a lab
// device sent without a patient) carries the names the device gave, is listed and found only by
// the practice of that device, and goes away once its last result is assigned or deleted. A
// patient's treatments are listed newest first.
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/reference_data.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace movra::fake {
namespace {

class MedicalCareBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const StoreService& service : storeServices()) {
            if (service.seed) {
                service.seed(*store);
            }
        }
        medicalCare = medicalCareBehaviour(store);
        search = searchBehaviour(store);
    }

    // One call of `practice` to the behaviour, answered as the server would.
    FakeReply call(FakeServiceBehaviour& behaviour, const std::string& path, const google::protobuf::Message& request,
                   const std::string& practice = seed::kPracticeStadtpark)
    {
        FakeCall made;
        made.path = path;
        made.request = request.SerializeAsString();
        if (!practice.empty()) {
            made.metadata.emplace("tenant-id", practice);
        }
        const auto reply = behaviour.handle(made);
        EXPECT_TRUE(reply.has_value()) << path;
        return reply.value_or(FakeReply{});
    }

    template<class Response>
    Response answer(const FakeReply& reply)
    {
        EXPECT_EQ(reply.code, grpc::StatusCode::OK) << reply.message;
        Response response;
        response.ParseFromString(reply.response);
        return response;
    }

    FakeReply readCase(const std::string& id)
    {
        ReadMedicalCaseRequest request;
        request.set_id(id);
        return call(*medicalCare, "/MedicalCareService/ReadMedicalCase", request);
    }

    std::vector<std::string> listedCases(const std::string& practice)
    {
        ReadMedicalCasesRequest request;
        request.set_page(1);
        request.set_page_size(100);
        const auto response = answer<ReadMedicalCasesResponse>(
            call(*medicalCare, "/MedicalCareService/ReadMedicalCases", request, practice));
        return {response.ids().begin(), response.ids().end()};
    }

    std::vector<std::string> foundCases(const std::string& practice, const std::string& query)
    {
        SearchMedicalCasesRequest request;
        request.mutable_search_request()->set_query(query);
        request.mutable_search_request()->set_page(1);
        request.mutable_search_request()->set_page_size(100);
        const auto response = answer<SearchMedicalCasesResponse>(
            call(*search, "/ElasticsearchService/SearchMedicalCases", request, practice));
        return {response.search_results().begin(), response.search_results().end()};
    }

    FakeReply assign(const std::string& treatment)
    {
        ReassignMedicalTreatmentRequest request;
        auto* moved = request.mutable_medical_treatment();
        moved->set_medical_treatment_id(treatment);
        moved->set_medical_case_id(seed::kCaseBelloCheckUp);
        moved->set_patient_id(seed::kAnimalBello);
        moved->set_patient_owner_id(seed::kOwnerAnnaSchmidt);
        moved->set_user_id(seed::kUserVeterinarian);
        moved->set_reason("Assigned");
        return call(*medicalCare, "/MedicalCareService/ReassignMedicalTreatment", request);
    }

    // A second result of the unassigned case, as a device would send it.
    std::string addUnassignedResult()
    {
        auto second = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable,
                                                                         seed::kTreatmentUnassigned);
        EXPECT_TRUE(second.has_value());
        second->set_id(FakeStore::newId());
        store->put(seed::kMedicalTreatmentTable, second->id(), *second);
        return second->id();
    }

    static bool contains(const std::vector<std::string>& ids, const std::string& id)
    {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    std::shared_ptr<FakeServiceBehaviour> medicalCare;
    std::shared_ptr<FakeServiceBehaviour> search;
};

TEST_F(MedicalCareBehaviourTest, UnassignedCaseCarriesTheDevicesNamesWithoutAResultToTakeThemFrom)
{
    // The names belong to the case: a result without the device's names leaves them as they are.
    auto treatment =
        store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, seed::kTreatmentUnassigned);
    ASSERT_TRUE(treatment);
    treatment->clear_lab_device_order_result();
    store->put(seed::kMedicalTreatmentTable, treatment->id(), *treatment);

    const auto read = answer<ReadMedicalCaseResponse>(readCase(seed::kCaseUnassigned));
    EXPECT_EQ(read.medical_case().state(), UNASSIGNED);
    EXPECT_EQ(read.medical_case().patient_owner_name().value(), "Anna Schmidt");
    EXPECT_EQ(read.medical_case().patient_name().value(), "Bello");
    EXPECT_EQ(read.medical_case().medical_treatments_without_childs_size(), 1);
}

TEST_F(MedicalCareBehaviourTest, UnassignedCaseIsListedAndFoundOnlyByItsPractice)
{
    const struct
    {
        const char* practice;
        bool sees;
    } cases[] = {{seed::kPracticeStadtpark, true}, {seed::kPracticeHorseClinic, false}, {seed::kPracticeFarm, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(contains(listedCases(c.practice), seed::kCaseUnassigned), c.sees) << c.practice;
        EXPECT_EQ(contains(foundCases(c.practice, ""), seed::kCaseUnassigned), c.sees) << c.practice;
        // The device's names find it too, and another practice's customers' cases stay hidden.
        EXPECT_EQ(contains(foundCases(c.practice, "Schmidt"), seed::kCaseUnassigned), c.sees) << c.practice;
        EXPECT_EQ(contains(foundCases(c.practice, ""), seed::kCaseBelloCheckUp), c.sees) << c.practice;
    }
}

TEST_F(MedicalCareBehaviourTest, UnassignedCaseGoesWithItsLastResult)
{
    const std::string second = addUnassignedResult();

    // One of two results assigned: the case stays with the other.
    answer<ReassignMedicalTreatmentResponse>(assign(seed::kTreatmentUnassigned));
    const auto remaining = answer<ReadMedicalCaseResponse>(readCase(seed::kCaseUnassigned));
    ASSERT_EQ(remaining.medical_case().medical_treatments_without_childs_size(), 1);
    EXPECT_EQ(remaining.medical_case().medical_treatments_without_childs(0).id(), second);
    EXPECT_TRUE(contains(listedCases(seed::kPracticeStadtpark), seed::kCaseUnassigned));

    // The last one assigned: nothing is left to assign, so there is no case to list or read.
    answer<ReassignMedicalTreatmentResponse>(assign(second));
    EXPECT_EQ(readCase(seed::kCaseUnassigned).code, grpc::StatusCode::NOT_FOUND);
    EXPECT_FALSE(contains(listedCases(seed::kPracticeStadtpark), seed::kCaseUnassigned));
    const auto target = answer<ReadMedicalCaseResponse>(readCase(seed::kCaseBelloCheckUp));
    EXPECT_EQ(target.medical_case().medical_treatments_without_childs_size(), 5);
}

TEST_F(MedicalCareBehaviourTest, DeletingTheLastUnassignedResultRemovesTheCase)
{
    DeleteMedicalTreatmentRequest request;
    request.set_id(seed::kTreatmentUnassigned);
    const auto deleted = answer<DeleteMedicalTreatmentResponse>(
        call(*medicalCare, "/MedicalCareService/DeleteMedicalTreatment", request));
    EXPECT_TRUE(deleted.success());
    EXPECT_EQ(readCase(seed::kCaseUnassigned).code, grpc::StatusCode::NOT_FOUND);
    // An assigned case without treatments is a case all the same.
    DeleteMedicalTreatmentRequest other;
    other.set_id(seed::kTreatmentMimiPending);
    EXPECT_TRUE(
        answer<DeleteMedicalTreatmentResponse>(call(*medicalCare, "/MedicalCareService/DeleteMedicalTreatment", other))
            .success());
    EXPECT_EQ(readCase(seed::kCaseMimiCheckedOut).code, grpc::StatusCode::OK);
}


// A patient's treatments as the timeline reads them: newest first, whatever order they were
// stored in, also one assigned later with an earlier date.
std::vector<std::int64_t> listedDates(FakeServiceBehaviour& medicalCare, const std::string& patient)
{
    ReadMedicalTreatmentsForPatientRequest request;
    request.set_patient_id(patient);
    FakeCall made;
    made.path = "/MedicalCareService/ReadMedicalTreatmentsForPatient";
    made.request = request.SerializeAsString();
    made.metadata.emplace("tenant-id", seed::kPracticeStadtpark);
    const auto reply = medicalCare.handle(made);
    EXPECT_TRUE(reply.has_value() && reply->code == grpc::StatusCode::OK);
    ReadMedicalTreatmentsForPatientResponse response;
    response.ParseFromString(reply ? reply->response : std::string());
    std::vector<std::int64_t> dates;
    for (const auto& entry : response.medical_treatments()) {
        dates.push_back(entry.treatment_date_utc().seconds());
    }
    return dates;
}

TEST_F(MedicalCareBehaviourTest, APatientsTreatmentsAreListedNewestFirst)
{
    ASSERT_EQ(assign(seed::kTreatmentUnassigned).code, grpc::StatusCode::OK);
    const auto dates = listedDates(*medicalCare, seed::kAnimalBello);
    ASSERT_EQ(dates.size(), 4u);
    EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
}

TEST(MedicalCareLongCase, IsStoredShuffledAndListedNewestFirst)
{
    FakeTulmBackend backend;
    SeedOptions options;
    options.longCaseTreatments = 200;
    const auto store = installSeed(backend, options);
    // Stored out of date order, so that only a reader that orders the treatments shows them in order.
    std::vector<std::int64_t> stored;
    for (const auto& dto : store->all<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable)) {
        if (dto.patient_id() == seed::kAnimalBello) {
            stored.push_back(dto.medical_treatment_date_utc().seconds());
        }
    }
    ASSERT_EQ(stored.size(), 203u);
    EXPECT_FALSE(std::is_sorted(stored.begin(), stored.end()));
    EXPECT_FALSE(std::is_sorted(stored.rbegin(), stored.rend()));

    const auto dates = listedDates(*medicalCareBehaviour(store), seed::kAnimalBello);
    ASSERT_EQ(dates.size(), 203u);
    EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));

    // The same order on every start.
    FakeTulmBackend again;
    const auto second = installSeed(again, options);
    EXPECT_EQ(store->ids(seed::kMedicalTreatmentTable), second->ids(seed::kMedicalTreatmentTable));
}

} // namespace
} // namespace movra::fake
