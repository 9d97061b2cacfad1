/*
 * Tests how the medical case use case combines several repositories into one record, and how it
 * checks out, deletes and extends a case. The calls go through the fixture's repositories to a
 * scripted backend, which counts the calls, keeps the last request and can be told to fail. Tests
 * therefore check two things: the result handed back, and which requests were made or left out.
 * The last test builds the use cases from a provider scope instead of by hand.
 */
#include "core/bloc/provider_scope.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/components/use_cases/medical_treatment_use_case.h"
#include "tests/core/components/use_cases/use_case_fixture.h"
#include "tulm_api/conversions/proto_date_time.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace movra::testing {
namespace {

// The use case is a member built from the base fixture's repositories and clock, so edits a test
// makes to the backend or the clock reach it without rebuilding.
class MedicalCaseUseCaseTest : public UseCaseTest
{
protected:
    MedicalCaseUseCase useCase{medicalCare, patients, owners, users, clock};

    // Turns a seed id into a typed case id and waits for the result, so that a test can check it
    // in plain sequence.
    Result<MedicalCaseRecord> read(const char* caseId)
    {
        return awaitResult(useCase.readMedicalCase(MedicalCaseId(id(caseId))));
    }
};

TEST_F(MedicalCaseUseCaseTest, ReadsCaseWithTreatmentsNewestFirstPatientOwnerAndVeterinarian)
{
    const auto result = read(seed::kCaseBelloCheckUp);
    // ASSERT rather than EXPECT, because data() is read right after and the test must stop on a
    // failure.
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    const MedicalCaseRecord& record = result.data();

    // Only the ids are compared, in sequence, so a wrong order fails as well as a missing
    // treatment.
    QStringList order;
    for (const MedicalTreatment& treatment : record.medicalCase.medicalTreatmentsWithoutChilds) {
        order << treatment.id.value();
    }
    EXPECT_EQ(order, QStringList({id(seed::kTreatmentBelloHematology), id(seed::kTreatmentBelloReferenceLab),
                                  id(seed::kTreatmentBelloChemistry)}));
    // The treatments are delivered inside the case, and the record's own list stays empty.
    EXPECT_TRUE(record.medicalTreatments.isEmpty());
    ASSERT_TRUE(record.patient);
    EXPECT_EQ(record.patient->id().value(), id(seed::kAnimalBello));
    ASSERT_TRUE(record.patientOwner);
    EXPECT_EQ(record.patientOwner->id().value(), id(seed::kOwnerAnnaSchmidt));
    ASSERT_TRUE(record.veterinarian);
    EXPECT_EQ(record.veterinarian->userId().value(), id(seed::kUserVeterinarian));
}

TEST_F(MedicalCaseUseCaseTest, UnassignedCaseIsReadAloneWithNothingAroundIt)
{
    const auto result = read(seed::kCaseUnassigned);
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    EXPECT_FALSE(result.data().patient);
    EXPECT_FALSE(result.data().patientOwner);
    EXPECT_FALSE(result.data().veterinarian);
    EXPECT_EQ(calls(kReadCase), 1u);
    // Counts cannot be negative, so a sum of zero means that none of the three reads was made.
    EXPECT_EQ(calls(kReadAnimal) + calls(kReadOwner) + calls(kReadUser), 0u);
}

TEST_F(MedicalCaseUseCaseTest, OwnerIsThePatientsNotTheOneStoredInTheCase)
{
    // Makes the two sources disagree: the case row now names Jonas Weber, while Bello's own record
    // still leads to Anna Schmidt.
    editCase(seed::kCaseBelloCheckUp, [](auto& row) { row.set_patient_owner_id(seed::kOwnerJonasWeber); });
    const auto result = read(seed::kCaseBelloCheckUp);
    ASSERT_TRUE(result.isSuccess());
    ASSERT_TRUE(result.data().patientOwner);
    EXPECT_EQ(result.data().patientOwner->id().value(), id(seed::kOwnerAnnaSchmidt));
}

TEST_F(MedicalCaseUseCaseTest, CaseWithoutVeterinarianGetsABlankPersonWithoutAUserRead)
{
    editCase(seed::kCaseBelloCheckUp, [](auto& row) { row.clear_vet_id(); });
    const auto result = read(seed::kCaseBelloCheckUp);
    ASSERT_TRUE(result.isSuccess());
    ASSERT_TRUE(result.data().veterinarian);
    // The veterinarian is present but equal to a default-created person, unlike the unassigned
    // case, where it is absent.
    EXPECT_EQ(*result.data().veterinarian, MovraUserHuman::create());
    EXPECT_EQ(calls(kReadUser), 0u);
}

// The first failing read ends the operation with its failure; no later read is made.
TEST_F(MedicalCaseUseCaseTest, FirstFailingReadIsTheResult)
{
    // One row per read; notCalled lists the reads that come after the failing one. Together the
    // rows fix the order: case, user, animal, owner.
    struct Case
    {
        std::string failing;
        std::vector<std::string> notCalled;
    };
    const std::vector<Case> cases = {
        {kReadCase, {kReadUser, kReadAnimal, kReadOwner}},
        {kReadUser, {kReadAnimal, kReadOwner}},
        {kReadAnimal, {kReadOwner}},
        {kReadOwner, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // The backend is shared by all rows. Without these resets the failure scripted for the
        // case read would still end the second row, and old calls would be counted.
        clearScripts();
        backend->clearCalls();
        failAll(c.failing, grpc::StatusCode::PERMISSION_DENIED);
        MedicalCaseUseCase fresh{medicalCare, patients, owners, users, clock};
        const auto result = awaitResult(fresh.readMedicalCase(MedicalCaseId(id(seed::kCaseBelloCheckUp))));
        ASSERT_TRUE(result.isFailure());
        // The failure carries the numeric gRPC status, widened to qint64.
        EXPECT_EQ(result.failure()->code(), static_cast<qint64>(grpc::StatusCode::PERMISSION_DENIED));
        for (const std::string& path : c.notCalled) {
            EXPECT_EQ(calls(path), 0u) << path;
        }
    }
}

TEST_F(MedicalCaseUseCaseTest, CheckOutSendsTheCaseCheckedOutNowInUtcOtherwiseUnchanged)
{
    // Read straight from the repository before the check-out, to have the stored values to compare
    // the sent ones with.
    const auto before = awaitResult(medicalCare->readMedicalCase(MedicalCaseId(id(seed::kCaseBelloCheckUp))));
    ASSERT_TRUE(before.isSuccess());
    // A local time with a fraction of a second. The expected value below is its UTC form, so both
    // the conversion and the fraction have to survive the trip through the protobuf timestamp.
    clock->set(DateTime::local(2026, 4, 2, 9, 15, 0, 500));

    const auto result = awaitResult(useCase.checkOut(MedicalCaseId(id(seed::kCaseBelloCheckUp))));
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    EXPECT_EQ(result.data().value(), id(seed::kCaseBelloCheckUp));

    // Plain auto copies the message out of the request, so the checks below do not depend on how
    // long the request lives.
    const auto sent = lastRequest<UpdateMedicalCaseRequest>(kUpdateCase).medical_case();
    EXPECT_EQ(sent.state(), CHECKED_OUT);
    EXPECT_EQ(ProtoTimestamp::toDateTime(sent.check_out_date_utc()), clock->now().toUtc());
    EXPECT_EQ(sent.reason(), before.data().reason.toStdString());
    EXPECT_EQ(sent.vet_id(), before.data().veterinarianId.value().toStdString());
    EXPECT_EQ(sent.patient_id(), before.data().patientId.value().toStdString());
}

TEST_F(MedicalCaseUseCaseTest, CheckOutAfterAFailedReadSendsNothing)
{
    // Check-out reads the case before it sends the update. When that read fails there is nothing
    // to send, and the update count must stay at zero.
    failAll(kReadCase);
    const auto result = awaitResult(useCase.checkOut(MedicalCaseId(id(seed::kCaseBelloCheckUp))));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(calls(kUpdateCase), 0u);
}

TEST_F(MedicalCaseUseCaseTest, DeleteAndCreateTreatmentPassTheRepositoryResults)
{
    const auto removed = awaitResult(useCase.remove(MedicalCaseId(id(seed::kCaseMimiCheckedOut))));
    ASSERT_TRUE(removed.isSuccess());
    EXPECT_EQ(removed.data().value(), id(seed::kCaseMimiCheckedOut));

    LabOrder order;
    const MedicalTreatment fresh = MedicalTreatmentInternal::create(
        order, MedicalCaseId(id(seed::kCaseBelloCheckUp)), UserId(id(seed::kUserVeterinarian)),
        TypedAnimalId(id(seed::kAnimalBello), false), PatientOwnerId(id(seed::kOwnerAnnaSchmidt)), QStringLiteral("x"));
    const auto created = awaitResult(useCase.createMedicalTreatment(fresh));
    ASSERT_TRUE(created.isSuccess()) << created.failure()->toString().toStdString();
    // The new id is not known beforehand, so the test only requires that it is not the empty one.
    EXPECT_FALSE(created.data().isEmptyUuid());
}

} // namespace
} // namespace movra::testing

