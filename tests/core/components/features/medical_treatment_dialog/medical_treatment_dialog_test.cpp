#include "core/components/features/lab_results/medical_treatment_table.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog_cubit.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_call.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return (condition); }))

class MedicalTreatmentDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        readCall.answersWith([this](const MedicalTreatmentId& id) {
            if (failure) {
                return Result<MedicalTreatmentRecord>::failure(failure);
            }
            MedicalTreatmentRecord record;
            record.medicalTreatment.id = id;
            record.medicalTreatment.progressState = MedicalTreatmentProgressState::completed;
            LabOrderResult result;
            result.labDeviceTypeId = QStringLiteral("device");
            LabResult one;
            LabResultLine line;
            line.lineDescription = QStringLiteral("GLU");
            one.labResultLines << line;
            result.labResults << one;
            record.medicalTreatment.labOrderResult = result;
            MedicalCase c;
            c.patientOwnerName = QStringLiteral("Anna Meier");
            c.patientName = QStringLiteral("Bello");
            record.medicalCase = c;
            return Result<MedicalTreatmentRecord>::success(record);
        });
    }

    MedicalTreatmentDialogCubit::ReadTreatment read()
    {
        return [this](MedicalTreatmentId id) { return readCall(std::move(id)); };
    }

    // Answers are made when the call is; held calls wait for `releaseAll`.
    testing::FakeCall<MedicalTreatmentRecord, MedicalTreatmentId> readCall{QStringLiteral("read")};
    FailurePtr failure;
};

TEST_F(MedicalTreatmentDialogTest, LoadsThenShowsHeaderAndResults)
{
    readCall.holds();
    MedicalTreatmentDialogPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    MedicalTreatmentDialogPage page(options);
    EXPECT_TRUE(page.cubit()->state().isLoading);
    EXPECT_EQ(page.view()->header(), nullptr);
    EXPECT_EQ(page.view()->content()->objectName(), QStringLiteral("medicalTreatmentDialogLoading"));

    readCall.releaseAll();
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogLoaded"));
    ASSERT_NE(page.view()->header(), nullptr);
    EXPECT_NE(page.view()->content()->findChild<MedicalTreatmentTable*>(), nullptr);
    EXPECT_EQ(page.cubit()->state().medicalCase->patientName, QStringLiteral("Bello"));
}

TEST_F(MedicalTreatmentDialogTest, FailedReadShowsTheAlertAndReloads)
{
    failure = makeFailure<GrpcFailure>(5, QStringLiteral("not found"), std::nullopt);
    MedicalTreatmentDialogPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    int assigned = 0;
    options.assignCase = [&assigned](const MedicalTreatmentId&) { ++assigned; };
    MedicalTreatmentDialogPage page(options);
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogFailure"));
    EXPECT_EQ(page.view()->header(), nullptr);
    // Nothing to assign yet.
    page.view()->assignCase();
    EXPECT_EQ(assigned, 0);

    failure = nullptr;
    auto* alert = qobject_cast<MovraAlert*>(page.view()->content());
    ASSERT_NE(alert, nullptr);
    alert->actionButton()->click();
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogLoaded"));
    EXPECT_EQ(readCall.count(), 2);
}

TEST_F(MedicalTreatmentDialogTest, AssignCaseClosesThisDialogBeforeTheConnectDialogOpens)
{
    QWidget host;
    host.resize(800, 600);
    DialogNavigator& navigator = *DialogNavigator::of(&host);
    QList<QString> opened;
    bool closedFirst = false;
    QPointer<DialogRoute> route;
    route = navigator.push(
        [&](QWidget* parent) {
            MedicalTreatmentDialogPageOptions options;
            options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
            options.read = read();
            options.assignCase = [&](const MedicalTreatmentId& id) {
                closedFirst = route && !route->isActive();
                opened << id.value();
            };
            return new MedicalTreatmentDialogPage(options, parent);
        },
        {});
    ASSERT_TRUE(route);
    auto* page = route->dialog()->findChild<MedicalTreatmentDialogPage*>();
    if (!page) {
        page = qobject_cast<MedicalTreatmentDialogPage*>(route->dialog());
    }
    ASSERT_NE(page, nullptr);
    WAIT_UNTIL(page->cubit()->state().treatment.has_value());
    page->view()->assignCase();
    EXPECT_EQ(opened, (QList<QString>{QStringLiteral("t-1")}));
    EXPECT_TRUE(closedFirst);
}

} // namespace
} // namespace movra
