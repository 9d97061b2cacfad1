// The long case's timeline in the running application: Bello's check-up with 203 treatments over
// ten days, stored by the seeded backend in a shuffled order. Scrolled through with wheel steps and
// scroll-bar jumps, while it still fills in and once it is complete; after every step the days run
// newest first, on screen and in the timeline, every pinned header names the day of the rows under
// it, and no day header is drawn twice.
#include "tests/pelvora/app_under_test.h"

#include "core/bloc/provider_scope.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_item.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/medical_treatments_page.h"
#include "core/design/text/movra_text.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/support/event_loop_idle.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace movra;
using namespace movra::app_test;
namespace seed = movra::fake::seed;

constexpr int kLongCase = 200;

QDate localDay(const DateTime& date)
{
    return date.toQDateTime().toLocalTime().date();
}

class LongTimeline : public AppUnderTest
{
protected:
    static void SetUpTestSuite()
    {
        startPeers({QStringLiteral("--long-case"), QString::number(kLongCase), QStringLiteral("--control")});
    }

    QWidget& window() { return host.window; }

    // Signs in and opens Bello's long case; returns once its timeline shows its list. The backend
    // answers each call after `delayMs`, as one over a practice's line does.
    void openLongCase(int delayMs = 0)
    {
        signInToFirstPractice();
        ASSERT_FALSE(HasFatalFailure());
        if (delayMs > 0) {
            ASSERT_EQ(backend->ask(QStringLiteral("delay %1").arg(delayMs)), QStringLiteral("delay %1").arg(delayMs));
        }
        window().resize(1440, 900);
        auto* root = window().findChild<QWidget*>(QStringLiteral("pelvora"));
        ASSERT_TRUE(root);
        auto* router = findProvided<QuarroRouter>(root);
        ASSERT_TRUE(router);
        router->goNamed(QStringLiteral("medicalCaseDetailsPage"),
                        {{QStringLiteral("medicalCaseId"), QString::fromLatin1(seed::kCaseBelloCheckUp)}});
        const bool shown = waitUntil(
            [&] {
                page = window().findChild<MedicalTreatmentsPage*>();
                list = page ? page->view()->listView() : nullptr;
                return list && list->isVisible();
            },
            "the case's timeline shows its list", 30000);
        if (!shown) {
            saveStage(window(), "long_timeline_not_shown");
        }
        ASSERT_TRUE(shown) << (page ? int(page->view()->display()) : -1);
    }

    bool allLoaded() const { return page && page->cubit()->state().hasAllTreatmentsLoaded; }

    QScrollBar* bar() const { return list->scrollArea()->verticalScrollBar(); }

    // Lets what the step started run: until the loop is at rest once the timeline is complete,
    // two turns while its groups still come in (the loop is not at rest then, and the next step
    // is to find the list still filling in).
    void settleStep()
    {
        if (!allLoaded()) {
            movra::testing::eventLoopTurn();
            movra::testing::eventLoopTurn();
            return;
        }
        movra::testing::EventLoopActivity activity;
        movra::testing::settleEventLoop(activity, 3000, 4, 20, 0);
    }

    void wheel(int notches)
    {
        QWidget* viewport = list->scrollArea()->viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        settleStep();
    }

    void jumpTo(double fraction)
    {
        bar()->setValue(bar()->minimum() + int(fraction * (bar()->maximum() - bar()->minimum())));
        settleStep();
    }

