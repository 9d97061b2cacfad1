/*
 * Tests the cubit of a single treatment and the one behind the Ombrix panel without widgets,
 * against fakes whose answers each test scripts. The treatment tests build a record, hand it with
 * a shared fake source to a new cubit, then send change events or call its methods and compare the
 * state with the source's call log. Reads answer within the call unless a test holds them, so a
 * hold is what makes the loading state observable. The Ombrix tests script two repositories
 * instead and cover order of reads, failures and a cubit destroyed in mid-read.
 */
#include "core/components/features/treatment_timeline/ombrix_cubit.h"
#include "core/components/features/treatment_timeline/treatment_cubit.h"
#include "tests/core/components/features/treatment_timeline/ombrix_test_data.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using namespace timeline_testing;

// Stream type, origin and date are the same for each event built here, so only the id and the
// change type can make the cubit answer differently. Callers pass a treatment id or a case id.
ChangeEvent eventFor(const UniqueId& id, ChangeType type)
{
    return ChangeEvent(std::make_shared<const UniqueId>(id), type, QString(), ChangedBy::otherClient,
                       DateTime::utc(2026, 3, 2), StreamType::medicalTreatment);
}

// A single default LabResult is enough, because what counts here is that the result list is
// present and not empty. The argument is a copy, so the caller has to assign the return value.
MedicalTreatment withResults(MedicalTreatment t)
{
    LabOrderResult result;
    result.labResults.append(LabResult{});
    t.labOrderResult = result;
    return t;
}

class TreatmentCubitTest : public ::testing::Test
{
protected:
    // Reads `base` at the time of the call, so a test that changes `base` gets the change in the
    // next record. Passing std::nullopt gives a record without a case, while the treatment itself
    // still names c1.
    MedicalTreatmentRecord record(std::optional<MedicalCase> c = medicalCase(QStringLiteral("c1")))
    {
        MedicalTreatmentRecord r;
        r.medicalTreatment = base;
        r.medicalCase = std::move(c);
        r.veterinarian = orderer;
        return r;
    }

    std::shared_ptr<FakeTimelineSource> source = std::make_shared<FakeTimelineSource>();
    // On case c1, matching the default case of record(), so events for t1 and for c1 both concern
    // a cubit built from it.
    MedicalTreatment base = treatment(QStringLiteral("t1"), QStringLiteral("c1"), DateTime::utc(2026, 3, 2, 9));
    std::shared_ptr<const MovraUserHuman> orderer = person(QStringLiteral("u1"), QStringLiteral("Ada"));
};

