// A long lab-value history in the running application: the seeded backend's long case gives
// Bello's check-up 200 more results, so every parameter has more than 200 values. The history
// opens as charts and as a table, and Ombrix beside the timeline shows the critical values of a
// treatment; each is scrolled through from top to bottom, and at every step every chart on screen
// lies inside its card, is no taller than its width asks, and draws its values.
#include "tests/pelvora/app_under_test.h"

#include "core/bloc/provider_scope.h"
#include "core/components/features/patient_history/presentation/parameter_history_graph.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/ombrix_cubit.h"
#include "core/components/features/treatment_timeline/ombrix_panel.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;

constexpr int kLongCase = 200;

QString id(const char* value)
{
    return QString::fromLatin1(value);
}

// The n-th treatment the seed adds to the long case.
QString longCaseTreatment(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "0c0b1000-0000-4000-8000-%012d", n);
    return QString::fromLatin1(text);
}

bool showing(const QWidget* widget)
{
    return widget != nullptr && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// What is wrong with the charts on screen below `root`: each one outside its card, taller than
// its width asks (stretched), or with values but nothing drawn.
QStringList chartFaults(QWidget* root, int* seen = nullptr, int* mostPoints = nullptr)
{
    QStringList faults;
    for (auto* graph : root->findChildren<movra::ParameterHistoryGraph*>()) {
        if (!showing(graph)) {
            continue;
        }
        if (seen != nullptr) {
            ++*seen;
        }
        const QString name = graph->model().title;
        QWidget* card = graph->parentWidget();
        const QRect inCard(graph->mapTo(card, QPoint(0, 0)), graph->size());
        if (!card->rect().contains(inCard)) {
            faults << QStringLiteral("%1 lies outside its card").arg(name);
        }
        if (graph->height() > graph->heightForWidth(graph->width()) + 1) {
            faults << QStringLiteral("%1 is %2 high at %3 wide").arg(name).arg(graph->height()).arg(graph->width());
        }
        if (graph->model().points.isEmpty()) {
            faults << QStringLiteral("%1 has no values").arg(name);
            continue;
        }
        const QRect plot = graph->plotArea();
        const QList<QPointF> points = graph->pointPositions();
        if (plot.isEmpty() || points.size() != graph->model().points.size()) {
            faults << QStringLiteral("%1 draws nothing of its %2 values").arg(name).arg(graph->model().points.size());
            continue;
        }
        for (const QPointF& point : points) {
            if (!QRectF(plot).adjusted(-1, -1, 1, 1).contains(point)) {
                faults << QStringLiteral("%1 draws a value outside its plot").arg(name);
                break;
            }
        }
        if (mostPoints != nullptr) {
            *mostPoints = std::max(*mostPoints, int(points.size()));
        }
    }
    return faults;
}

class LongHistory : public AppUnderTest
{
protected:
    static void SetUpTestSuite()
    {
        AppUnderTest::SetUpTestSuite();
        delete backend;
        backend = new Peer(
            QStringLiteral(MOVRA_SEEDED_BACKEND),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--long-case"), QString::number(kLongCase)},
            QStringLiteral("listening on 127.0.0.1:(\\d+)"));
    }

    QWidget& window() { return host.window; }
    movra::QuarroRouter* router()
    {
        auto* root = window().findChild<QWidget*>(QStringLiteral("pelvora"));
        return root ? movra::findProvided<movra::QuarroRouter>(root) : nullptr;
    }

    void signIn()
    {
        window().resize(1920, 1080);
        signInToFirstPractice();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
    }

    QWidget* shownNamed(const char* name)
    {
        for (QWidget* widget : window().findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // Scrolls `area` from its top to its end a page at a time; at every step the charts on
    // screen must fit. Returns the number of charts seen on the way.
    int scrollThrough(QAbstractScrollArea* area, QWidget* root, const char* what, int* mostPoints)
    {
        int seen = 0;
        QScrollBar* bar = area->verticalScrollBar();
        int value = 0;
        for (int step = 0; step < 500; ++step) {
            bar->setValue(value);
            QStringList faults;
            const bool fits = QTest::qWaitFor(
                [&] {
                    faults = chartFaults(root);
                    return faults.isEmpty();
                },
                5000);
            EXPECT_TRUE(fits) << what << " at " << value << " of " << bar->maximum() << ": "
                              << faults.join(QStringLiteral("; ")).toStdString();
            if (!fits) {
                return seen;
            }
            chartFaults(root, &seen, mostPoints);
            if (value >= bar->maximum()) {
                break;
            }
            value = std::min(bar->maximum(), value + std::max(1, bar->pageStep()));
        }
        return seen;
    }

    // Opens the history of the long case's last treatment on one of its tabs.
    QWidget* openHistory(bool tableTab)
    {
        router()->goNamed(QStringLiteral("medicalCaseDetailsPage"),
                          {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}});
        EXPECT_TRUE(waitUntil([&] { return shownNamed("medicalCaseDetailsPage") != nullptr; }, "the case page"));
        (void)router()->push(
            QStringLiteral("patientHistory"),
            {{QStringLiteral("isTableTab"), tableTab ? QStringLiteral("true") : QStringLiteral("false")},
             {QStringLiteral("medicalTreatmentId"), longCaseTreatment(kLongCase)}});
        QWidget* view = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] {
                view = shownNamed(tableTab ? "patientHistoryTableView" : "patientHistoryGraphView");
                return view != nullptr && !view->findChildren<movra::ParameterHistoryGraph*>().isEmpty();
            },
            "the history with its charts", 30000));
        return view;
    }
};

