#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"

#include "kivo_localization/l10n.h"

#include <QAbstractButton>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

class CountingLabData : public LabDataRepository
{
public:
    int reads = 0;
    QCoro::Task<Result<LabHistory>> readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId) override
    {
        ++reads;
        LabResultHistory a;
        a.groupingKey = QStringLiteral("glucose");
        a.labParameterName = QStringLiteral("Glucose");
        a.dateTimeUtc = DateTime::utc(2026, 3, 1);
        a.valueNumeric = 5.0;
        a.min = 4.0;
        a.max = 6.0;
        LabResultHistory b = a;
        b.dateTimeUtc = DateTime::utc(2026, 3, 5);
        b.valueNumeric = 7.0;
        co_return Result<LabHistory>::success(LabHistory{{a, b}});
    }
    QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId) override
    {
        co_return Result<LabHistory>::success({});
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

TEST(PatientHistoryViewTest, StartsOnTheAskedTabAndSwitchesWithoutReadingAgain)
{
    L10n::load(u"en");
    auto repository = std::make_shared<CountingLabData>();
    PatientHistoryPage page(false, MedicalTreatmentId(QStringLiteral("mt-1")), repository);
    page.resize(1200, 800);
    page.show();
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("patientHistoryGraphView")) != nullptr);
    EXPECT_EQ(page.view()->activeTab(), 1);
    EXPECT_EQ(page.findChildren<QWidget*>(QStringLiteral("parameterHistoryGraph")).size(), 1);

    auto* tableTab = page.findChild<QAbstractButton*>(QStringLiteral("historyTableTab"));
    ASSERT_NE(tableTab, nullptr);
    QTest::mouseClick(tableTab, Qt::LeftButton);
    QTRY_COMPARE(page.view()->activeTab(), 0);
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("historyTable")) != nullptr);
    EXPECT_EQ(repository->reads, 1);
}

} // namespace
} // namespace movra