    // The checks of one step; `step` names it in a failure.
    void checkStep(const QString& step)
    {
        SCOPED_TRACE(step.toStdString());
        ++steps;
        const MedicalTreatmentsState& state = page->cubit()->state();
        const QList<GroupedMedicalTreatments>& groups = state.groupedMedicalTreatments;
        ASSERT_FALSE(groups.isEmpty());

        // The timeline's days newest first, each day's treatments newest first.
        std::map<QString, qsizetype> groupOfTreatment;
        std::map<QString, qsizetype> groupOfDay;
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QList<MedicalTreatmentRecord>& records = groups.at(g).medicalTreatments;
            groupOfDay[groups.at(g).day] = g;
            for (qsizetype r = 0; r < records.size(); ++r) {
                groupOfTreatment[records.at(r).medicalTreatment.id.value()] = g;
                ASSERT_EQ(localDay(records.at(r).medicalTreatment.treatmentDateUtc).toString(Qt::ISODate),
                          localDay(records.first().medicalTreatment.treatmentDateUtc).toString(Qt::ISODate))
                    << groups.at(g).day.toStdString();
                if (r > 0) {
                    ASSERT_GE(records.at(r - 1).medicalTreatment.treatmentDateUtc,
                              records.at(r).medicalTreatment.treatmentDateUtc);
                }
            }
            if (g > 0 && !records.isEmpty() && !groups.at(g - 1).medicalTreatments.isEmpty()) {
                ASSERT_GE(localDay(groups.at(g - 1).medicalTreatments.first().medicalTreatment.treatmentDateUtc),
                          localDay(records.first().medicalTreatment.treatmentDateUtc))
                    << groups.at(g - 1).day.toStdString() << " before " << groups.at(g).day.toStdString();
            }
        }

        // What the viewport shows, top to bottom: the group headers and the treatments.
        QWidget* viewport = list->scrollArea()->viewport();
        const QRect seen = viewport->rect();
        const auto inView = [&](QWidget* widget, int* top) {
            if (!widget->isVisible()) {
                return false;
            }
            const QRect r(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            *top = r.top();
            return r.intersects(seen);
        };
        std::vector<std::pair<int, qsizetype>> headers; // (top, group)
        for (MovraText* day : list->findChildren<MovraText*>(QStringLiteral("treatmentGroupDay"))) {
            int top = 0;
            if (inView(day->parentWidget(), &top)) {
                ASSERT_TRUE(groupOfDay.count(day->text())) << day->text().toStdString();
                headers.emplace_back(top, groupOfDay[day->text()]);
            }
        }
        std::sort(headers.begin(), headers.end());
        for (std::size_t i = 1; i < headers.size(); ++i) {
            ASSERT_LT(headers[i - 1].second, headers[i].second) << "the day headers on screen out of order";
        }
        const int firstHeaderTop = headers.empty() ? seen.bottom() + 1 : headers.front().first;

        // One pinned header, naming the day of every treatment above the first header in view
        // (those are the rows under it); when a header is at the very top, the pinned one names the
        // day before it. It never names a day whose own header is in view.
        QList<MovraText*> pinnedDays;
        for (MovraText* day : list->pinnedHeader()->findChildren<MovraText*>(QStringLiteral("pinnedDay"))) {
            if (day->isVisible()) {
                pinnedDays.append(day);
            }
        }
        ASSERT_EQ(pinnedDays.size(), 1) << "pinned day headers drawn";
        const QString pinned = pinnedDays.first()->text();
        ASSERT_TRUE(groupOfDay.count(pinned)) << pinned.toStdString();
        const qsizetype pinnedGroup = groupOfDay[pinned];
        int rowsAbove = 0;
        for (MedicalTreatmentListItem* item : list->findChildren<MedicalTreatmentListItem*>()) {
            int top = 0;
            if (!inView(item, &top) || top >= firstHeaderTop) {
                continue;
            }
            ++rowsAbove;
            const auto group = groupOfTreatment.find(item->treatmentId().value());
            ASSERT_NE(group, groupOfTreatment.end());
            ASSERT_EQ(groups.at(group->second).day, pinned)
                << "the pinned header over a treatment of another day, " << top << " px from the top";
        }
        if (!headers.empty()) {
            ASSERT_NE(headers.front().second, pinnedGroup) << "a day header drawn twice";
            if (rowsAbove == 0) {
                ASSERT_EQ(pinnedGroup + 1, headers.front().second);
            }
        }
    }

    MedicalTreatmentsPage* page = nullptr;
    MedicalTreatmentListView* list = nullptr;
    int steps = 0;
};