TEST_F(LongHistory, TheChartTabFitsEveryChartToItsCard)
{
    signIn();
    ASSERT_FALSE(HasFatalFailure());
    QWidget* view = openHistory(false);
    ASSERT_NE(view, nullptr);
    // Opened from the run's last treatment: the long side tables stand at its result, far down.
    ASSERT_TRUE(waitUntil(
        [&] {
            int atTheResult = 0;
            for (auto* side : view->findChildren<QAbstractScrollArea*>(QStringLiteral("graphViewHistoryTableScroll"))) {
                atTheResult += side->verticalScrollBar()->value() > side->verticalScrollBar()->maximum() / 2 ? 1 : 0;
            }
            return atTheResult >= 2;
        },
        "the side tables at the opened result"));
    saveStage(window(), "long_history_charts");
    auto* area = view->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    int mostPoints = 0;
    const int seen = scrollThrough(area, view, "the chart tab", &mostPoints);
    EXPECT_GE(seen, 2) << "the NH3 and CREA charts";
    EXPECT_GT(mostPoints, kLongCase);
    // The long side tables (NH3, CREA) scroll inside their own cards, each as tall as its row.
    int scrolling = 0;
    for (QWidget* row : view->findChildren<QWidget*>(QStringLiteral("historyGraphRow"))) {
        auto* side = row->findChild<QAbstractScrollArea*>(QStringLiteral("graphViewHistoryTableScroll"));
        auto* graph = row->findChild<movra::ParameterHistoryGraph*>();
        ASSERT_TRUE(side != nullptr && graph != nullptr);
        EXPECT_LE(side->height(), graph->parentWidget()->height());
        scrolling += side->verticalScrollBar()->maximum() > 0 ? 1 : 0;
    }
    EXPECT_GE(scrolling, 2);
}

TEST_F(LongHistory, TheTableTabFitsEveryChartToItsCard)
{
    signIn();
    ASSERT_FALSE(HasFatalFailure());
    QWidget* view = openHistory(true);
    ASSERT_NE(view, nullptr);
    saveStage(window(), "long_history_table");
    int mostPoints = 0;
    int seen = 0;
    const QList<QScrollArea*> areas = view->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(areas.isEmpty());
    for (QScrollArea* area : areas) {
        seen += scrollThrough(area, view, "the table tab", &mostPoints);
    }
    EXPECT_GE(seen, 2);
    EXPECT_GT(mostPoints, kLongCase);
}

TEST_F(LongHistory, OmbrixBesideTheTimelineDrawsTheCriticalHistory)
{
    signIn();
    ASSERT_FALSE(HasFatalFailure());
    router()->goNamed(QStringLiteral("medicalCaseDetailsPage"),
                      {{QStringLiteral("medicalCaseId"), id(seed::kCaseBelloCheckUp)}});
    QWidget* ombrixButton = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ombrixButton = shownNamed("ombrixButton")) != nullptr; },
                          "a treatment of the timeline", 30000));
    auto* timeline = movra::findProvided<movra::MedicalTreatmentsCubit>(ombrixButton);
    ASSERT_NE(timeline, nullptr);
    // The timeline first scrolls to the treatment it opens on and makes that one active.
    ASSERT_TRUE(waitUntil([&] { return !timeline->state().scrollToTreatmentId.has_value(); },
                          "the timeline at its first treatment"));
    auto* wrapper = window().findChild<movra::OmbrixWrapper*>();
    ASSERT_NE(wrapper, nullptr);
    // The newest treatments of the run first, until one has critical values to show.
    int mostPoints = 0;
    int withGraphs = 0;
    for (int n = kLongCase; n > kLongCase - 40 && withGraphs < 3; --n) {
        SCOPED_TRACE(n);
        const movra::MedicalTreatmentId treatment(longCaseTreatment(n));
        timeline->setActiveTreatmentId(treatment);
        QWidget* shown = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                movra::OmbrixHost* host = wrapper->host();
                if (host == nullptr || !(host->cubit()->treatmentId() == treatment) ||
                    host->cubit()->state().isLoading) {
                    return false;
                }
                shown = host->view()->current();
                return showing(shown);
            },
            "Ombrix for the active treatment"));
        ASSERT_EQ(timeline->state().activeTreatmentId, treatment);
        QWidget* panel = wrapper;
        EXPECT_NE(shown->objectName(), QStringLiteral("ombrixNoDataAlert")) << "Ombrix could not read the history";
        auto* graphs = shown->findChild<QScrollArea*>(QStringLiteral("ombrixGraphs"));
        if (graphs == nullptr) {
            continue;
        }
        ++withGraphs;
        if (withGraphs == 1) {
            saveStage(window(), "long_history_ombrix");
        }
        EXPECT_GE(scrollThrough(graphs, panel, "Ombrix", &mostPoints), 1);
    }
    EXPECT_GT(withGraphs, 0) << "no treatment of the run had critical values";
    EXPECT_GT(mostPoints, kLongCase / 2);
}

} // namespace
