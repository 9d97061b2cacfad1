#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"
#include "core/components/features/patient_history/presentation/history_tables.h"
#include "core/components/features/patient_history/presentation/parameter_history_graph.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "testing/fakes/fake_lab_data_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"

#include "kivo_localization/l10n.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <qcoro/qcorotask.h>
#include <QTest>

#include "tests/support/qt_wait.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::FakeLabDataRepository;
using testing::FakeMedicalCareRepository;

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

// A long run: `count` ammonia values an hour apart from 1 March on, oldest first.
LabHistory ammoniaRun(int count)
{
    LabHistory history;
    for (int i = 0; i < count; ++i) {
        LabResultHistory entry;
        entry.groupingKey = QStringLiteral("nh3");
        entry.labParameterName = QStringLiteral("Ammonia");
        entry.labParameterShortName = QStringLiteral("NH3");
        entry.dateTimeUtc = DateTime::fromMicrosecondsSinceEpoch(DateTime::utc(2026, 3, 1).microsecondsSinceEpoch() +
                                                                 qint64(i) * 3600 * 1000 * 1000);
        entry.valueNumeric = 60.0 + (i % 50);
        entry.min = 0.0;
        entry.max = 98.0;
        entry.unit = QStringLiteral("µmol/l");
        history.entries.append(entry);
    }
    return history;
}

// The treatment whose result was measured at `when`.
MedicalTreatment treatmentMeasuredAt(const DateTime& when)
{
    MedicalTreatment treatment;
    treatment.id = MedicalTreatmentId(QStringLiteral("mt-1"));
    LabOrderResult result;
    result.dateTimeUtc = when;
    LabResult lab;
    lab.dateTimeUtc = when;
    result.labResults.append(lab);
    treatment.labOrderResult = result;
    return treatment;
}

MovraSegmentedControlFormField* tabSwitch(QWidget& page)
{
    return page.findChild<MovraSegmentedControlFormField*>(QStringLiteral("historyTabSwitch"));
}

TEST(PatientHistoryViewTest, StartsOnTheAskedTabAndSwitchesByClickAndArrowKeysWithoutReadingAgain)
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

    // The switch is the design system's segmented control: table and graph, the graph chosen.
    MovraSegmentedControlFormField* tabs = tabSwitch(page);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->options().size(), 2);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(0).center());
    QTRY_COMPARE(page.view()->activeTab(), 0);
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("historyTable")) != nullptr);
    EXPECT_EQ(tabSwitch(page), tabs); // the control stays, with its focus
    EXPECT_EQ(tabs->selectedIndex(), 0);

    // The arrow keys switch as well.
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    QTRY_COMPARE(page.view()->activeTab(), 1);
    QTRY_VERIFY(page.findChild<QWidget*>(QStringLiteral("patientHistoryGraphView")) != nullptr);
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_TRUE(tabs->hasFocus());
    QTest::keyClick(tabs, Qt::Key_Left);
    QTRY_COMPARE(page.view()->activeTab(), 0);
    EXPECT_EQ(repository->onReadLabDeviceOrderResultHistoryForTreatment.count(), 1);
}

// Two hundred values of one parameter: on the graph tab each graph stays as tall as its width
// asks and inside its card, the long side table scrolls inside its own card; on the table tab
// the graphs beside the table do the same.
TEST(PatientHistoryViewTest, GraphsOfALongHistoryFitTheirCards)
{
    L10n::load(u"en");
    auto repository = std::make_shared<FakeLabDataRepository>();
    repository->onReadLabDeviceOrderResultHistoryForTreatment.returns(ammoniaRun(200));
    for (const bool tableTab : {false, true}) {
        SCOPED_TRACE(tableTab ? "table tab" : "graph tab");
        PatientHistoryPage page(tableTab, MedicalTreatmentId(QStringLiteral("mt-1")), repository);
        page.resize(1920, 1000);
        page.show();
        ParameterHistoryGraph* graph = nullptr;
        QTRY_VERIFY((graph = page.findChild<ParameterHistoryGraph*>()) != nullptr && graph->isVisible());
        QTRY_VERIFY(graph->width() > 100);
        QWidget* card = graph->parentWidget();
        ASSERT_TRUE(qobject_cast<MovraCard*>(card) != nullptr);
        const QRect inCard(graph->mapTo(card, QPoint(0, 0)), graph->size());
        EXPECT_TRUE(card->rect().contains(inCard));
        EXPECT_LE(graph->height(), graph->heightForWidth(graph->width()) + 1);
        EXPECT_LT(graph->height(), 1000);
        EXPECT_EQ(graph->pointPositions().size(), 200);
        for (const QPointF& point : graph->pointPositions()) {
            EXPECT_TRUE(QRectF(graph->plotArea()).adjusted(-1, -1, 1, 1).contains(point));
        }
        if (!tableTab) {
            auto* sideScroll = page.findChild<QAbstractScrollArea*>(QStringLiteral("graphViewHistoryTableScroll"));
            ASSERT_NE(sideScroll, nullptr);
            EXPECT_LE(sideScroll->height(), card->height());
            EXPECT_GT(sideScroll->verticalScrollBar()->maximum(), 0); // the long table scrolls in its card
        }
    }
}

