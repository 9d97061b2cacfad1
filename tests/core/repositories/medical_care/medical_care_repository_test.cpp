/*
 * Runs the medical care repository against a seeded fake backend, from the call through the data
 * source and mappers to the result it hands back. Cases are read through a cache and treatments
 * are fetched on each read, so the tests count backend calls, move a manual clock and empty the
 * cache to tell the two apart. Failures come back as results, not exceptions, and the tests also
 * check whether they were logged. Several tests write to the store and then read on, so their
 * steps depend on order.
 */
#include "core/repositories/medical_care/data/medical_care_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::awaitResult;
namespace seed = fake::seed;

// Full gRPC method paths, under which the fake backend counts calls. A path that does not match
// would make the count checks fail or miss the calls.
const std::string kReadCase = "/MedicalCareService/ReadMedicalCase";
const std::string kReadTreatment = "/MedicalCareService/ReadMedicalTreatment";

// Seed identifiers are C strings; this helper and the next give them their own types, so a case id
// cannot be passed where a treatment id is wanted.
MedicalCaseId caseId(const char* id)
{
    return MedicalCaseId(QString::fromLatin1(id));
}

MedicalTreatmentId treatmentId(const char* id)
{
    return MedicalTreatmentId(QString::fromLatin1(id));
}

// Describes a change made by another client. The identifier is rebuilt from its text because the
// event takes the general type, not the case or treatment type.
ChangeEvent updated(const UniqueId& id, StreamType type)
{
    return ChangeEvent::of(UniqueId(id.value()), ChangeType::updated, QString(), ChangedBy::otherClient, DateTime(),
                           type);
}

// GoogleTest builds a new fixture for each test, so cached cases do not leak from one test to the
// next. The members must keep their order: the cache takes the clock and the repository takes the
// cache, and C++ initializes them as declared.
class MedicalCareRepositoryTest : public testing::SeededBackendTest
{
protected:
    // Shared with the cache, so a test can step past the expiry time instead of waiting for it.
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
    std::shared_ptr<MedicalCareRepositoryTulmApi::CaseCache> caseCache =
        std::make_shared<MedicalCareRepositoryTulmApi::CaseCache>(clock);
    std::shared_ptr<MedicalCareRepositoryTulmApi> repository = std::make_shared<MedicalCareRepositoryTulmApi>(
        std::make_shared<MedicalCareDataSourceTulmApi>(config()), caseCache);
};

