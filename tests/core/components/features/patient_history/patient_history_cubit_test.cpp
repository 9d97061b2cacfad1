#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace movra {
namespace {

class FakeLabData : public LabDataRepository
{
public:
    Result<LabHistory> answer = Result<LabHistory>::success(LabHistory{});
    int calls = 0;
    int delayMs = 0;

    QCoro::Task<Result<LabHistory>> readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId) override
    {
        ++calls;
        if (delayMs > 0) {
            QTimer timer;
            timer.start(delayMs);
            co_await timer;
        }
        co_return answer;
    }
    QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId) override
    {
        co_return answer;
    }
    QCoro::Task<Result<QList<ParameterConfiguration>>> readParameterConfiguration() override
    {
        co_return Result<QList<ParameterConfiguration>>::success({});
    }
    QCoro::Task<Result<LabProfileParameterReferenceId>>
    updateParameterConfiguration(LabProfileParameterReferenceId id, UnitType) override
    {
        co_return Result<LabProfileParameterReferenceId>::success(id);
    }
};

TEST(PatientHistoryCubitTest, LoadsTheHistoryOrKeepsTheFailure)
{
    auto repository = std::make_shared<FakeLabData>();
    LabResultHistory entry;
    entry.groupingKey = QStringLiteral("k");
    entry.dateTimeUtc = DateTime::utc(2026, 3, 1);
    repository->answer = Result<LabHistory>::success(LabHistory{{entry}});
    PatientHistoryCubit cubit(repository, MedicalTreatmentId(QStringLiteral("t1")));
    EXPECT_TRUE(cubit.state().isLoading);
    QCoro::waitFor(cubit.initialize());
    EXPECT_FALSE(cubit.state().isLoading);
    ASSERT_TRUE(cubit.state().history.has_value());
    EXPECT_EQ(cubit.state().history->parameterHistories.size(), 1);
    EXPECT_EQ(cubit.state().medicalTreatmentId.value(), QStringLiteral("t1"));

    auto failing = std::make_shared<FakeLabData>();
    failing->answer = Result<LabHistory>::failure(makeFailure<UnknownFailure>(500, QStringLiteral("down")));
    PatientHistoryCubit failed(failing, MedicalTreatmentId(QStringLiteral("t1")));
    QCoro::waitFor(failed.initialize());
    EXPECT_FALSE(failed.state().isLoading);
    EXPECT_FALSE(failed.state().history.has_value());
    ASSERT_TRUE(failed.state().failure);
    QCoro::waitFor(failed.resetFailure());
    EXPECT_FALSE(failed.state().failure);
}

TEST(PatientHistoryCubitTest, ClosedBeforeTheAnswerEmitsNothing)
{
    auto repository = std::make_shared<FakeLabData>();
    repository->delayMs = 20;
    PatientHistoryCubit cubit(repository, MedicalTreatmentId(QStringLiteral("t1")));
    auto pending = cubit.initialize();
    cubit.close();
    QCoro::waitFor(std::move(pending));
    EXPECT_TRUE(cubit.state().isLoading);
    EXPECT_FALSE(cubit.state().history.has_value());
}

} // namespace
} // namespace movra