TEST_F(TreatmentCubitTest, StartsFromTheRecordWithTheCaseOpenOnlyWhenPresentAndNotCheckedOut)
{
    struct Case
    {
        const char* name;
        std::optional<MedicalCase> medicalCase;
        bool open;
    };
    const std::vector<Case> cases = {
        {"no case", std::nullopt, false},
        {"opened", medicalCase(QStringLiteral("c1"), MedicalCaseStatus::opened), true},
        {"checked in", medicalCase(QStringLiteral("c1"), MedicalCaseStatus::checkedIn), true},
        {"checked out", medicalCase(QStringLiteral("c1"), MedicalCaseStatus::checkedOut), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreatmentCubit cubit(source, record(c.medicalCase));
        EXPECT_EQ(cubit.state().isMedicalCaseOpen, c.open);
        EXPECT_FALSE(cubit.state().isDeleted);
        EXPECT_FALSE(cubit.state().isLoading);
        EXPECT_TRUE(cubit.state().testGuides.isEmpty());
        EXPECT_EQ(cubit.state().veterinarian, orderer);
    }
}

TEST_F(TreatmentCubitTest, ReactsToItsTreatmentAndItsCaseOnly)
{
    TreatmentCubit cubit(source, record());
    EXPECT_TRUE(cubit.concerns(eventFor(MedicalTreatmentId(QStringLiteral("t1")), ChangeType::updated)));
    EXPECT_TRUE(cubit.concerns(eventFor(MedicalCaseId(QStringLiteral("c1")), ChangeType::deleted)));
    EXPECT_FALSE(cubit.concerns(eventFor(MedicalTreatmentId(QStringLiteral("t2")), ChangeType::updated)));
    // The treatment still carries c1, yet the same case id no longer concerns the cubit: the match
    // comes from the record's case, not from the id stored in the treatment.
    TreatmentCubit withoutCase(source, record(std::nullopt));
    EXPECT_FALSE(withoutCase.concerns(eventFor(MedicalCaseId(QStringLiteral("c1")), ChangeType::updated)));
}

TEST_F(TreatmentCubitTest, AnUpdateReReadsKeepingWhatTheFreshRecordLacks)
{
    TreatmentCubit cubit(source, record());
    MedicalTreatment fresh = base;
    fresh.unread = false;
    fresh.reason = QStringLiteral("fresh");
    MedicalTreatmentRecord freshRecord;
    freshRecord.medicalTreatment = fresh;
    freshRecord.medicalCase = medicalCase(QStringLiteral("c1"), MedicalCaseStatus::checkedOut);
    source->treatments.insert(QStringLiteral("t1"), Result<MedicalTreatmentRecord>::success(freshRecord));

    // Without the hold the read would be answered inside refresh(), and isLoading would already be
    // false again at the next check.
    auto held = source->hold(QStringLiteral("treatment:t1"));
    cubit.refresh(eventFor(MedicalCaseId(QStringLiteral("c1")), ChangeType::updated));
    EXPECT_TRUE(cubit.state().isLoading);
    held->release();

    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().treatment.reason, QStringLiteral("fresh"));
    EXPECT_EQ(cubit.state().veterinarian, orderer); // absent in the fresh record: kept
    EXPECT_FALSE(cubit.state().isMedicalCaseOpen);  // the case was checked out
}

TEST_F(TreatmentCubitTest, AFailedReReadKeepsTheDataAndStoresTheFailure)
{
    TreatmentCubit cubit(source, record());
    // The source has no record for t1 in this test, so the read fails. The state must then hold
    // the failure beside the old treatment and the still open case.
    cubit.update();
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_TRUE(cubit.state().failure);
    EXPECT_EQ(cubit.state().treatment, base);
    EXPECT_TRUE(cubit.state().isMedicalCaseOpen);
}

TEST_F(TreatmentCubitTest, ADeletionOfTheTreatmentOrItsCaseIsFinalOtherChangesAreIgnored)
{
    TreatmentCubit cubit(source, record());
    // A created event for the cubit's own treatment must not even cause a read, hence the call
    // count of 0.
    cubit.refresh(eventFor(MedicalTreatmentId(QStringLiteral("t1")), ChangeType::created));
    EXPECT_FALSE(cubit.state().isDeleted);
    EXPECT_EQ(source->callCount(QStringLiteral("treatment:t1")), 0);
    cubit.refresh(eventFor(MedicalCaseId(QStringLiteral("c1")), ChangeType::deleted));
    EXPECT_TRUE(cubit.state().isDeleted);
}

TEST_F(TreatmentCubitTest, OpensTheResultDocumentWhenThereAreResultsElseTheOrderDocument)
{
    {
        TreatmentCubit cubit(source, record());
        cubit.openPdf(QStringLiteral("de"));
        EXPECT_EQ(source->calls.last(), QStringLiteral("orderPdf:de:t1"));
        EXPECT_FALSE(cubit.state().failure);
    }
    // Has to happen before record() is called below, since record() copies `base` into the new
    // record.
    base = withResults(base);
    {
        TreatmentCubit cubit(source, record());
        cubit.openPdf(QStringLiteral("en"));
        EXPECT_EQ(source->calls.last(), QStringLiteral("resultPdf:en:t1"));
        // Set only after a successful open, so the failure checked next can come from no other
        // call than the second openPdf().
        source->pdfFailure = failure(QStringLiteral("cannot open"));
        cubit.openPdf(QStringLiteral("en"));
        EXPECT_TRUE(cubit.state().failure);
    }
}