// Follows one case from creation to deletion. The cache sits between the steps, so the test must
// drop the entry before each read that should see the backend's new state.
TEST_F(MedicalCareRepositoryTest, CaseLifecycle)
{
    // Create: the nil identifier goes out, the backend's comes back.
    const MedicalCase fresh = MedicalCase::create(TypedAnimalId(QString::fromLatin1(seed::kAnimalBello), false),
                                                  PatientOwnerId(QString::fromLatin1(seed::kOwnerAnnaSchmidt)),
                                                  QStringLiteral("Limping"),
                                                  UserId(QString::fromLatin1(seed::kUserVeterinarian)));
    const auto created = awaitResult(repository->createMedicalCase(fresh));
    ASSERT_TRUE(created.isSuccess()) << created.failure()->toString().toStdString();
    // Looks at the request itself, since the returned identifier alone would not show what was
    // sent.
    EXPECT_EQ(
        lastRequest<CreateMedicalCaseRequest>("/MedicalCareService/CreateMedicalCase").medical_case().id().value(),
        UniqueId::nilUuid().toStdString());
    EXPECT_FALSE(created.data().isEmptyUuid());

    const auto read = awaitResult(repository->readMedicalCase(created.data()));
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.data().reason, QStringLiteral("Limping"));
    EXPECT_EQ(read.data().state, MedicalCaseStatus::checkedIn);
    // The new case carried just the animal's identifier; the name was added by the backend.
    EXPECT_EQ(read.data().patientName, QStringLiteral("Bello"));
    EXPECT_TRUE(read.data().medicalTreatmentsWithoutChilds.isEmpty());

    // Check out: state and time, through update.
    MedicalCase checkedOut = read.data();
    checkedOut.state = MedicalCaseStatus::checkedOut;
    // The time has a part below one second, so comparing it after the reread also shows that the
    // fraction survives storage.
    checkedOut.checkOutDateUtc = DateTime::utc(2026, 4, 1, 12, 30, 0, 250);
    const auto updatedId = awaitResult(repository->updateMedicalCase(checkedOut));
    ASSERT_TRUE(updatedId.isSuccess());
    EXPECT_EQ(updatedId.data(), created.data());
    // The update's change event evicts the cached case; the next read sees the change.
    caseCache->onChangeEvent(updated(created.data(), StreamType::medicalCase));
    // Without the event this read would still say checked in, because the read before the update
    // had stored the case.
    const auto reread = awaitResult(repository->readMedicalCase(created.data()));
    ASSERT_TRUE(reread.isSuccess());
    EXPECT_EQ(reread.data().state, MedicalCaseStatus::checkedOut);
    EXPECT_EQ(reread.data().checkOutDateUtc, checkedOut.checkOutDateUtc);

    const auto deleted = awaitResult(repository->deleteMedicalCase(created.data()));
    ASSERT_TRUE(deleted.isSuccess());
    EXPECT_EQ(deleted.data(), created.data());
    // The reread put the case back into the cache, from where it would be answered as if it still
    // existed.
    caseCache->clearCache();
    const auto gone = awaitResult(repository->readMedicalCase(created.data()));
    ASSERT_TRUE(gone.isFailure());
    // The type is checked as well, so that some other failure, such as a lost connection, does not
    // pass for a missing case.
    EXPECT_TRUE(std::dynamic_pointer_cast<const GrpcEntityNotFoundFailure>(gone.failure()));
}

// Two reads of a case make one backend call; two reads of a treatment make two. The call counts
// are the proof, because the returned data is the same either way.
TEST_F(MedicalCareRepositoryTest, CasesAreReadThroughTheCacheTreatmentsNever)
{
    const auto first = awaitResult(repository->readMedicalCase(caseId(seed::kCaseBelloCheckUp)));
    ASSERT_TRUE(first.isSuccess()) << first.failure()->toString().toStdString();
    // Stops the test when the number is wrong, since the lines below index up to 2.
    ASSERT_EQ(first.data().medicalTreatmentsWithoutChilds.size(), 3);
    const auto& treatments = first.data().medicalTreatmentsWithoutChilds;
    EXPECT_TRUE(treatments[0].isInternal());
    EXPECT_TRUE(treatments[0].isResultPresent());
    EXPECT_TRUE(treatments[1].isExternal());
    EXPECT_TRUE(treatments[1].isResultPresent()); // from the reference lab
    EXPECT_EQ(treatments[2].detailedType, MedicalTreatmentDetailedType::pointOfCareLabHematology);
    // The fraction of a second comes through to the last microsecond, so times are not cut to
    // milliseconds.
    EXPECT_EQ(treatments[0].treatmentDateUtc.microsecond(), 123456);

    const auto second = awaitResult(repository->readMedicalCase(caseId(seed::kCaseBelloCheckUp)));
    EXPECT_EQ(second, first);
    EXPECT_EQ(callCount(kReadCase), 1u);
    // After 24 hours the entry has expired.
    clock->advance(std::chrono::hours(24) + std::chrono::microseconds(1));
    // The clock went one microsecond past 24 hours, which keeps the test clear of the question
    // whether an entry aged exactly 24 hours still counts.
    awaitResult(repository->readMedicalCase(caseId(seed::kCaseBelloCheckUp)));
    EXPECT_EQ(callCount(kReadCase), 2u);

    const auto id = treatmentId(seed::kTreatmentBelloChemistry);
    const auto a = awaitResult(repository->readMedicalTreatment(id));
    const auto b = awaitResult(repository->readMedicalTreatment(id));
    // Success is required first, because two equal failures would also pass the comparison that
    // follows.
    ASSERT_TRUE(a.isSuccess() && b.isSuccess());
    EXPECT_EQ(a, b);
    EXPECT_EQ(callCount(kReadTreatment), 2u);
}

