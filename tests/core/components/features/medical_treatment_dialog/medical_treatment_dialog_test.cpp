/*
 * Checks the page that loads one medical treatment and shows it as loading, loaded or failed, and
 * which can hand the treatment over for assignment to a case. The fixture supplies the read
 * function as a fake call that succeeds, fails or is held back, and the tests recognise the
 * current phase by the object name of the view's content. Loading goes through the event loop, so
 * a test waits for that name or for the cubit's state before it looks at the widgets.
 */
#include "core/components/features/lab_results/medical_treatment_table.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog_cubit.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_call.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QCoreApplication>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

// Runs the event loop until the condition holds or the default timeout of qWaitFor passes. A
// macro, so that a failed ASSERT leaves the test itself; for that reason it works only in
// functions returning void.
#define WAIT_UNTIL(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return (condition); }))

class MedicalTreatmentDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L10n::load(u"en");
        // `failure` is looked at when a call is made, not when this is set up, so a test can let
        // the first read fail and the next succeed by changing it in between.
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

    // The returned function refers to the fixture, so a page using it must not outlive the test.
    MedicalTreatmentDialogCubit::ReadTreatment read()
    {
        return [this](MedicalTreatmentId id) { return readCall(std::move(id)); };
    }

    // Answers are made when the call is; held calls wait for `releaseAll`.
    testing::FakeCall<MedicalTreatmentRecord, MedicalTreatmentId> readCall{QStringLiteral("read")};
    // Null means that reads succeed.
    FailurePtr failure;
};

TEST_F(MedicalTreatmentDialogTest, LoadsThenShowsHeaderAndResults)
{
    // Held before the page is built, because the page starts reading on construction; otherwise
    // the loading phase could be over before it is checked.
    readCall.holds();
    MedicalTreatmentDialogPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    MedicalTreatmentDialogPage page(options);
    EXPECT_TRUE(page.cubit()->state().isLoading);
    // The header needs data from the record, so there is none until the read is answered.
    EXPECT_EQ(page.view()->header(), nullptr);
    EXPECT_EQ(page.view()->content()->objectName(), QStringLiteral("medicalTreatmentDialogLoading"));

    readCall.releaseAll();
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogLoaded"));
    ASSERT_NE(page.view()->header(), nullptr);
    EXPECT_NE(page.view()->content()->findChild<MedicalTreatmentTable*>(), nullptr);
    EXPECT_EQ(page.cubit()->state().medicalCase->patientName, QStringLiteral("Bello"));
}