namespace movra::testing {
namespace {

// The lookup starts at a child widget while the scope sits on its parent, so it has to search
// upwards. It yields null until each needed repository is provided, which is why the scope is
// filled in stages. No clock is provided here, and the lookup must succeed without one.
TEST_F(MedicalCaseUseCaseTest, UseCasesAreBuiltFromTheRepositoriesProvidedAbove)
{
    QWidget root;
    auto* page = new QWidget(&root);
    ProviderScope* scope = ProviderScope::of(&root);
    scope->provide<MedicalCareRepository>(medicalCare);
    scope->provide<PatientRepository>(patients);
    scope->provide<PatientOwnerRepository>(owners);
    EXPECT_EQ(MedicalCaseUseCase::of(page), nullptr) << "the user repository is missing";

    scope->provide<MovraUserRepository>(users);
    const auto fromScope = MedicalCaseUseCase::of(page);
    ASSERT_NE(fromScope, nullptr);
    // Reads a case to show that the instance built from the scope really works, beyond not being
    // null.
    const auto result = awaitResult(fromScope->readMedicalCase(MedicalCaseId(id(seed::kCaseBelloCheckUp))));
    EXPECT_TRUE(result.isSuccess());

    EXPECT_EQ(MedicalTreatmentUseCase::of(page), nullptr) << "the test-guide repository is missing";
    // The treatment use case needs this repository on top of those already in the scope, so adding
    // it alone is enough.
    scope->provide<TestGuideRepository>(testGuides);
    EXPECT_NE(MedicalTreatmentUseCase::of(page), nullptr);
}

} // namespace
} // namespace movra::testing