// One treatment that cannot be mapped makes the whole case fail. The mapper's exception must end
// up as a failure result with its text kept, and the failed read must not stay in the cache.
TEST_F(MedicalCareRepositoryTest, ImagingTreatmentFailsTheCaseAndLeavesTheCache)
{
    // The seed has no imaging; change one treatment into one behind the repository's back.
    auto treatment =
        store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, seed::kTreatmentMimiPending);
    ASSERT_TRUE(treatment);
    treatment->set_medical_treatment_type(IMAGING);
    // Stored under the same key, so the case still refers to this treatment and meets the changed
    // kind when it is read.
    store->put(seed::kMedicalTreatmentTable, seed::kTreatmentMimiPending, *treatment);

    // Must exist before the call, or the entry written during it would be missed.
    testing::RecordedLog log;
    const auto result = awaitResult(repository->readMedicalCase(caseId(seed::kCaseMimiCheckedOut)));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), 500);
    // An unexpected error is wrapped under code 500, with a fixed prefix before the original text.
    EXPECT_TRUE(result.failure()->message().startsWith(QStringLiteral("Unknown failure: ")));
    EXPECT_TRUE(result.failure()->message().contains(QStringLiteral("Unknown MedicalTreatmentType: IMAGING")));
    // A failure kept here would be repeated on later reads even after the data had been corrected.
    EXPECT_FALSE(caseCache->isNotEmpty());
    EXPECT_TRUE(log.loggedOnceBy(MedicalCareRepositoryTulmApi::name()));

    const auto single = awaitResult(repository->readMedicalTreatment(treatmentId(seed::kTreatmentMimiPending)));
    EXPECT_TRUE(single.isFailure());
}

// Takes one treatment through creation, update, marking and deletion. No cache has to be emptied
// between the steps, as treatments are read from the backend each time.
TEST_F(MedicalCareRepositoryTest, TreatmentLifecycle)
{
    LabOrder order;
    // The order and its report are new as well, so both start with the nil identifier.
    order.id = LabOrderId(UniqueId::nilUuid());
    order.labDeviceTypeSpecificLabProfileIdentifier = QStringLiteral("CHEM10");
    order.labReport.id = LabReportId(UniqueId::nilUuid());
    const MedicalTreatment fresh = MedicalTreatmentInternal::create(
        order, caseId(seed::kCaseBelloCheckUp), UserId(QString::fromLatin1(seed::kUserVeterinarian)),
        TypedAnimalId(QString::fromLatin1(seed::kAnimalBello), false),
        PatientOwnerId(QString::fromLatin1(seed::kOwnerAnnaSchmidt)), QStringLiteral("Follow-up"));
    const auto created = awaitResult(repository->createMedicalTreatment(fresh));
    ASSERT_TRUE(created.isSuccess()) << created.failure()->toString().toStdString();

    const auto ids = awaitResult(repository->readMedicalTreatmentIds(caseId(seed::kCaseBelloCheckUp)));
    ASSERT_TRUE(ids.isSuccess());
    // Three seeded treatments and the new one make four.
    EXPECT_EQ(ids.data().size(), 4);
    EXPECT_TRUE(ids.data().contains(created.data()));

    // The update takes a reason and a user, not a whole treatment; the check on "CHEM10" below
    // shows that the order is left alone.
    const auto updatedId = awaitResult(
        repository->updateMedicalTreatment(created.data(), QStringLiteral("Changed"), UserId(QStringLiteral("u2"))));
    ASSERT_TRUE(updatedId.isSuccess());
    const auto read = awaitResult(repository->readMedicalTreatment(created.data()));
    ASSERT_TRUE(read.isSuccess());
    EXPECT_EQ(read.data().reason, QStringLiteral("Changed"));
    EXPECT_EQ(read.data().labOrder()->labDeviceTypeSpecificLabProfileIdentifier, QStringLiteral("CHEM10"));
    // The mapper sends a new internal treatment as not unread, so this state comes from the
    // backend. It also gives the first marking below something to change.
    EXPECT_TRUE(read.data().unread);

    // Marking as read changes the state once; the second time is a success with false.
    const auto firstMark = awaitResult(repository->markMedicalTreatmentAsRead(created.data()));
    const auto secondMark = awaitResult(repository->markMedicalTreatmentAsRead(created.data()));
    ASSERT_TRUE(firstMark.isSuccess() && secondMark.isSuccess());
    EXPECT_TRUE(firstMark.data());
    // False means that nothing was left to change, not that the call failed; callers should look
    // at success and value separately.
    EXPECT_FALSE(secondMark.data());

    const auto deleted = awaitResult(repository->deleteMedicalTreatment(created.data()));
    ASSERT_TRUE(deleted.isSuccess());
    EXPECT_TRUE(deleted.data());
}