TEST_F(TreatmentCubitTest, MarkAsReadAsksTheBackendAndIgnoresTheOutcome)
{
    TreatmentCubit cubit(source, record());
    // A copy of the state, so the comparison at the end is with the values from before
    // markAsRead().
    const TreatmentState before = cubit.state();
    cubit.markAsRead();
    EXPECT_EQ(source->calls.last(), QStringLiteral("read:t1"));
    EXPECT_EQ(cubit.state(), before);
}

// ---- Ombrix ----


TEST(OmbrixCubitTest, ReadsTheTreatmentThenItsCriticalHistory)
{
    auto medicalCare = careWithATreatment();
    auto labData = labDataWithAnEmptyHistory();
    // Keeps the second read unanswered until release(0), where 0 picks the first held call. The
    // treatment read has already been answered by then.
    labData->onReadCriticalLabOrderResultHistoryForTreatment.holds();
    OmbrixCubit cubit(labData, medicalCare, MedicalTreatmentId(QStringLiteral("t1")));
    EXPECT_FALSE(cubit.state().isLoading);
    cubit.init();
    EXPECT_TRUE(cubit.state().isLoading);
    labData->onReadCriticalLabOrderResultHistoryForTreatment.release(0);
    QTRY_VERIFY(!cubit.state().isLoading);
    ASSERT_TRUE(cubit.state().criticalHistory);
    EXPECT_TRUE(cubit.state().criticalHistory->parameterHistories.isEmpty());
    EXPECT_FALSE(cubit.state().failure);
}

TEST(OmbrixCubitTest, EitherReadFailingStoresTheFailureWithoutHistory)
{
    {
        auto medicalCare = careWithATreatment();
        medicalCare->onReadMedicalTreatment.fails(failure(QStringLiteral("treatment")));
        auto labData = labDataWithAnEmptyHistory();
        OmbrixCubit cubit(labData, medicalCare, MedicalTreatmentId(QStringLiteral("t1")));
        cubit.init();
        EXPECT_TRUE(cubit.state().failure);
        EXPECT_FALSE(cubit.state().criticalHistory);
        // The history is read only after the treatment has arrived, so a failed treatment read
        // must leave the lab repository uncalled.
        EXPECT_EQ(labData->onReadCriticalLabOrderResultHistoryForTreatment.count(), 0);
    }
    {
        auto labData = labDataWithAnEmptyHistory();
        labData->onReadCriticalLabOrderResultHistoryForTreatment.fails(failure(QStringLiteral("history")));
        OmbrixCubit cubit(labData, careWithATreatment(), MedicalTreatmentId(QStringLiteral("t1")));
        cubit.init();
        EXPECT_TRUE(cubit.state().failure);
        EXPECT_FALSE(cubit.state().isLoading);
        EXPECT_FALSE(cubit.state().criticalHistory);
    }
}

TEST(OmbrixCubitTest, NothingIsEmittedAfterClose)
{
    auto labData = labDataWithAnEmptyHistory();
    labData->onReadCriticalLabOrderResultHistoryForTreatment.holds();
    auto cubit = std::make_unique<OmbrixCubit>(labData, careWithATreatment(), MedicalTreatmentId(QStringLiteral("t1")));
    cubit->init();
    // Destroys the cubit while its history read is still pending. The answer released next
    // therefore arrives with no cubit left to receive it.
    cubit.reset();
    labData->onReadCriticalLabOrderResultHistoryForTreatment.release(0);
    // Waits until the late answer has really been delivered; otherwise the test could end before
    // the case it is about had happened.
    QTRY_VERIFY(labData->onReadCriticalLabOrderResultHistoryForTreatment.answered() == 1);
}

} // namespace
} // namespace movra