// Opened from an older treatment, the table opens on that result's column, not on the newest.
TEST(PatientHistoryViewTest, OpensOnTheColumnOfTheResultItWasOpenedFrom)
{
    L10n::load(u"en");
    auto repository = std::make_shared<FakeLabDataRepository>();
    const LabHistory run = ammoniaRun(30);
    repository->onReadLabDeviceOrderResultHistoryForTreatment.returns(run);
    auto medicalCare = std::make_shared<FakeMedicalCareRepository>();
    // The tenth result of thirty: the 21st date, newest first.
    medicalCare->onReadMedicalTreatment.returns(treatmentMeasuredAt(run.entries[9].dateTimeUtc));
    PatientHistoryPage page(true, MedicalTreatmentId(QStringLiteral("mt-1")), repository, nullptr, medicalCare);
    page.resize(1600, 900);
    page.show();
    kivo_table::KivoScrollableTable* table = nullptr;
    QTRY_VERIFY((table = page.findChild<kivo_table::KivoScrollableTable*>()) != nullptr && table->isVisible());
    EXPECT_EQ(page.cubit()->state().openedDateIndex, 20);
    QTRY_COMPARE(table->selectedIndex(), 20);
    QTRY_VERIFY(table->linkedController()->itemExtent() > 0);
    QTRY_COMPARE(table->headerController()->offset(), 20 * table->linkedController()->itemExtent());

    // On the graph tab the side table opens at that result's row: the 26th, below the fold.
    auto laterCare = std::make_shared<FakeMedicalCareRepository>();
    laterCare->onReadMedicalTreatment.returns(treatmentMeasuredAt(run.entries[25].dateTimeUtc));
    PatientHistoryPage graphs(false, MedicalTreatmentId(QStringLiteral("mt-1")), repository, nullptr, laterCare);
    graphs.resize(1600, 700);
    graphs.show();
    QScrollArea* side = nullptr;
    QTRY_VERIFY((side = graphs.findChild<QScrollArea*>(QStringLiteral("graphViewHistoryTableScroll"))) != nullptr &&
                side->isVisible());
    kivo_table::KivoTableRow* row = nullptr;
    QTRY_VERIFY([&] {
        auto* table = side->findChild<kivo_table::KivoTable*>();
        row = table && table->body() ? table->body()->rowAt(25) : nullptr;
        return row != nullptr && side->verticalScrollBar()->value() > 0 && !row->visibleRegion().isEmpty();
    }());

    // A treatment that cannot be read, or without a result among the dates, opens on the newest.
    auto unknown = std::make_shared<FakeMedicalCareRepository>();
    unknown->onReadMedicalTreatment.returns(treatmentMeasuredAt(DateTime::utc(2025, 1, 1)));
    PatientHistoryCubit cubit(repository, MedicalTreatmentId(QStringLiteral("mt-1")), nullptr, unknown);
    QCoro::waitFor(cubit.initialize());
    EXPECT_EQ(cubit.state().openedDateIndex, std::nullopt);
    PatientHistoryCubit without(repository, MedicalTreatmentId(QStringLiteral("mt-1")));
    QCoro::waitFor(without.initialize());
    EXPECT_TRUE(without.state().history.has_value());
    EXPECT_EQ(without.state().openedDateIndex, std::nullopt);
}

// The table's date headers put the date and the time on a line each.
TEST(PatientHistoryViewTest, DateHeadersBreakBetweenDateAndTime)
{
    L10n::load(u"de");
    const QString header = historyDateHeader(DateTime::utc(2026, 3, 1, 12, 30));
    const QStringList lines = header.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << header.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("2026"))) << header.toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1Char(':'))) << header.toStdString();
    L10n::load(u"en");
}

} // namespace
} // namespace movra