// Two ways to fail are kept apart. An answer without success gives a fixed failure and no log
// entry, while a failed call keeps its gRPC code and is logged.
TEST_F(MedicalCareRepositoryTest, DeleteAnsweredWithoutSuccessIsTheFixedFailureUnlogged)
{
    testing::RecordedLog log;
    const auto result = awaitResult(repository->deleteMedicalTreatment(treatmentId("no-such-treatment")));
    ASSERT_TRUE(result.isFailure());
    // Both sides are dereferenced, so the failures are compared by value and need not be the same
    // object.
    EXPECT_EQ(*result.failure(), *MedicalCareRepositoryTulmApi::deleteTreatmentFailure());
    EXPECT_EQ(result.failure()->code(), 500);
    EXPECT_EQ(result.failure()->message(), QStringLiteral("Unknown failure: Failed to delete medical treatment"));
    // The inner error has the plain text; the prefix belongs to the failure around it.
    EXPECT_EQ(errorText(result.failure()->error()), QStringLiteral("Failed to delete medical treatment"));
    EXPECT_TRUE(log.errors().empty());

    // A transport failure of the same call is logged and passed on as the gRPC failure.
    backend->script("/MedicalCareService/DeleteMedicalTreatment",
                    fake::FakeReply::failure(grpc::StatusCode::PERMISSION_DENIED, "no", "error_Forbidden"));
    const auto denied = awaitResult(repository->deleteMedicalTreatment(treatmentId("x")));
    // An empty list takes the place of the scripted failure, so it does not stay set for later
    // calls.
    backend->script("/MedicalCareService/DeleteMedicalTreatment", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(denied.isFailure());
    EXPECT_EQ(denied.failure()->code(), int(grpc::StatusCode::PERMISSION_DENIED));
    EXPECT_EQ(denied.failure()->errorCode(), QStringLiteral("error_Forbidden"));
    // The first deletion logged nothing, so the single entry must come from this one.
    EXPECT_TRUE(log.loggedOnceBy(MedicalCareRepositoryTulmApi::name()));
}

// Moving an unassigned treatment to a patient must show up in that patient's list, which grows
// from three entries to four.
TEST_F(MedicalCareRepositoryTest, PatientTreatmentsAndReassignment)
{
    const auto entries =
        awaitResult(repository->readMedicalTreatmentIdsForPatient(PatientId(QString::fromLatin1(seed::kAnimalBello))));
    ASSERT_TRUE(entries.isSuccess());
    // Guards the access to index 2 below.
    ASSERT_EQ(entries.data().size(), 3);
    // Newest first: the first check-up's chemistry is the oldest.
    EXPECT_EQ(entries.data()[2].treatmentId, treatmentId(seed::kTreatmentBelloChemistry));
    EXPECT_EQ(entries.data()[2].medicalCaseId, caseId(seed::kCaseBelloCheckUp));
    EXPECT_EQ(entries.data()[2].treatmentDateUtc.microsecond(), 123456);

    const auto moved = awaitResult(repository->reassignMedicalTreatment(
        treatmentId(seed::kTreatmentUnassigned), PatientId(QString::fromLatin1(seed::kAnimalBello)),
        PatientOwnerId(QString::fromLatin1(seed::kOwnerAnnaSchmidt)), QStringLiteral("Assigned"),
        caseId(seed::kCaseBelloCheckUp), UserId(QString::fromLatin1(seed::kUserVeterinarian))));
    ASSERT_TRUE(moved.isSuccess());
    // The new case and owner travel inside a treatment message, so the request is checked field by
    // field instead of trusting the success alone.
    const auto sent = lastRequest<ReassignMedicalTreatmentRequest>("/MedicalCareService/ReassignMedicalTreatment");
    EXPECT_EQ(sent.medical_treatment().medical_case_id(), seed::kCaseBelloCheckUp);
    EXPECT_EQ(sent.medical_treatment().patient_owner_id(), seed::kOwnerAnnaSchmidt);
    const auto after =
        awaitResult(repository->readMedicalTreatmentIdsForPatient(PatientId(QString::fromLatin1(seed::kAnimalBello))));
    EXPECT_EQ(after.data().size(), 4);
}

// Pages count from 1. With two entries a page, page 1 holds the first and second case, page 2 the
// third and fourth, and page 9 would start at the seventeenth.
TEST_F(MedicalCareRepositoryTest, PagedCaseLists)
{
    const auto firstPage = awaitResult(repository->readAllMedicalCaseIds(1, 2));
    const auto secondPage = awaitResult(repository->readAllMedicalCaseIds(2, 2));
    const auto beyond = awaitResult(repository->readAllMedicalCaseIds(9, 2));
    ASSERT_TRUE(firstPage.isSuccess() && secondPage.isSuccess() && beyond.isSuccess());
    EXPECT_EQ(firstPage.data(),
              (QList<MedicalCaseId>{caseId(seed::kCaseBelloCheckUp), caseId(seed::kCaseMimiCheckedOut)}));
    EXPECT_EQ(secondPage.data().size(), 2);
    // A page past the end is an empty success, so a caller can page on until nothing comes back.
    EXPECT_TRUE(beyond.data().isEmpty());

    // Works the other way round: given a case and a page size, it finds the page holding that
    // case, here the second, and returns its identifiers too.
    const auto page = awaitResult(repository->findMedicalCasePageForId(caseId(seed::kCaseUnassigned), 2));
    ASSERT_TRUE(page.isSuccess());
    EXPECT_EQ(page.data(), (MedicalCasePage{secondPage.data(), 2, 2}));

    // Only open cases of the patient, whatever the caller passes.
    const auto open = awaitResult(
        repository->readMedicalCasesForPatient(1, 10, PatientId(QString::fromLatin1(seed::kAnimalMimi)), false));
    ASSERT_TRUE(open.isSuccess());
    // The patient's seeded case is checked out, so nothing is left to list although the caller
    // passed false.
    EXPECT_TRUE(open.data().isEmpty());
    EXPECT_TRUE(lastRequest<ReadMedicalCasesForPatientWithPagingRequest>(
                    "/MedicalCareService/ReadMedicalCasesForPatientWithPaging")
                    .include_open_cases_only());
    // Here the last argument is left to its default, and the open case is found.
    const auto bello =
        awaitResult(repository->readMedicalCasesForPatient(1, 10, PatientId(QString::fromLatin1(seed::kAnimalBello))));
    EXPECT_EQ(bello.data(), QList<MedicalCaseId>{caseId(seed::kCaseBelloCheckUp)});
}

} // namespace
} // namespace movra
