#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"
#include "testing/fakes/fake_lab_data_repository.h"

#include "kivo_localization/l10n.h"

#include <QAbstractButton>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::FakeLabDataRepository;

// Two glucose values four days apart.
LabHistory glucoseHistory()
{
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
    return LabHistory{{a, b}};
}

TEST(PatientHistoryViewTest, StartsOnTheAskedTabAndSwitchesWithoutReadingAgain)
{
    L10n::load(u"en");
    auto repository = std::make_shared<FakeLabDataRepository>();
    repository->onReadLabDeviceOrderResultHistoryForTreatment.returns(glucoseHistory());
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
    EXPECT_EQ(repository->onReadLabDeviceOrderResultHistoryForTreatment.count(), 1);
}

} // namespace
} // namespace movra