// A result with many lines in a dialog narrowed from a wide window to 800 × 600: scrolled to its
// end, the last row shows whole, as does every row in sight; no row is cut by the table's edge.
TEST_F(MedicalTreatmentDialogTest, ANarrowDialogShowsWholeRowsDownToTheLast)
{
    readCall.answersWith([](const MedicalTreatmentId& id) {
        MedicalTreatmentRecord record;
        record.medicalTreatment.id = id;
        record.medicalTreatment.progressState = MedicalTreatmentProgressState::completed;
        LabOrderResult result;
        result.labDeviceTypeId = QStringLiteral("device");
        LabResult one;
        for (int i = 0; i < 14; ++i) {
            LabResultLine line;
            line.lineDescription = QStringLiteral("Parameter number %1 with a long name").arg(i);
            line.labParameterShortName = QStringLiteral("P%1").arg(i);
            // Runs from 100 to 113, so every value lies within the limits of 44 and 133.
            line.valueNumeric = 100 + i;
            line.unit = QStringLiteral("µmol/l");
            line.min = 44;
            line.max = 133;
            line.sortKey = i;
            if (i % 4 == 0) {
                line.sampleMaterial = QStringLiteral("Serum");
            }
            one.labResultLines << line;
        }
        result.labResults << one;
        record.medicalTreatment.labOrderResult = result;
        MedicalCase c;
        c.patientOwnerName = QStringLiteral("Anna Schmidt");
        c.patientName = QStringLiteral("Bello");
        record.medicalCase = c;
        return Result<MedicalTreatmentRecord>::success(record);
    });
    MedicalTreatmentDialogPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    MedicalTreatmentDialogPage page(options);
    // Loaded wide first and narrowed afterwards, so that row heights worked out for the wide
    // layout have to be worked out again.
    page.resize(1920, 1080);
    page.show();
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogLoaded"));
    page.resize(800, 600);
    auto* area = page.view()->content()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    auto* body = area->findChild<kivo_table::KivoTableBody*>();
    ASSERT_NE(body, nullptr);
    // True if no visible row within the viewport is cut. It is evaluated repeatedly while waiting,
    // so it looks up the rows afresh on every call.
    const auto rowsWhole = [&] {
        QWidget* viewport = area->viewport();
        for (kivo_table::KivoTableRow* row :
             body->findChildren<kivo_table::KivoTableRow*>(Qt::FindDirectChildrenOnly)) {
            // Row positions are relative to the table body, so they are mapped to the viewport to
            // find out which rows are in sight at the current scroll position.
            const QRect inView(row->mapTo(viewport, QPoint()), row->size());
            if (!inView.intersects(viewport->rect()) || !row->isVisible()) {
                continue;
            }
            // Cut by the table's own edge, or shorter than its content needs.
            if (row->geometry().bottom() >= body->height() || row->height() < row->heightForWidth(row->width())) {
                // QRect::bottom() is the last pixel inside the row. In a body 400 high, a row at
                // 370 with height 30 ends at 399 and is whole; with height 31 it ends at 400 and
                // is cut.
                return false;
            }
        }
        return true;
    };
    // Scrolled to the end as a user would, again after the rows there are built.
    for (int pass = 0; pass < 3; ++pass) {
        // The width condition makes sure that the resize has reached the scroll area; without it
        // the rows of the old wide layout could pass.
        WAIT_UNTIL(area->width() < 800 && rowsWhole());
        // The maximum can grow once the rows at the end are built and measured, so one jump may
        // stop short of the real end.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    WAIT_UNTIL(rowsWhole());
    kivo_table::KivoTableRow* last = nullptr;
    for (auto* row : body->findChildren<kivo_table::KivoTableRow*>(Qt::FindDirectChildrenOnly)) {
        // The last row is the one placed lowest, since the order of child objects need not match
        // the order on screen.
        if (!last || row->y() > last->y()) {
            last = row;
        }
    }
    ASSERT_NE(last, nullptr);
    const QRect lastInView(last->mapTo(area->viewport(), QPoint()), last->size());
    EXPECT_TRUE(area->viewport()->rect().contains(lastInView))
        << lastInView.y() << "+" << lastInView.height() << " in " << area->viewport()->height();
}

TEST_F(MedicalTreatmentDialogTest, FailedReadShowsTheAlertAndReloads)
{
    failure = makeFailure<GrpcFailure>(5, QStringLiteral("not found"), std::nullopt);
    MedicalTreatmentDialogPageOptions options;
    options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
    options.read = read();
    int assigned = 0;
    // Counts the hand-overs. It has to stay at zero here, as the failed read left no treatment to
    // assign.
    options.assignCase = [&assigned](const MedicalTreatmentId&) { ++assigned; };
    MedicalTreatmentDialogPage page(options);
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogFailure"));
    EXPECT_EQ(page.view()->header(), nullptr);
    // Nothing to assign yet.
    page.view()->assignCase();
    EXPECT_EQ(assigned, 0);

    // Cleared before the click, because the answer is chosen when the reload makes its call.
    failure = nullptr;
    // In the failed phase the content is the alert itself, and its action button starts the
    // reload.
    auto* alert = qobject_cast<MovraAlert*>(page.view()->content());
    ASSERT_NE(alert, nullptr);
    alert->actionButton()->click();
    WAIT_UNTIL(page.view()->content()->objectName() == QStringLiteral("medicalTreatmentDialogLoaded"));
    // One read from opening the page and one from the button, so the failure did not cause further
    // attempts of its own.
    EXPECT_EQ(readCall.count(), 2);
}

TEST_F(MedicalTreatmentDialogTest, AssignCaseClosesThisDialogBeforeTheConnectDialogOpens)
{
    QWidget host;
    host.resize(800, 600);
    DialogNavigator& navigator = *DialogNavigator::of(&host);
    QList<QString> opened;
    bool closedFirst = false;
    // Declared before the push so that the callback can refer to it. It is filled when push
    // returns, which is early enough because the callback runs only on `assignCase`.
    QPointer<DialogRoute> route;
    route = navigator.push(
        [&](QWidget* parent) {
            MedicalTreatmentDialogPageOptions options;
            options.medicalTreatmentId = MedicalTreatmentId(QStringLiteral("t-1"));
            options.read = read();
            options.assignCase = [&](const MedicalTreatmentId& id) {
                // Records whether the route was already inactive at the moment of the hand-over. A
                // route that is null would count as not closed first.
                closedFirst = route && !route->isActive();
                opened << id.value();
            };
            return new MedicalTreatmentDialogPage(options, parent);
        },
        {});
    ASSERT_TRUE(route);
    auto* page = route->dialog()->findChild<MedicalTreatmentDialogPage*>();
    // findChild looks only below an object, so the case where the route's dialog is the page
    // itself needs its own check.
    if (!page) {
        page = qobject_cast<MedicalTreatmentDialogPage*>(route->dialog());
    }
    ASSERT_NE(page, nullptr);
    // `assignCase` does nothing without a treatment, so the read has to be finished first.
    WAIT_UNTIL(page->cubit()->state().treatment.has_value());
    page->view()->assignCase();
    // Checked without waiting: closing and handing over both happen within the call to
    // `assignCase`.
    EXPECT_EQ(opened, (QList<QString>{QStringLiteral("t-1")}));
    EXPECT_TRUE(closedFirst);
}

} // namespace
} // namespace movra
