/*
 * Exercises the treatment use case from outside: a read goes through the real repositories to a
 * seeded fake backend, which counts calls and can be told to fail, and the joined record is
 * checked part by part. The writes go the same way and must return what the repository returned.
 * The last test leaves the backend out and drives the concurrent test-guide read through a fake
 * repository with timed answers, so that overlap, result order and the choice between two failures
 * become visible.
 */
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "tests/core/components/use_cases/use_case_fixture.h"
#include "tulm_api/failures/unknown_failure.h"

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace movra::testing {
namespace {

class MedicalTreatmentUseCaseTest : public UseCaseTest
{
protected:
    MedicalTreatmentUseCase useCase{medicalCare, patients, owners, users, testGuides};

    // Blocks until the read has finished, so the tests can stay ordinary functions instead of
    // coroutines.
    Result<MedicalTreatmentRecord> read(const char* treatmentId, ReadMedicalTreatmentOptions options = {})
    {
        return awaitResult(useCase.readMedicalTreatment(MedicalTreatmentId(id(treatmentId)), options));
    }
};

TEST_F(MedicalTreatmentUseCaseTest, ReferenceLabTreatmentComesWithItsTestGuidesInOrderOfTheOrder)
{
    const auto result = read(seed::kTreatmentBelloReferenceLab);
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    const MedicalTreatmentRecord& record = result.data();
    EXPECT_EQ(record.medicalTreatment.id.value(), id(seed::kTreatmentBelloReferenceLab));
    ASSERT_TRUE(record.patient);
    EXPECT_EQ(record.patient->id().value(), id(seed::kAnimalBello));
    ASSERT_TRUE(record.patientOwner);
    EXPECT_EQ(record.patientOwner->id().value(), id(seed::kOwnerAnnaSchmidt));
    ASSERT_TRUE(record.veterinarian);
    EXPECT_FALSE(record.medicalCase.has_value());
    ASSERT_TRUE(record.testGuides.has_value());
    ASSERT_EQ(record.testGuides->size(), 2);
    EXPECT_EQ(record.testGuides->at(0).id.value(), id(seed::kTestGuideHaematology));
    EXPECT_EQ(record.testGuides->at(1).id.value(), id(seed::kTestGuideThyroid));
}

// The flag combinations the screens use: what is read, and how many calls it takes.
TEST_F(MedicalTreatmentUseCaseTest, FlagsDecideWhatIsRead)
{
    struct Case
    {
        const char* name;
        // The three flags are positional: case, user, patient. {true, false, false} therefore
        // reads the case alone.
        ReadMedicalTreatmentOptions options;
        bool withPatient;
        bool withUser;
        bool withCase;
        // Counts the treatment itself as well. The defaults make four calls: treatment, patient,
        // owner and user. Asking for the case adds a fifth, and leaving out the patient saves two,
        // because the owner goes with it.
        std::size_t totalCalls;
    };
    const std::vector<Case> cases = {
        {"defaults", {}, true, true, false, 4},
        {"with case", {true, true, true}, true, true, true, 5},
        {"without patient", {false, true, false}, false, true, false, 2},
        {"case only", {true, false, false}, false, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearCalls();
        MedicalTreatmentUseCase fresh{medicalCare, patients, owners, users, testGuides};
        // The repositories are shared by all the cases. A patient or owner cached by "defaults"
        // would spare the next case a call, and the exact count would no longer hold.
        clearCaches();
        const auto result =
            awaitResult(fresh.readMedicalTreatment(MedicalTreatmentId(id(seed::kTreatmentBelloChemistry)), c.options));
        ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
        EXPECT_EQ(result.data().patient != nullptr, c.withPatient);
        EXPECT_EQ(result.data().patientOwner != nullptr, c.withPatient);
        EXPECT_EQ(result.data().veterinarian != nullptr, c.withUser);
        EXPECT_EQ(result.data().medicalCase.has_value(), c.withCase);
        // An in-house treatment has no test guides: absent, not empty.
        EXPECT_FALSE(result.data().testGuides.has_value());
        EXPECT_EQ(backend->calls().size(), c.totalCalls);
    }
}

TEST_F(MedicalTreatmentUseCaseTest, ReferenceLabOrderWithoutTestGuidesGivesAnEmptyList)
{
    // Only the ids are removed. The row still carries an external lab order, which is what
    // separates an empty list from the absent one of an in-house treatment.
    editTreatment(seed::kTreatmentBelloReferenceLab,
                  [](auto& row) { row.mutable_external_lab_order()->clear_lab_profile_ids(); });
    const auto result = read(seed::kTreatmentBelloReferenceLab, {false, false, false});
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    ASSERT_TRUE(result.data().testGuides.has_value());
    EXPECT_TRUE(result.data().testGuides->isEmpty());
}

TEST_F(MedicalTreatmentUseCaseTest, AFailingReadFailsTheWholeOperation)
{
    // This treatment read with all three flags needs each of these six paths, so a failure of any
    // one of them has to surface with its own status code.
    for (const std::string& path : {kReadTreatment, kReadAnimal, kReadOwner, kReadUser, kReadCase, kReadTestGuide}) {
        SCOPED_TRACE(path);
        // Both resets come before the new script. A script left from the previous round would fail
        // first, and a cached row would keep the call from reaching the backend at all.
        clearScripts();
        clearCaches();
        failAll(path, grpc::StatusCode::NOT_FOUND);
        const auto result = read(seed::kTreatmentBelloReferenceLab, {true, true, true});
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure()->code(), static_cast<qint64>(grpc::StatusCode::NOT_FOUND));
    }
}

TEST_F(MedicalTreatmentUseCaseTest, WritesPassTheRepositoryResultsOn)
{
    const MedicalTreatmentId treatment(id(seed::kTreatmentBelloReferenceLab));
    const auto marked = awaitResult(useCase.markMedicalTreatmentAsRead(treatment));
    // Asking the repository directly after the use case shows that the use case really changed the
    // stored state. In the opposite order the two expectations below would swap.
    const auto direct = awaitResult(medicalCare->markMedicalTreatmentAsRead(treatment));
    ASSERT_TRUE(marked.isSuccess());
    ASSERT_TRUE(direct.isSuccess());
    // Unread at first: the first mark changes the state, the second finds it read.
    EXPECT_TRUE(marked.data());
    EXPECT_FALSE(direct.data());

    const auto updated = awaitResult(
        useCase.updateMedicalTreatment(treatment, QStringLiteral("New reason"), UserId(id(seed::kUserVeterinarian))));
    ASSERT_TRUE(updated.isSuccess()) << updated.failure()->toString().toStdString();
    EXPECT_EQ(updated.data(), treatment);

    const auto deleted =
        awaitResult(useCase.deleteMedicalTreatment(MedicalTreatmentId(id(seed::kTreatmentMimiPending))));
    ASSERT_TRUE(deleted.isSuccess()) << deleted.failure()->toString().toStdString();
    EXPECT_TRUE(deleted.data());
}

// A test-guide repository whose reads finish after a set delay, some failing; it counts the
// reads running at once.
class DelayedTestGuides final : public testing::FakeTestGuideRepository
{
public:
    struct Answer
    {
        int delayMs;
        qint64 failureCode; // 0: success
    };
    // Needs an entry for each id that is read, since at() throws for a missing key.
    std::map<QString, Answer> answers;
    // Plain counters without a lock: the reads interleave on one thread, at the co_await only.
    int running = 0;
    // A high-water mark that is not reset between runs.
    int mostAtOnce = 0;

    DelayedTestGuides()
    {
        // The coroutine uses this again after its sleep, so the object must outlive the reads it
        // has started.
        onReadTestGuide.runs([this](TestGuideId guideId) -> QCoro::Task<Result<TestGuide>> {
            // Copied before the sleep, so replacing the answers later cannot change a read already
            // under way.
            const Answer answer = answers.at(guideId.value());
            ++running;
            mostAtOnce = std::max(mostAtOnce, running);
            co_await QCoro::sleepFor(std::chrono::milliseconds(answer.delayMs));
            // Counted down before the outcome is looked at, so failed reads leave the count as
            // well.
            --running;
            if (answer.failureCode != 0) {
                co_return Result<TestGuide>::failure(
                    std::make_shared<const UnknownFailure>(answer.failureCode, QStringLiteral("read failed")));
            }
            TestGuide guide;
            guide.id = guideId;
            co_return Result<TestGuide>::success(guide);
        });
    }
};

TEST(ConcurrentTestGuideReads, RunTogetherKeepTheOrderAndTheEarliestFailureWins)
{
    auto repository = std::make_shared<DelayedTestGuides>();
    // The reads finish as b (10 ms), c (30 ms), a (60 ms), yet the list must come back as a, b, c.
    // All three overlap, because each is started before the first one ends.
    repository->answers = {{"a", {60, 0}}, {"b", {10, 0}}, {"c", {30, 0}}};
    const auto ok =
        awaitResult(readTestGuidesConcurrently(repository, {TestGuideId("a"), TestGuideId("b"), TestGuideId("c")}));
    ASSERT_TRUE(ok.isSuccess());
    QStringList order;
    for (const TestGuide& guide : ok.data()) {
        order << guide.id.value();
    }
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));
    EXPECT_EQ(repository->mostAtOnce, 3);

    // "a" fails late, "c" fails early: the early one is the result, and every read finished.
    repository->answers = {{"a", {60, 701}}, {"b", {10, 0}}, {"c", {20, 702}}};
    const auto failed =
        awaitResult(readTestGuidesConcurrently(repository, {TestGuideId("a"), TestGuideId("b"), TestGuideId("c")}));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure()->code(), 702);
    // "c" fails at 20 ms while "a" runs until 60 ms. Had the result been handed over at 20 ms, "a"
    // would still be counted here.
    EXPECT_EQ(repository->running, 0);
}

} // namespace
} // namespace movra::testing
