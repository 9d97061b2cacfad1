/*
 * Drives the cubit against a fake repository: the fake is given its answer first, the cubit is
 * built on it, and initialize() is awaited or left pending. State is then read straight from the
 * cubit, so the checks cover the loading flag, the history, the failure and closing during a read.
 */
#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "testing/fakes/fake_lab_data_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::FakeLabDataRepository;
using namespace std::chrono_literals;

TEST(PatientHistoryCubitTest, LoadsTheHistoryOrKeepsTheFailure)
{
    auto repository = std::make_shared<FakeLabDataRepository>();
    LabResultHistory entry;
    entry.groupingKey = QStringLiteral("k");
    entry.dateTimeUtc = DateTime::utc(2026, 3, 1);
    repository->onReadLabDeviceOrderResultHistoryForTreatment.returns(LabHistory{{entry}});
    PatientHistoryCubit cubit(repository, MedicalTreatmentId(QStringLiteral("t1")));
    // Loading is already set by construction, before initialize() runs, so a first frame drawn
    // from this state shows no empty history.
    EXPECT_TRUE(cubit.state().isLoading);
    QCoro::waitFor(cubit.initialize());
    EXPECT_FALSE(cubit.state().isLoading);
    ASSERT_TRUE(cubit.state().history.has_value());
    EXPECT_EQ(cubit.state().history->parameterHistories.size(), 1);
    EXPECT_EQ(cubit.state().medicalTreatmentId.value(), QStringLiteral("t1"));

    auto failing = std::make_shared<FakeLabDataRepository>();
    failing->onReadLabDeviceOrderResultHistoryForTreatment.answers(
        Result<LabHistory>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("down"))));
    PatientHistoryCubit failed(failing, MedicalTreatmentId(QStringLiteral("t1")));
    QCoro::waitFor(failed.initialize());
    EXPECT_FALSE(failed.state().isLoading);
    EXPECT_FALSE(failed.state().history.has_value());
    ASSERT_TRUE(failed.state().failure);
    // The failure stays in the state until it is reset explicitly; the read itself does not clear
    // it.
    QCoro::waitFor(failed.resetFailure());
    EXPECT_FALSE(failed.state().failure);
}

TEST(PatientHistoryCubitTest, ClosedBeforeTheAnswerEmitsNothing)
{
    auto repository = std::make_shared<FakeLabDataRepository>();
    // The 20 ms delay keeps the read open long enough for close() to come first.
    repository->onReadLabDeviceOrderResultHistoryForTreatment.returns(LabHistory{}).after(20ms);
    PatientHistoryCubit cubit(repository, MedicalTreatmentId(QStringLiteral("t1")));
    auto pending = cubit.initialize();
    cubit.close();
    QCoro::waitFor(std::move(pending));
    // Loading still being true is the proof: an emitted answer would have cleared it.
    EXPECT_TRUE(cubit.state().isLoading);
    EXPECT_FALSE(cubit.state().history.has_value());
}

} // namespace
} // namespace movra