// Fast wheel turns and jumps with the scroll bar while the groups are still read, as a vet does
// who opens a long record and goes straight for its end.
TEST_F(LongTimeline, WhileItFillsInEveryStepShowsTheDaysInOrderUnderTheRightPinnedHeader)
{
    openLongCase(15);
    ASSERT_FALSE(HasFatalFailure());
    // At least a round of every kind of step, also on a machine that reads the record at once.
    const double jumps[] = {1.0, 0.5, 0.1, 0.9, 0.3, 0.7, 0.0};
    int turn = 0;
    int whileFilling = 0;
    while ((!allLoaded() || turn < 21) && turn < 400) {
        whileFilling += allLoaded() ? 0 : 1;
        if (turn % 3 == 2) {
            jumpTo(jumps[(turn / 3) % std::size(jumps)]);
        } else {
            wheel(turn % 2 == 0 ? 6 : -3);
        }
        checkStep(QStringLiteral("turn %1 while filling in").arg(turn));
        ASSERT_FALSE(HasFatalFailure());
        ++turn;
    }
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }, "the timeline has read every day", 60000));
    settleStep();
    checkStep(QStringLiteral("complete"));
    RecordProperty("stepsWhileFillingIn", whileFilling);
    EXPECT_EQ(page->cubit()->state().dailyCases.size(), page->cubit()->state().groupedMedicalTreatments.size());
}

// The whole record step by step with the wheel, down and back up, then back over each day's
// header by a few pixels (a header coming back into view gives the pinned one back), then jumps
// with the scroll bar.
TEST_F(LongTimeline, EveryStepThroughTheCompleteTimelinePinsTheDayOfTheRowsUnderIt)
{
    openLongCase();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return allLoaded(); }, "the timeline has read every day", 60000));
    qsizetype treatments = 0;
    for (const GroupedMedicalTreatments& group : page->cubit()->state().groupedMedicalTreatments) {
        treatments += group.medicalTreatments.size();
    }
    EXPECT_EQ(treatments, kLongCase + 3);
    settleStep();
    checkStep(QStringLiteral("top"));

    // Turns of two to eleven notches, so that the steps come to rest at every part of a day: in
    // its rows, on its header and just past it.
    const int notches[] = {8, 2, 5, 11, 3};
    for (int step = 0; step < 3000 && bar()->value() < bar()->maximum(); ++step) {
        wheel(notches[step % std::size(notches)]);
        checkStep(QStringLiteral("wheel down %1 at %2 of %3").arg(step).arg(bar()->value()).arg(bar()->maximum()));
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_EQ(list->builtItemCount(), kLongCase + 3) << "the end reached with every treatment built";
    for (int step = 0; step < 3000 && bar()->value() > bar()->minimum(); ++step) {
        wheel(-2 * notches[step % std::size(notches)]);
        checkStep(QStringLiteral("wheel up %1 at %2").arg(step).arg(bar()->value()));
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(bar()->value(), bar()->minimum());

    // Each day's header: just past it, and then a few pixels back, so that a sliver of the header
    // is in view again under the pinned one (which then names the day before).
    QWidget* content = list->scrollArea()->widget();
    for (int section = 1; section < list->sectionCount(); ++section) {
        QWidget* header = list->sectionAt(section)->findChild<QWidget*>(QStringLiteral("treatmentGroupHeader"));
        ASSERT_TRUE(header);
        const int rowsTop = header->mapTo(content, QPoint()).y() + header->height();
        for (const int offset : {10, -5, -header->height() / 2 - 2, -header->height() + 2}) {
            bar()->setValue(rowsTop + offset);
            settleStep();
            checkStep(QStringLiteral("%1 px from the rows of section %2").arg(offset).arg(section));
            ASSERT_FALSE(HasFatalFailure());
        }
    }

    const double jumps[] = {0.95, 0.05, 0.5, 1.0, 0.25, 0.75, 0.0, 0.6};
    for (const double fraction : jumps) {
        jumpTo(fraction);
        checkStep(QStringLiteral("jump to %1").arg(fraction));
        ASSERT_FALSE(HasFatalFailure());
    }
    saveStage(window(), "long_timeline_end");
}

} // namespace
